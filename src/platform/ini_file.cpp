#include "platform/ini_file.h"

#include <ini.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "common/gbk.h"
#include "common/utf8.h"

namespace platform {
namespace {

// inih splits a line at ':' as well as '=', and strips ';' comments after a
// value; the hosts' profile functions do neither. Those characters are
// hidden from inih on key lines and put back in what it hands over.
constexpr char kHiddenColon = '\x01';
constexpr char kHiddenSemicolon = '\x02';

std::string restore_hidden(const char* s) {
    std::string out(s);
    for (char& c : out) {
        if (c == kHiddenColon) c = ':';
        if (c == kHiddenSemicolon) c = ';';
    }
    return out;
}

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Feeds inih one line at a time from the decoded text, in the manner of fgets.
struct LineSource {
    std::string_view rest;
};

char* next_line(char* str, int num, void* stream) {
    auto* src = static_cast<LineSource*>(stream);
    // Indentation means nothing to the profile functions; to inih it would
    // make the line a continuation of the previous value.
    while (!src->rest.empty() && (src->rest.front() == ' ' || src->rest.front() == '\t')) {
        src->rest.remove_prefix(1);
    }
    if (src->rest.empty() || num <= 1) return nullptr;
    std::size_t end = src->rest.find('\n');
    end = end == std::string_view::npos ? src->rest.size() : end + 1;
    const std::string_view line = src->rest.substr(0, end);
    src->rest.remove_prefix(end);

    // An over-long line is cut rather than split into a second, bogus line.
    const std::size_t n = std::min(line.size(), static_cast<std::size_t>(num - 1));
    std::memcpy(str, line.data(), n);
    str[n] = '\0';
    const bool is_key_line = n > 0 && str[0] != '[' && str[0] != ';' && str[0] != '#';
    if (is_key_line) {
        for (std::size_t i = 0; i < n; ++i) {
            if (str[i] == ':') str[i] = kHiddenColon;
            if (str[i] == ';') str[i] = kHiddenSemicolon;
        }
    }
    return str;
}

struct Lookup {
    std::string_view section;
    std::string_view key;
    std::optional<std::string> value;
};

int on_pair(void* user, const char* section, const char* name, const char* value) {
    auto* lookup = static_cast<Lookup*>(user);
    if (!lookup->value && equals_ignore_ascii_case(restore_hidden(section), lookup->section) &&
        equals_ignore_ascii_case(restore_hidden(name), lookup->key)) {
        lookup->value = restore_hidden(value);
    }
    return 1;
}

std::optional<std::string> read_file(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return std::nullopt;
    std::string data;
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return data;
}

// A value as the callers take it, well-formed UTF-8: a file that claims
// UTF-8 by its byte-order mark may still hold other bytes, and a line cut at
// its length limit may end inside a character. Each byte that is not part of
// a character becomes '?'.
std::string well_formed(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size();) {
        const std::size_t n = text::utf8_sequence_length(v, i);
        if (n == 0) {
            out.push_back('?');
            ++i;
        } else {
            out.append(v.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string strip_quotes(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    return std::string(v);
}

}  // namespace

std::string ini_read(const std::string& path, std::string_view section, std::string_view key,
                     std::string_view default_value) {
    const std::optional<std::string> raw = read_file(path);
    if (!raw) return std::string(default_value);

    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    const std::string decoded = std::string_view(*raw).starts_with(kUtf8Bom)
                                    ? raw->substr(kUtf8Bom.size())
                                    : text::gbk_to_utf8(*raw);

    LineSource source{decoded};
    Lookup lookup{section, key, std::nullopt};
    // Malformed lines are skipped (inih reports them but keeps reading), as
    // the profile functions skip them.
    ini_parse_stream(&next_line, &source, &on_pair, &lookup);
    if (!lookup.value) return std::string(default_value);
    return well_formed(strip_quotes(*lookup.value));
}

}  // namespace platform
