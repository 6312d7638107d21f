/*
 * Builds a URL-encoded form body from "key=value" strings and sends it as one POST, checked
 * against the configured CA file. The host's open write work is committed first, so it does not
 * wait on the network.
 */
#include "paxtide/channels/form_post.h"

#include "paxtide/channels/peer_settings.h"
#include "paxtide/hospital/payment_log.h"

namespace paxtide::channels {

platform::HttpResponse post_form(std::string_view url, const std::vector<std::string>& fields,
                                 long timeout_ms, const platform::HttpHeaders& extra) {
    std::string body;
    for (const std::string& field : fields) {
        // A field without "=" becomes a key with an empty value. Only the first "=" splits, so
        // "a=b=c" sends key a with value "b=c".
        const std::size_t eq = field.find('=');
        const std::string key = field.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : field.substr(eq + 1);
        if (!body.empty()) body += '&';
        body += platform::url_encode(key) + "=" + platform::url_encode(value);
    }
    platform::HttpRequest request{.url = std::string(url),
                                  .method = "POST",
                                  .body = body,
                                  .timeout_ms = timeout_ms,
                                  .ca_file = peer_ca_file()};
    request.headers.emplace_back("Content-Type",
                                 "application/x-www-form-urlencoded; charset=UTF-8");
    // Extra headers are appended after the content type, so a caller's Content-Type is sent as a
    // second header rather than replacing it.
    for (const auto& header : extra) request.headers.push_back(header);
    // No write transaction of the host's waits with the peer.
    commit_before_wait();
    return platform::http_send(request);
}

}  // namespace paxtide::channels
