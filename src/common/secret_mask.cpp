#include "common/secret_mask.h"

#include <algorithm>
#include <array>

namespace text {
namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether `name` stands at `at`, ignoring ASCII case.
bool name_at(const std::string& s, std::size_t at, std::string_view name) {
    if (s.size() - at < name.size()) return false;
    for (std::size_t k = 0; k < name.size(); ++k) {
        if (lower(s[at + k]) != lower(name[k])) return false;
    }
    return true;
}

// The quotes a named value may stand in: plain, escaped inside a JSON
// string, escaped inside an XML text, single.
constexpr std::array<std::string_view, 4> kQuotes = {"\\\"", "\"", "&quot;", "'"};

std::string_view quote_at(const std::string& s, std::size_t at) {
    for (std::string_view q : kQuotes) {
        if (s.compare(at, q.size(), q) == 0) return q;
    }
    return {};
}

std::size_t skip_blanks(const std::string& s, std::size_t at) {
    while (at < s.size() && blank(s[at])) ++at;
    return at;
}

// The end of a quoted value that starts at `at`: the next closing quote of
// the same kind that its text does not escape.
std::size_t quoted_end(const std::string& s, std::size_t at, std::string_view quote) {
    if (quote == "\\\"") {
        // A string inside a JSON string: every character of the inner one
        // may itself be escaped once more (\\ a backslash, \" a quote).
        bool escaped = false;
        for (std::size_t i = at; i < s.size();) {
            char c = s[i];
            std::size_t width = 1;
            if (c == '\\' && i + 1 < s.size()) {
                c = s[i + 1];
                width = 2;
            }
            if (escaped) {
                escaped = false;
            } else if (width == 2 && c == '"') {
                return i;
            } else if (c == '\\') {
                escaped = true;
            }
            i += width;
        }
        return s.size();
    }
    for (std::size_t i = at; i < s.size(); ++i) {
        if (s[i] == '\\') {
            // The next character (or entity) is part of the value.
            i += s.compare(i + 1, quote.size(), quote) == 0 ? quote.size() : 1;
            continue;
        }
        if (s.compare(i, quote.size(), quote) == 0) return i;
    }
    return s.size();
}

// The end of an unquoted value (a number, a form field's value).
std::size_t bare_end(const std::string& s, std::size_t at) {
    std::size_t i = at;
    while (i < s.size() && !blank(s[i]) &&
           std::string_view("&,;}]<>)\"'\\|").find(s[i]) == std::string_view::npos) {
        ++i;
    }
    return i;
}

// Replaces [begin, end) by the mask; the position after it.
std::size_t mask(std::string& s, std::size_t begin, std::size_t end) {
    if (end <= begin) return begin;
    s.replace(begin, end - begin, kSecretMask);
    return begin + kSecretMask.size();
}

// The value of an element whose name ends at `at` (after "<name"), masked.
std::size_t mask_element(std::string& s, std::size_t at) {
    if (at < s.size() && s[at] != '>' && s[at] != '/' && !blank(s[at])) return at;
    const std::size_t close = s.find('>', at);
    if (close == std::string::npos || (close > 0 && s[close - 1] == '/')) return at;
    const std::size_t start = close + 1;
    const std::size_t end = s.find("</", start);
    return mask(s, start, end == std::string::npos ? s.size() : end);
}

// The value named at `at` (just after the name) in the key-value forms.
std::size_t mask_pair(std::string& s, std::size_t at) {
    std::size_t i = at;
    if (const std::string_view q = quote_at(s, i); !q.empty()) i += q.size();
    i = skip_blanks(s, i);
    if (i >= s.size() || (s[i] != ':' && s[i] != '=')) return at;
    i = skip_blanks(s, i + 1);
    // An object or a list under the name is not one secret value.
    if (i < s.size() && (s[i] == '{' || s[i] == '[')) return at;
    if (const std::string_view q = quote_at(s, i); !q.empty()) {
        const std::size_t start = i + q.size();
        return mask(s, start, quoted_end(s, start, q));
    }
    return mask(s, i, bare_end(s, i));
}

}  // namespace

std::string mask_secret_fields(std::string_view text,
                               std::initializer_list<std::string_view> names) {
    std::string out(text);
    // Every log line goes through here with all the secrets' names, so the
    // text is walked once: only where a word starts with a letter some name
    // starts with are the names compared.
    std::array<bool, 256> starts{};
    for (std::string_view name : names) {
        if (name.empty()) continue;
        const char first = lower(name[0]);
        starts[static_cast<unsigned char>(first)] = true;
        if (first >= 'a' && first <= 'z') {
            starts[static_cast<unsigned char>(first - 'a' + 'A')] = true;
        }
    }
    std::size_t at = 0;
    while (at < out.size()) {
        if (!starts[static_cast<unsigned char>(out[at])] || (at > 0 && word_char(out[at - 1]))) {
            ++at;
            continue;
        }
        // A name inside a longer word (xname, name_2) is another name; of
        // names that share a beginning (key, key_2) at most one ends here.
        std::size_t after = 0;
        for (std::string_view name : names) {
            if (name.empty() || !name_at(out, at, name)) continue;
            const std::size_t end = at + name.size();
            if (end >= out.size() || !word_char(out[end])) {
                after = end;
                break;
            }
        }
        if (after == 0) {
            ++at;
            continue;
        }
        at = at > 0 && out[at - 1] == '<' ? mask_element(out, after) : mask_pair(out, after);
        at = std::max(at, after);
    }
    return out;
}

std::string mask_json_members(std::string_view text,
                              std::initializer_list<std::string_view> names) {
    return mask_secret_fields(text, names);
}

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

}  // namespace text
