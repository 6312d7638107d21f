// HTTP(S) exchanges with the payment and insurance platforms. One call is
// one request on its own connection; nothing is shared between calls.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// Every member has a default, so that callers may name only what they set:
// http_send({.url = u, .timeout_ms = 5000}).
struct HttpRequest {
    std::string url{};
    std::string method = "GET";  // GET, POST, HEAD, or any other verb
    std::string body{};          // sent as it is (POST, PUT, ...)
    HttpHeaders headers{};       // e.g. {"Content-Type", "application/json"}
    long timeout_ms = 30000;     // whole exchange; 0 = no limit
    long connect_timeout_ms = 10000;
    std::string ca_file{};  // PEM file trusted for HTTPS instead of the system store
    // Redirects are followed up to ten times. A request that carries a body
    // (a POST) goes on only to the same host and never from https to http:
    // what it sends was meant for the host the settings name. A 301, 302 or
    // 303 turns a POST into a GET without its body, as browsers do.
    bool follow_redirects = false;
    // A reply body longer than this many bytes is refused (0: no limit); the
    // transfer stops there instead of holding whatever a peer sends.
    std::size_t max_body_bytes = 0;
};

struct HttpResponse {
    bool ok = false;  // the exchange completed and the status is 2xx
    long status = 0;  // 0 when no reply was received
    std::string body{};
    HttpHeaders headers{};  // of the final reply, in the order received
    std::string error{};    // why ok is false: the transport's text, or "HTTP 404"
    // Some of the request went out on the connection: even without a reply
    // the peer may have received it and acted on it.
    bool request_sent = false;
};

// Performs the request. Only http and https are spoken (an address without a
// scheme is http; any other scheme, and a redirect to one, fails without a
// connection). HTTPS always verifies the server's certificate and name.
// Never throws; every failure is reported in the response.
HttpResponse http_send(const HttpRequest& request);

// The PEM file of the certificate authorities a hospital trusts for its
// platforms' HTTPS, from the environment setting PAXTIDE_CA_FILE (read on
// every call); empty when unset, which means the system store.
inline constexpr const char* kCaFileVariable = "PAXTIDE_CA_FILE";
std::string ca_file_setting();

// Percent-encodes the bytes of s for a URL query or form field.
std::string url_encode(std::string_view s);

}  // namespace platform
