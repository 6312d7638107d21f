/*
 * Turns the five output buffers that MstClient.dll fills into an MstOutputs. Each text buffer is
 * cut at its first zero, converted from GBK to UTF-8 and trimmed, and the total is turned into a
 * line count. The statement is kept as an unconverted view into the caller's buffer, so it is
 * valid only while that buffer lives.
 */
#include "paxtide/channels/mst/mst_reply.h"

#include <cstring>

#include "common/gbk.h"
#include "common/text_helpers.h"
#include "paxtide/hospital/statement_file.h"

namespace paxtide {
namespace {

std::string_view up_to_zero(std::string_view area) {
    const std::size_t zero = area.find('\0');
    // Without a zero the whole buffer is taken: for example, a 32-byte total with no zero gives
    // all 32 bytes.
    return zero == std::string_view::npos ? area : area.substr(0, zero);
}

std::string text_of(std::string_view area) {
    return text::Trim(text::gbk_to_utf8(up_to_zero(area)));
}

}  // namespace

MstOutputs read_mst_outputs(std::string_view total, std::string_view fileName,
                            std::string_view content, std::string_view warning,
                            std::string_view error) {
    MstOutputs out;
    out.total = text_of(total);
    out.fileName = text_of(fileName);
    out.warning = text_of(warning);
    out.error = text_of(error);
    out.lines = reported_line_count(out.total);
    out.content = up_to_zero(content);
    // "Cut" means no zero was found, so the view spans the whole buffer. An empty buffer never
    // counts as cut.
    out.content_cut = out.content.size() == content.size() && !content.empty();
    return out;
}

}  // namespace paxtide
