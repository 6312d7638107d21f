// The answer of the card library ICK_DLL.dll: twelve texts separated by '#'.
// The fourth is the card number; the eighth, the sex, reads "女" for "2" and
// "男" for anything else. Pure text work.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace medtide::adapters::ick {

struct YKTInfo {
    std::array<std::string, 12> fields;
    const std::string& card_number() const { return fields[3]; }
    const std::string& sex() const { return fields[7]; }
};

// The twelve fields of a non-empty answer; missing fields are empty (the sex
// then "男"), fields beyond the twelfth are ignored.
YKTInfo split_ick_answer(std::string_view answer);

}  // namespace medtide::adapters::ick
