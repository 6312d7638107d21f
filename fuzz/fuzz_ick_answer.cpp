// The card library's answer, a text of its own that is copied out of it:
// twelve '#'-separated fields, the sex read as 男 or 女.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "medtide/adapters/ick/ick_answer.h"
#include "medtide/adapters/output_area.h"

namespace ick = medtide::adapters::ick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The library's text ends at its zero byte, or where the copy stops.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string answer = medtide::adapters::copy_library_text(bytes.c_str(), 20480);
    const ick::YKTInfo info = ick::split_ick_answer(answer);
    for (std::size_t i = 0; i < info.fields.size(); ++i) {
        FUZZ_CHECK(info.fields[i].find('#') == std::string::npos);
    }
    FUZZ_CHECK(info.sex() == "男" || info.sex() == "女");
    FUZZ_CHECK(info.card_number().size() <= answer.size());
    return 0;
}
