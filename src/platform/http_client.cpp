#include "platform/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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

// Where a reply body goes, and how much of it is taken.
struct BodySink {
    std::string* body;
    std::size_t limit;  // 0: no limit
    bool too_long = false;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const std::size_t n = size * count;
    if (sink->limit != 0 && n > sink->limit - sink->body->size()) {
        sink->too_long = true;
        return 0;  // ends the transfer
    }
    sink->body->append(data, n);
    return n;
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

// The method of one request on the handle; a handle that followed a
// redirect carries the previous request's method, which is undone first.
void set_method(CURL* h, const std::string& method, const std::string& body) {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, static_cast<char*>(nullptr));
    curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    if (method == "GET") return;
    if (method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        return;
    }
    if (method != "POST") {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
        if (body.empty()) return;
    }
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
}

constexpr int kMaxRedirects = 10;

bool is_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The scheme and host of an absolute address, as curl reads them (lower
// case); false when it cannot read them.
bool scheme_and_host(const std::string& url, std::string& scheme, std::string& host) {
    CURLU* u = curl_url();
    if (u == nullptr) return false;
    bool read = false;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_DEFAULT_SCHEME) == CURLUE_OK) {
        char* s = nullptr;
        char* h = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &s, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK) {
            scheme = s;
            host = h;
            for (char& c : host) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            read = true;
        }
        curl_free(s);
        curl_free(h);
    }
    curl_url_cleanup(u);
    return read;
}

// Why the redirect from `from` to `to` is not followed; empty when it is.
// Only the web's schemes are followed; a request that carried a body stays
// on its host and does not fall back from https to http.
std::string refused_redirect(const std::string& from, const std::string& to, bool carried_body) {
    std::string from_scheme, from_host, to_scheme, to_host;
    if (!scheme_and_host(to, to_scheme, to_host) || (to_scheme != "http" && to_scheme != "https")) {
        return "redirect to an unsupported address refused: " + to;
    }
    if (!carried_body) return {};
    if (!scheme_and_host(from, from_scheme, from_host) || from_host != to_host) {
        return "redirect of a request with a body to another host refused: " + to;
    }
    if (from_scheme == "https" && to_scheme != "https") {
        return "redirect of a request with a body from https to http refused: " + to;
    }
    return {};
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

    BodySink sink{&response.body, request.max_body_bytes};
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    // The libraries run inside the host's process: no signals of their own.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, request.connect_timeout_ms);
    // Redirects are followed here, hop by hop, so that each can be checked.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Neither the address nor a redirect may leave the web.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, request.ca_file.c_str());
    if (request.max_body_bytes != 0) {
        // Refused before the body comes when the reply announces its length.
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(request.max_body_bytes));
    }
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &response.headers);

    // The time-out holds for the whole chain of redirects.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(request.timeout_ms);
    const bool carried_body = request.method != "GET" && request.method != "HEAD";
    std::string url = request.url;
    std::string method = request.method;
    std::string body = request.body;
    for (int hop = 0;; ++hop) {
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        set_method(h, method, body);
        if (request.timeout_ms > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, std::max<long>(1, left.count()));
        } else {
            curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 0L);
        }
        response.body.clear();
        error_text[0] = '\0';
        const CURLcode rc = curl_easy_perform(h);
        response.status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
        long sent_bytes = 0;
        curl_easy_getinfo(h, CURLINFO_REQUEST_SIZE, &sent_bytes);
        response.request_sent = response.request_sent || sent_bytes > 0;
        if (rc != CURLE_OK) {
            if (sink.too_long || rc == CURLE_FILESIZE_EXCEEDED) {
                response.error =
                    "reply larger than " + std::to_string(request.max_body_bytes) + " bytes";
                response.body.clear();
            } else {
                response.error = error_text[0] != '\0' ? error_text : curl_easy_strerror(rc);
            }
            return response;
        }
        if (!request.follow_redirects || !is_redirect(response.status)) break;
        char* location = nullptr;
        curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
        if (location == nullptr) break;  // a redirect without a target is the reply
        const std::string next(location);
        if (hop == kMaxRedirects) {
            response.error = "too many redirects (" + std::to_string(kMaxRedirects) + ")";
            return response;
        }
        if (std::string refused = refused_redirect(request.url, next, carried_body);
            !refused.empty()) {
            response.error = std::move(refused);
            return response;
        }
        if (response.status == 303 ||
            ((response.status == 301 || response.status == 302) && method == "POST")) {
            method = "GET";
            body.clear();
        }
        url = next;
    }
    if (response.status < 200 || response.status > 299) {
        response.error = "HTTP " + std::to_string(response.status);
        return response;
    }
    response.ok = true;
    return response;
}

std::string ca_file_setting() {
    const char* file = std::getenv(kCaFileVariable);
    return file != nullptr ? std::string(file) : std::string();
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
