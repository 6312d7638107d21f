/*
 * Turns share addresses into ShareLocation and builds from it both the libsmbclient URL and the
 * backslash form shown to people. parse_share_location strips the prefix and splits on either
 * separator. It takes the first part as server (with an optional port), the second as share, and
 * joins the rest with '/' as folder. smb_url and share_display split these fields again, so an
 * empty share or folder leaves no stray separator. listed_file_name screens the names a server
 * returns.
 */
#include "platform/share_location.h"

#include <charconv>
#include <vector>

namespace platform {
namespace {

bool starts_with_ignore_case(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// Bytes below 0x20 and DEL count; bytes from 0x80 up, as in UTF-8 names, do not.
bool has_control(std::string_view s) {
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return true;
    }
    return false;
}

bool host_name_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

// Empty parts are dropped: "a//b\" gives "a" and "b", and text of separators only gives none.
std::vector<std::string_view> split_parts(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_separator(s[i])) ++i;
        std::size_t end = i;
        while (end < s.size() && !is_separator(s[end])) ++end;
        if (end > i) parts.push_back(s.substr(i, end - i));
        i = end;
    }
    return parts;
}

// Each flagged byte becomes '%' and two uppercase hex digits, so a space (0x20) becomes "%20";
// bytes from 0x80 up pass unchanged.
void append_encoded(std::string& out, std::string_view part) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : part) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x21 || c == '%' || c == '?' || c == '#' || c == '@' || b == 0x7F) {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        } else {
            out += c;
        }
    }
}

}  // namespace

bool is_share_location(std::string_view text) {
    return starts_with_ignore_case(text, "\\\\") || starts_with_ignore_case(text, "//") ||
           starts_with_ignore_case(text, "smb://");
}

std::optional<ShareLocation> parse_share_location(std::string_view text) {
    if (!is_share_location(text) || has_control(text)) return std::nullopt;
    text.remove_prefix(starts_with_ignore_case(text, "smb://") ? 6 : 2);
    const std::vector<std::string_view> parts = split_parts(text);
    if (parts.empty()) return std::nullopt;

    ShareLocation location;
    std::string_view server = parts[0];
    // from_chars must take every digit: "srv:445" gives port 445, while "srv:", "srv:44x",
    // "srv:0", "srv:70000" and "srv:1:2" are refused.
    if (const std::size_t colon = server.find(':'); colon != std::string_view::npos) {
        const std::string_view digits = server.substr(colon + 1);
        unsigned value = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
            value == 0 || value > 65535) {
            return std::nullopt;
        }
        location.port = static_cast<std::uint16_t>(value);
        server = server.substr(0, colon);
    }
    if (server.empty()) return std::nullopt;
    for (const char c : server) {
        if (!host_name_character(c)) return std::nullopt;
    }
    location.server = std::string(server);

    // The check covers every part after the server, the share included.
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (parts[i] == "." || parts[i] == "..") return std::nullopt;
    }
    // With a server alone, share and folder stay empty: "\\srv" names the machine.
    if (parts.size() > 1) location.share = std::string(parts[1]);
    for (std::size_t i = 2; i < parts.size(); ++i) {
        if (!location.folder.empty()) location.folder += '/';
        location.folder += parts[i];
    }
    return location;
}

std::string smb_url(const ShareLocation& location, std::string_view file) {
    std::string url = "smb://" + location.server;
    const std::string path = location.share + "/" + location.folder;
    for (const std::string_view part : split_parts(path)) {
        url += '/';
        append_encoded(url, part);
    }
    if (!file.empty()) {
        url += '/';
        append_encoded(url, file);
    }
    return url;
}

std::string share_display(const ShareLocation& location) {
    std::string out = "\\\\" + location.server;
    // Port 0 is left out, so only a port given in the address shows.
    if (location.port != 0) out += ":" + std::to_string(location.port);
    if (!location.share.empty()) out += "\\" + location.share;
    for (const std::string_view part : split_parts(location.folder)) {
        out += '\\';
        out += part;
    }
    return out;
}

std::optional<std::string> listed_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || has_control(name)) return std::nullopt;
    for (const char c : name) {
        if (is_separator(c)) return std::nullopt;
    }
    return std::string(name);
}

}  // namespace platform
