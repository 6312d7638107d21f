/*
 * Cuts the terminal's fixed-width reply at 1-based positions through text::gbk_copy: the status at
 * 1-2, the text at 45-84, and the returned fields back to back, each starting where the previous
 * width ended.
 */
#include "paxtide/channels/ahunion/ahunion_reply.h"

#include <cstddef>

#include "common/gbk.h"
#include "common/text_helpers.h"

namespace paxtide::channels::ahunion {

std::string status_of(std::string_view reply) {
    return text::gbk_copy(reply, 1, 2);
}

std::string message_of(std::string_view reply) {
    return text::Trim(text::gbk_copy(reply, 45, 40));
}

std::vector<std::string> fields(std::string_view reply, const std::vector<int>& widths) {
    std::vector<std::string> out;
    out.reserve(widths.size());
    std::ptrdiff_t at = 1;
    for (const int width : widths) {
        out.push_back(text::Trim(text::gbk_copy(reply, at, width)));
        at += width;
    }
    return out;
}

}  // namespace paxtide::channels::ahunion
