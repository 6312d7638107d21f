#include "common/gbk.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>

#include "common/gbk_codec.h"
#include "common/utf8.h"

namespace text {
namespace {

constexpr char kReplacement = '?';

bool is_ascii(std::string_view s) {
    for (const char ch : s) {
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
    }
    return true;
}

bool is_gbk_lead(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}
bool is_gbk_trail(unsigned char b) {
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// Byte length of the UTF-8 unit at pos: a well-formed character, or a single
// byte that is not part of one (the encoder writes one '?' for it).
std::size_t unit_length(std::string_view utf8, std::size_t pos) {
    const std::size_t n = utf8_sequence_length(utf8, pos);
    return n == 0 ? 1 : n;
}

// Appends the GBK form of a well-formed UTF-8 run.
void encode_run(std::string_view run, std::string& out) {
    const char* in = run.data();
    std::size_t left = run.size();
    while (left > 0) {
        if (gbk_codec::encode(in, left, out)) break;
        // A character GBK has no code for (or no converter at all): one '?'
        // for the whole character.
        const auto pos = static_cast<std::size_t>(in - run.data());
        if (static_cast<unsigned char>(*in) < 0x80) {
            out.push_back(*in);
            ++in;
            --left;
            continue;
        }
        const std::size_t n = unit_length(run, pos);
        out.push_back(kReplacement);
        in += n;
        left -= n;
    }
}

// The GBK form of runs of non-ASCII text converted lately on this thread.
// Log lines and messages repeat the same few words (labels, names), and a
// call into the converter costs far more than finding a word here; the
// conversion of a run never changes, so a kept one is as good as a new one.
class RecentRuns {
  public:
    static constexpr std::size_t kMaxRunBytes = 48;
    static constexpr std::size_t kMaxRuns = 256;

    void encode(std::string_view run, std::string& out) {
        if (run.size() > kMaxRunBytes) {
            encode_run(run, out);
            return;
        }
        if (const auto it = runs_.find(run); it != runs_.end()) {
            out.append(it->second);
            return;
        }
        const std::size_t start = out.size();
        encode_run(run, out);
        if (runs_.size() >= kMaxRuns) runs_.clear();
        runs_.emplace(std::string(run), out.substr(start));
    }

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> runs_;
};

// Walks the UTF-8 text unit by unit together with its GBK form, calling
// visit(utf8_pos, utf8_len, gbk_width) until it returns false. Every unit
// becomes exactly one GBK character, so the two walks stay in step.
template <typename Visit>
void walk_units(std::string_view utf8, Visit visit) {
    const std::string gbk = utf8_to_gbk(utf8);
    std::size_t g = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t len = unit_length(utf8, i);
        std::size_t width = 1;
        if (g < gbk.size() && is_gbk_lead(static_cast<unsigned char>(gbk[g])) &&
            g + 1 < gbk.size()) {
            width = 2;
        }
        if (!visit(i, len, width)) return;
        i += len;
        g += width;
    }
}

}  // namespace

std::string gbk_to_utf8(std::string_view gbk) {
    if (is_ascii(gbk)) return std::string(gbk);
    std::string out;
    out.reserve(gbk.size() + gbk.size() / 2);
    const char* in = gbk.data();
    std::size_t left = gbk.size();
    while (left > 0) {
        if (gbk_codec::decode(in, left, out)) break;
        // Not GBK here (bad lead or trail byte, or a lead byte at the very
        // end): replace this one byte and go on with the next.
        const unsigned char b = static_cast<unsigned char>(*in);
        out.push_back(b < 0x80 ? static_cast<char>(b) : kReplacement);
        ++in;
        --left;
    }
    return out;
}

std::string utf8_to_gbk(std::string_view utf8) {
    if (is_ascii(utf8)) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        // ASCII is the same in GBK and is copied; the converter is handed
        // only the runs of other characters (a log line is mostly ASCII with
        // a few words between), and only well-formed ones, so that each
        // malformed byte is replaced on its own and the unit count is ours,
        // not the converter's.
        std::size_t j = i;
        while (j < utf8.size() && static_cast<unsigned char>(utf8[j]) < 0x80) ++j;
        out.append(utf8.substr(i, j - i));
        i = j;
        while (j < utf8.size() && static_cast<unsigned char>(utf8[j]) >= 0x80) {
            const std::size_t n = utf8_sequence_length(utf8, j);
            if (n == 0) break;
            j += n;
        }
        if (j > i) {
            thread_local RecentRuns recent;
            recent.encode(utf8.substr(i, j - i), out);
        }
        if (j < utf8.size() && static_cast<unsigned char>(utf8[j]) >= 0x80) {
            out.push_back(kReplacement);  // not the start of a character
            ++j;
        }
        i = j;
    }
    return out;
}

std::size_t gbk_length(std::string_view utf8) {
    if (is_ascii(utf8)) return utf8.size();
    return utf8_to_gbk(utf8).size();
}

std::string gbk_cut(std::string_view utf8, std::size_t max_bytes) {
    // A character never takes more bytes in GBK than in UTF-8, so a text
    // that fits as UTF-8 fits as GBK.
    if (utf8.size() <= max_bytes) return std::string(utf8);
    if (is_ascii(utf8)) return std::string(utf8.substr(0, max_bytes));
    std::size_t used = 0;
    std::size_t end = 0;
    walk_units(utf8, [&](std::size_t pos, std::size_t len, std::size_t width) {
        if (used + width > max_bytes) return false;
        used += width;
        end = pos + len;
        return true;
    });
    return std::string(utf8.substr(0, end));
}

std::string_view gbk_cut_raw(std::string_view gbk, std::size_t max_bytes) {
    if (gbk.size() <= max_bytes) return gbk;
    // Lead and trail ranges overlap, so character boundaries are only known
    // by walking from the start.
    std::size_t i = 0;
    while (i < max_bytes) {
        std::size_t width = 1;
        if (is_gbk_lead(static_cast<unsigned char>(gbk[i])) && i + 1 < gbk.size() &&
            is_gbk_trail(static_cast<unsigned char>(gbk[i + 1]))) {
            width = 2;
        }
        if (i + width > max_bytes) break;
        i += width;
    }
    return gbk.substr(0, i);
}

std::string gbk_copy(std::string_view utf8, std::ptrdiff_t index, std::ptrdiff_t count) {
    if (count <= 0) return {};
    const std::size_t first = index < 1 ? 0 : static_cast<std::size_t>(index - 1);
    const std::size_t wanted = static_cast<std::size_t>(count);
    if (is_ascii(utf8)) {
        if (first >= utf8.size()) return {};
        return std::string(utf8.substr(first, wanted));
    }
    // End of the range, saturated: a huge count means "to the end".
    const std::size_t last = wanted > SIZE_MAX - first ? SIZE_MAX : first + wanted;
    std::size_t g = 0;
    std::size_t from = std::string_view::npos;
    std::size_t to = 0;
    walk_units(utf8, [&](std::size_t pos, std::size_t len, std::size_t width) {
        if (g >= last) return false;
        if (g >= first && g + width <= last) {
            if (from == std::string_view::npos) from = pos;
            to = pos + len;
        }
        g += width;
        return true;
    });
    if (from == std::string_view::npos) return {};
    return std::string(utf8.substr(from, to - from));
}

}  // namespace text
