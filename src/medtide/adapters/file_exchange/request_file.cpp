/*
 * Blanks control bytes in request text, builds key=value lines, and joins the lines into GBK
 * bytes, each ending in CR LF.
 */
#include "medtide/adapters/file_exchange/request_file.h"

#include "common/gbk.h"

namespace medtide::file_exchange {

std::string request_text(std::string_view value) {
    std::string out(value);
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes of 0x80 and up are kept, so UTF-8 characters pass unchanged.
        if (b < 0x20 || b == 0x7F) c = ' ';
    }
    return out;
}

std::string request_item(std::string_view key, std::string_view value) {
    return request_text(key) + "=" + request_text(value);
}

std::string request_bytes(const RequestList& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += text::utf8_to_gbk(request_text(line));
        bytes += "\r\n";
    }
    return bytes;
}

}  // namespace medtide::file_exchange
