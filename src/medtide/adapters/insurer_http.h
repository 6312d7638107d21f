// The HTTP exchanges of the insurer services: one POST of a text body on a
// connection of its own, made and let go within the call. Every exchange
// follows redirects (a POST only on its own host, see platform/http_client.h),
// verifies the service's certificate against the system store or the
// hospital's own authorities (PAXTIDE_CA_FILE), and refuses a reply larger
// than any answer of these services or one that is not UTF-8 text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace medtide::adapters {

// The largest reply body taken from an insurer service.
inline constexpr std::size_t kInsurerReplyLimit = 1024 * 1024;

struct InsurerReply {
    bool ok = false;
    std::string body;   // as it arrived (UTF-8); empty when ok is false
    std::string error;  // why ok is false: the transport's text or "HTTP 500"
};

// POSTs the body with the content type to the address. The whole exchange,
// connecting included, ends after read_timeout_ms milliseconds.
InsurerReply insurer_post(std::string_view url, std::string_view body,
                          std::string_view content_type, long read_timeout_ms);

// The JSON upload post of the upload flows: the JSON text as
// "application/json", a read time-out of 5 000 ms; the reply body as it
// arrived. A failure of the exchange (no connection, time-out, an HTTP
// status other than 2xx, a reply too large or not UTF-8) throws
// std::runtime_error with its text.
inline constexpr long kJsonPostTimeoutMs = 5000;
std::string IdHTTPPostJson(std::string_view AUrl, std::string_view AJson);

}  // namespace medtide::adapters
