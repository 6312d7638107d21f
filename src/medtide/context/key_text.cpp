#include "medtide/context/key_text.h"

#include <charconv>

#include "common/number_text.h"
#include "common/text_helpers.h"

namespace medtide {

std::string read_key(std::string_view key_text, std::string_view key) {
    const std::string name = text::Trim(key);
    // The shared element reader takes the first closing tag of the whole
    // text, and reads something even without an opening tag. Starting at the
    // opening tag makes both of those read as empty.
    const std::size_t open = key_text.find("<" + name + ">");
    if (name.empty() || open == std::string_view::npos) return {};
    return text::getElementValueFromXML(key_text.substr(open), name);
}

double read_number_key(std::string_view key_text, std::string_view key) {
    return text::strToFloat_bd(read_key(key_text, key));
}

std::intptr_t read_whole_number_key(std::string_view key_text, std::string_view key) {
    const std::string value = read_key(key_text, key);
    std::string_view digits(value);
    if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-') digits.remove_prefix(1);
    std::intptr_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc{} || end != digits.data() + digits.size()) return 0;
    return number;
}

PatientParameter split_patient_parameter(std::string_view PZYBRXX) {
    auto field = [&](int index) { return text::Trim(text::ReturnIndexEh(PZYBRXX, "|", index)); };
    PatientParameter p;
    p.BRID00 = text::strToFloat_bd(field(1));
    p.ZYH000 = field(2);
    p.ZYID00 = text::strToFloat_bd(field(3));
    p.JZDH00 = text::strToFloat_bd(field(4));
    p.BRCS05 = field(5);
    return p;
}

}  // namespace medtide
