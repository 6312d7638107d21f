/*
 * Splits a card answer at each '#' into the twelve fields of YKTInfo, then replaces field 8 with a
 * sex word.
 */
#include "medtide/adapters/ick/ick_answer.h"

namespace medtide::adapters::ick {

YKTInfo split_ick_answer(std::string_view answer) {
    YKTInfo info;
    std::size_t field = 0;
    std::size_t start = 0;
    // start may equal the size, so a trailing '#' still yields an empty last field.
    while (field < info.fields.size() && start <= answer.size()) {
        const std::size_t end = answer.find('#', start);
        const std::size_t stop = end == std::string_view::npos ? answer.size() : end;
        info.fields[field++] = std::string(answer.substr(start, stop - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    info.fields[7] = info.fields[7] == "2" ? "女" : "男";
    return info;
}

}  // namespace medtide::adapters::ick
