#include "platform/http_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace platform {
namespace {

void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* headers = static_cast<HttpHeaders*>(user);
    const std::string_view line(data, size * count);
    // A status line starts the headers of a new reply (after a redirect or
    // an interim 100): only the final reply's headers are kept.
    if (line.starts_with("HTTP/")) {
        headers->clear();
    } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
        headers->emplace_back(std::string(trim_blanks(line.substr(0, colon))),
                              std::string(trim_blanks(line.substr(colon + 1))));
    }
    return size * count;
}

void set_method(CURL* h, const HttpRequest& request) {
    if (request.method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        return;
    }
    if (request.method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        return;
    }
    if (request.method != "POST") {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (request.body.empty()) return;
    }
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
}

// An address without a scheme is the web's (http); one with a scheme must
// name http or https.
bool web_address(std::string_view url) {
    const std::size_t colon = url.find("://");
    if (colon == std::string_view::npos) return true;
    const std::string_view scheme = url.substr(0, colon);
    auto is = [&](std::string_view name) {
        if (scheme.size() != name.size()) return false;
        for (std::size_t i = 0; i < name.size(); ++i) {
            const char c = scheme[i] >= 'A' && scheme[i] <= 'Z' ? scheme[i] - 'A' + 'a' : scheme[i];
            if (c != name[i]) return false;
        }
        return true;
    };
    // A scheme is letters, digits, "+", "-" or "."; anything else before
    // "://" (a path, a query) leaves the address without one.
    for (char c : scheme) {
        const bool scheme_char = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                 (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!scheme_char) return true;
    }
    return is("http") || is("https");
}

}  // namespace

HttpResponse http_send(const HttpRequest& request) {
    global_init();
    HttpResponse response;
    // Addresses come from the hospital's dictionaries: one that names another
    // scheme (file://, ftp://, ...) would read or send outside the platform.
    if (!web_address(request.url)) {
        response.error = "unsupported URL scheme (only http and https): " + request.url;
        return response;
    }
    Easy easy(curl_easy_init());
    if (!easy) {
        response.error = "cannot start an HTTP session";
        return response;
    }
    CURL* h = easy.get();
    char error_text[CURL_ERROR_SIZE] = {};

    Slist headers;
    auto add_header = [&](const std::string& line) {
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (grown != nullptr) {
            (void)headers.release();
            headers.reset(grown);
        }
    };
    for (const auto& [name, value] : request.headers) {
        // "Name;" is curl's way of sending a header with an empty value.
        add_header(value.empty() ? name + ";" : name + ": " + value);
    }
    // Without this curl waits for a "100 Continue" before larger bodies,
    // which many platform servers never send.
    add_header("Expect:");

    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    set_method(h, request);
    // The libraries run inside the host's process: no signals of their own.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, request.timeout_ms);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, request.connect_timeout_ms);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
    // Neither the address nor a redirect may leave the web.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, request.ca_file.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &response.headers);

    const CURLcode rc = curl_easy_perform(h);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    long sent_bytes = 0;
    curl_easy_getinfo(h, CURLINFO_REQUEST_SIZE, &sent_bytes);
    response.request_sent = sent_bytes > 0;
    if (rc != CURLE_OK) {
        response.error = error_text[0] != '\0' ? error_text : curl_easy_strerror(rc);
        return response;
    }
    if (response.status < 200 || response.status > 299) {
        response.error = "HTTP " + std::to_string(response.status);
        return response;
    }
    response.ok = true;
    return response;
}

std::string url_encode(std::string_view s) {
    global_init();
    Easy easy(curl_easy_init());
    if (!easy) return {};
    char* escaped = curl_easy_escape(easy.get(), s.data(), static_cast<int>(s.size()));
    if (escaped == nullptr) return {};
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

}  // namespace platform
