/*
 * Wraps the platform HTTP client for the insurer services. insurer_post builds one POST with the
 * content type, the configured CA file, redirects followed and the body capped at
 * kInsurerReplyLimit, then maps the response to an InsurerReply. IdHTTPPostJson is the JSON form
 * with the fixed 5 000 ms time-out and turns a failed reply into an exception.
 */
#include "medtide/adapters/insurer_http.h"

#include <stdexcept>

#include "common/utf8.h"
#include "platform/http_client.h"

namespace medtide::adapters {

InsurerReply insurer_post(std::string_view url, std::string_view body,
                          std::string_view content_type, long read_timeout_ms) {
    platform::HttpRequest request{.url = std::string(url),
                                  .method = "POST",
                                  .body = std::string(body),
                                  .headers = {{"Content-Type", std::string(content_type)}},
                                  .timeout_ms = read_timeout_ms,
                                  .ca_file = platform::ca_file_setting(),
                                  .follow_redirects = true,
                                  .max_body_bytes = kInsurerReplyLimit};
    // A connection that is not up when the reply should be in is given up
    // with it.
    if (read_timeout_ms > 0 && read_timeout_ms < request.connect_timeout_ms) {
        // For example, a 2 000 ms read time-out with a longer default connect time-out lowers it
        // to 2 000; a time-out of 0 or less leaves the default.
        request.connect_timeout_ms = read_timeout_ms;
    }
    platform::HttpResponse response = platform::http_send(request);
    if (!response.ok) return {false, {}, std::move(response.error)};
    // A body that arrived but is not UTF-8 counts as a failure, and its body is dropped.
    if (!text::is_valid_utf8(response.body)) return {false, {}, "reply is not valid UTF-8"};
    return {true, std::move(response.body), {}};
}

std::string IdHTTPPostJson(std::string_view AUrl, std::string_view AJson) {
    InsurerReply reply = insurer_post(AUrl, AJson, "application/json", kJsonPostTimeoutMs);
    if (!reply.ok) throw std::runtime_error(reply.error);
    return std::move(reply.body);
}

}  // namespace medtide::adapters
