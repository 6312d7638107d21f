#include "common/secret_mask.h"

#include <algorithm>

namespace text {
namespace {

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The end of the JSON string whose opening quote is at `open` (the position
// of its closing quote), or npos when it never closes.
std::size_t string_end(const std::string& s, std::size_t open) {
    for (std::size_t i = open + 1; i < s.size(); ++i) {
        if (s[i] == '\\') {
            ++i;
        } else if (s[i] == '"') {
            return i;
        }
    }
    return std::string::npos;
}

}  // namespace

std::string mask_values(std::string_view text, std::vector<std::string_view> secrets) {
    secrets.erase(std::remove_if(secrets.begin(), secrets.end(),
                                 [](std::string_view s) { return s.empty(); }),
                  secrets.end());
    std::sort(secrets.begin(), secrets.end(),
              [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
    std::string out(text);
    for (std::string_view secret : secrets) {
        for (std::size_t at = out.find(secret); at != std::string::npos;
             at = out.find(secret, at + kSecretMask.size())) {
            out.replace(at, secret.size(), kSecretMask);
        }
    }
    return out;
}

std::string mask_json_members(std::string_view text,
                              std::initializer_list<std::string_view> names) {
    std::string out(text);
    for (std::string_view name : names) {
        const std::string key = "\"" + std::string(name) + "\"";
        for (std::size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1)) {
            std::size_t i = at + key.size();
            while (i < out.size() && blank(out[i])) ++i;
            if (i >= out.size() || out[i] != ':') continue;
            ++i;
            while (i < out.size() && blank(out[i])) ++i;
            if (i >= out.size() || out[i] != '"') continue;
            const std::size_t end = string_end(out, i);
            if (end == std::string::npos) {
                out.replace(i + 1, std::string::npos, kSecretMask);
                break;
            }
            if (end > i + 1) out.replace(i + 1, end - i - 1, kSecretMask);
        }
    }
    return out;
}

}  // namespace text
