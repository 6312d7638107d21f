/*
 * Sends one request through WinHTTP: the URL is split, a session gets the timeouts, then come a
 * connection and a request handle with the redirect policy, followed by send, receive, the status
 * and header queries and the body loop. Each handle is an Internet, so any early return closes the
 * request, connection and session in that order. Failures take their text from the thread's last
 * error through last_error_text. url_encode here does its own percent-encoding.
 */
#include <windows.h>
#include <winhttp.h>

#include <memory>

#include "platform/http_client.h"
#include "platform/wide_text.h"

namespace platform {
namespace {

// WinHttpCloseHandle closes session, connection and request handles alike, so one deleter serves
// all three.
struct InternetDeleter {
    void operator()(void* h) const { WinHttpCloseHandle(h); }
};
using Internet = std::unique_ptr<void, InternetDeleter>;

std::string last_error_text(const char* what) {
    const DWORD code = GetLastError();
    // WinHTTP's own codes are described by its module, not the system's.
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   GetModuleHandleW(L"winhttp.dll"), code, 0,
                                   reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // When no message is found, n is 0 and the text stays empty, so win32::error_text(code)
    // supplies it.
    std::wstring text(buffer != nullptr ? buffer : L"", n);
    if (buffer != nullptr) LocalFree(buffer);
    // Module messages end in CR LF; these endings are cut so the text reads cleanly after "what:
    // ".
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
        text.pop_back();
    }
    return std::string(what) + ": " +
           (text.empty() ? win32::error_text(code) : win32::narrow(text));
}

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

// The final reply's headers, in the order received, from WinHTTP's raw block.
HttpHeaders reply_headers(HINTERNET request) {
    HttpHeaders headers;
    DWORD size = 0;
    // This first query passes no buffer; it only learns the block's size in bytes.
    WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                        WINHTTP_NO_OUTPUT_BUFFER, &size, WINHTTP_NO_HEADER_INDEX);
    if (size == 0) return headers;
    std::wstring raw(size / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF,
                             WINHTTP_HEADER_NAME_BY_INDEX, raw.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return headers;
    }
    // On success size holds the bytes written without the terminator, so the string is cut to
    // that.
    raw.resize(size / sizeof(wchar_t));
    const std::string text = win32::narrow(raw);
    std::size_t start = 0;
    // Lines are split at LF, and trim_blanks removes the CR left on each value. A status line
    // empties the list, so a 100 Continue block followed by a 200 block keeps only the 200's
    // headers.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (line.starts_with("HTTP/")) {
            headers.clear();
        } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
            headers.emplace_back(std::string(trim_blanks(line.substr(0, colon))),
                                 std::string(trim_blanks(line.substr(colon + 1))));
        }
    }
    return headers;
}

}  // namespace

HttpResponse http_send(const HttpRequest& request) {
    HttpResponse response;
    if (!request.ca_file.empty()) {
        // WinHTTP trusts the Windows certificate store only; a private CA is
        // imported there rather than named by file.
        response.error =
            "a CA file (" + request.ca_file +
            ") cannot be used on Windows: import the certificate into the Windows certificate "
            "store instead";
        return response;
    }
    const std::wstring url = win32::widen(request.url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // A length of -1 asks WinHttpCrackUrl for pointers into url with their lengths rather than
    // copies; host and path are copied out of url through them.
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) {
        response.error = last_error_text(("bad URL " + request.url).c_str());
        return response;
    }
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    // The query part is appended to the path, so "/a?b=1" is requested whole.
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    const bool https = parts.nScheme == INTERNET_SCHEME_HTTPS;

    Internet session(WinHttpOpen(L"Paxtide", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                 WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) {
        response.error = last_error_text("cannot start an HTTP session");
        return response;
    }
    // WinHTTP has no limit on the whole exchange: each step gets it.
    const int whole = request.timeout_ms > 0 ? static_cast<int>(request.timeout_ms) : 0;
    // A limit of 0 or below becomes 0, no limit for WinHttpSetTimeouts; with no connect limit the
    // whole limit is used.
    const int connect = request.connect_timeout_ms > 0
                            ? static_cast<int>(request.connect_timeout_ms)
                            : whole;
    // The arguments are resolve, connect, send and receive: the connect limit covers resolving and
    // connecting, and the whole limit applies to each send and each receive separately.
    WinHttpSetTimeouts(session.get(), connect, connect, whole, whole);

    Internet connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
    if (!connection) {
        response.error = last_error_text("cannot connect");
        return response;
    }
    const std::wstring verb = win32::widen(request.method);
    Internet handle(WinHttpOpenRequest(connection.get(), verb.c_str(), path.c_str(), nullptr,
                                       WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                       https ? WINHTTP_FLAG_SECURE : 0));
    if (!handle) {
        response.error = last_error_text("cannot open the request");
        return response;
    }
    // When following, WinHTTP follows redirects itself but refuses https to http; otherwise the
    // 3xx reply is returned as it is.
    DWORD redirects =
        request.follow_redirects ? WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP
                                 : WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(handle.get(), WINHTTP_OPTION_REDIRECT_POLICY, &redirects, sizeof redirects);

    std::wstring header_block;
    for (const auto& [name, value] : request.headers) {
        header_block += win32::widen(name) + L": " + win32::widen(value) + L"\r\n";
    }
    // A header length of -1 lets WinHTTP measure the terminated block. The body is given both as
    // the optional data and as the total length, so nothing is written afterwards.
    const bool sent = WinHttpSendRequest(
        handle.get(), header_block.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : header_block.c_str(),
        header_block.empty() ? 0 : static_cast<DWORD>(-1L),
        request.body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(request.body.data()),
        static_cast<DWORD>(request.body.size()), static_cast<DWORD>(request.body.size()), 0);
    // WinHttpReceiveResponse runs only after a successful send; either failure's last error gives
    // the text.
    if (!sent || !WinHttpReceiveResponse(handle.get(), nullptr)) {
        response.error = last_error_text("no reply");
        return response;
    }
    DWORD status = 0;
    DWORD status_size = sizeof status;
    WinHttpQueryHeaders(handle.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                        WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size,
                        WINHTTP_NO_HEADER_INDEX);
    response.status = static_cast<long>(status);
    response.headers = reply_headers(handle.get());
    // A HEAD reply has no body, so the read loop is skipped.
    if (request.method != "HEAD") {
        for (;;) {
            DWORD available = 0;
            if (!WinHttpQueryDataAvailable(handle.get(), &available)) {
                response.error = last_error_text("reply cut short");
                return response;
            }
            if (available == 0) break;
            const std::size_t at = response.body.size();
            // The body grows by the available count and then shrinks to what was read: 10
            // available at size 100 gives 110, and 6 read gives 106.
            response.body.resize(at + available);
            DWORD read = 0;
            if (!WinHttpReadData(handle.get(), response.body.data() + at, available, &read)) {
                response.error = last_error_text("reply cut short");
                return response;
            }
            response.body.resize(at + read);
        }
    }
    // A status outside 200–299 keeps the body and headers but sets the error to "HTTP " and the
    // number.
    if (response.status < 200 || response.status > 299) {
        response.error = "HTTP " + std::to_string(response.status);
        return response;
    }
    response.ok = true;
    return response;
}

std::string url_encode(std::string_view s) {
    // Only A–Z, a–z, 0–9 and - . _ ~ pass unchanged; every other byte, UTF-8 bytes included,
    // becomes '%' and two upper-case hex digits, so a space gives %20.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                                (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '_' ||
                                b == '~';
        if (unreserved) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0x0F]);
        }
    }
    return out;
}

}  // namespace platform
