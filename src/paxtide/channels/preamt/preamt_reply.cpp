#include "paxtide/channels/preamt/preamt_reply.h"

#include <nlohmann/json.hpp>

#include <cstdint>

#include "common/gbk.h"
#include "common/json_nesting.h"
#include "common/text_helpers.h"
#include "paxtide/hospital/statement_file.h"

namespace paxtide {
namespace {

// The result members are short; a reply that sends megabytes in one of them
// keeps only this much of it.
constexpr std::size_t kMemberLimit = 64 * 1024;

// A byte that opens a two-byte GBK character.
bool gbk_lead(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}
// The trail range takes in ASCII 0x40-0x7E, which includes the backslash (0x5C), so a backslash
// right after a lead byte belongs to that character. It never includes '"' (0x22).
bool gbk_trail(unsigned char b) {
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// Accepts either case; -1 marks a non-hex character, which hex4 rejects.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Standard UTF-8 encoding by range. For example, U+4E2D is below 0x10000, so it takes three bytes:
// E4 B8 AD.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Where a decoded string goes: a bounded text, or the statement's sink.
struct Target {
    // A bounded text to append to, used only when no sink is set.
    std::string* out = nullptr;
    // The statement's sink. When set, it takes precedence over out.
    const StatementTextSink* sink = nullptr;
    // Every GBK byte offered to put, counted even when nothing keeps it. This is how the
    // statement's size is known.
    std::size_t bytes = 0;

    // With a sink, each piece is passed on, or dropped if the std::function is empty. With out,
    // appending stops once out reaches kMemberLimit, and each piece is trimmed to the room left. A
    // Target with neither pointer only counts.
    void put(std::string_view gbk) {
        if (gbk.empty()) return;
        bytes += gbk.size();
        if (sink != nullptr) {
            if (*sink) (*sink)(gbk);
        } else if (out != nullptr && out->size() < kMemberLimit) {
            out->append(text::gbk_cut_raw(gbk, kMemberLimit - out->size()));
        }
    }
};

// A JSON reader over the GBK bytes themselves. Its structure is ASCII, which
// a GBK text never uses inside a character except as a trail byte ('\\' and
// letters), so a character is stepped over whole wherever one begins.
class Reader {
  public:
    explicit Reader(std::string_view s) : s_(s) {}

    // Holds only the first failure with its position, since fail never overwrites it.
    std::string error;

    // Skips blanks first, so trailing whitespace after the object still counts as the end.
    bool at_end() {
        blanks();
        return i_ >= s_.size();
    }
    std::size_t position() const { return i_; }

    // Like peek, skips blanks before looking, so callers never handle whitespace themselves.
    bool take(char c) {
        blanks();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    bool peek(char c) {
        blanks();
        return i_ < s_.size() && s_[i_] == c;
    }

    // A string at the current position, its characters given to `target`.
    bool string(Target& target) {
        blanks();
        // The string is handed to target in runs. run marks where the current unescaped run began,
        // and each escape flushes the run before its own decoded text.
        if (i_ >= s_.size() || s_[i_] != '"') return fail("此处应为字符串");
        ++i_;
        std::size_t run = i_;
        // Steps a whole character at a time. For example, the bytes D5 5C form one GBK character
        // and advance i_ by 2, so the 5C is never seen as an escape. A lead byte whose next byte
        // is not a valid trail advances by 1.
        while (i_ < s_.size()) {
            const auto b = static_cast<unsigned char>(s_[i_]);
            if (b == '"') {
                target.put(s_.substr(run, i_ - run));
                ++i_;
                return true;
            }
            if (b == '\\') {
                target.put(s_.substr(run, i_ - run));
                if (!escape(target)) return false;
                run = i_;
                continue;
            }
            // Control characters are taken as they stand: statements are
            // lines, and not every client escapes its line ends.
            i_ += gbk_lead(b) && i_ + 1 < s_.size() && gbk_trail(static_cast<unsigned char>(s_[i_ + 1]))
                      ? 2
                      : 1;
        }
        // Input ended before the closing quote; anything already put stays in the target.
        return fail("字符串未结束");
    }

    // Any value, copied as the reply writes it (a string decoded).
    bool value(std::string& out) {
        // A member given twice counts with its last value.
        out.clear();
        blanks();
        // A string is decoded into out, capped by Target. Any other value (number, literal, object
        // or array) is skipped, then its raw text is copied, cut to kMemberLimit.
        if (peek('"')) {
            Target t{&out};
            return string(t);
        }
        const std::size_t start = i_;
        if (!skip_value()) return false;
        out = text::gbk_cut_raw(s_.substr(start, i_ - start), kMemberLimit);
        return true;
    }

    bool skip_value() {
        blanks();
        if (i_ >= s_.size()) return fail("缺少值");
        const char c = s_[i_];
        if (c == '"') {
            Target none;
            return string(none);
        }
        // Nested values are counted over, not parsed; value() copies their text raw. This is why
        // entity can arrive as an object's text.
        if (c == '{' || c == '[') return skip_nested();
        const std::size_t start = i_;
        while (i_ < s_.size() && !structural(s_[i_])) ++i_;
        // A bare value is any run up to a structural character, taken as it stands. Only an empty
        // one, as in "a":, fails.
        if (i_ == start) return fail("缺少值");
        return true;
    }

  private:
    // Blanks and the openers '"', '{' and '[' also end a bare value, so it stops at the next
    // token.
    static bool structural(char c) {
        return c == ',' || c == '}' || c == ']' || c == ':' || c == ' ' || c == '\t' ||
               c == '\r' || c == '\n' || c == '"' || c == '{' || c == '[';
    }

    // Always returns false, so callers can return fail(...) directly.
    bool fail(const char* why) {
        if (error.empty()) error = std::string(why) + "(位置" + std::to_string(i_) + ")";
        return false;
    }

    void blanks() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) {
            ++i_;
        }
    }

    // Objects and arrays nested in a member nobody reads: brackets counted,
    // strings stepped over, nothing kept.
    bool skip_nested() {
        // Entered at the opening bracket, which raises depth to 1. Returns just past the bracket
        // that brings depth back to 0. Strings are skipped whole, so brackets inside them are not
        // counted.
        std::size_t depth = 0;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '"') {
                Target none;
                if (!string(none)) return false;
                continue;
            }
            if (c == '{' || c == '[') ++depth;
            if (c == '}' || c == ']') {
                if (depth == 0) return fail("括号不配对");
                if (--depth == 0) {
                    ++i_;
                    return true;
                }
            }
            ++i_;
        }
        return fail("对象未结束");
    }

    // Reads exactly four hex digits, e.g. "4e2d" gives 0x4E2D. i_ moves past them only on success.
    bool hex4(std::uint32_t& value) {
        if (i_ + 4 > s_.size()) return fail("\\u后应为4位十六进制数");
        value = 0;
        for (int k = 0; k < 4; ++k) {
            const int d = hex_digit(s_[i_ + static_cast<std::size_t>(k)]);
            if (d < 0) return fail("\\u后应为4位十六进制数");
            value = value * 16 + static_cast<std::uint32_t>(d);
        }
        i_ += 4;
        return true;
    }

    // One escape, at the backslash.
    bool escape(Target& target) {
        // i_ moves past the backslash here, and past the escape letter in the next step.
        ++i_;
        if (i_ >= s_.size()) return fail("字符串未结束");
        const char c = s_[i_++];
        switch (c) {
            // Simple escapes are ASCII, so they are put as the same single byte GBK uses.
            case '"': return put(target, "\"");
            case '\\': return put(target, "\\");
            case '/': return put(target, "/");
            case 'b': return put(target, "\b");
            case 'f': return put(target, "\f");
            case 'n': return put(target, "\n");
            case 'r': return put(target, "\r");
            case 't': return put(target, "\t");
            case 'u': break;
            default: return fail("无效的转义字符");
        }
        std::uint32_t cp = 0;
        if (!hex4(cp)) return false;
        // A low surrogate without a preceding high one is rejected.
        if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("无效的UTF-16代理项");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            std::uint32_t low = 0;
            if (i_ + 1 >= s_.size() || s_[i_] != '\\' || s_[i_ + 1] != 'u') {
                return fail("无效的UTF-16代理项");
            }
            i_ += 2;
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail("无效的UTF-16代理项");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        std::string utf8;
        append_utf8(utf8, cp);
        target.put(text::utf8_to_gbk(utf8));
        return true;
    }

    // Returns true so each case of the escape switch can return it.
    static bool put(Target& target, std::string_view s) {
        target.put(s);
        return true;
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

}  // namespace

PreAmtReply read_preamt_reply(std::string_view gbk_reply, const StatementTextSink& statement) {
    PreAmtReply reply;
    Reader r(gbk_reply);
    std::size_t statement_start = 0;
    std::size_t statement_end = 0;
    std::string errorcode, message, fileName, fileTotal, entity;
    // On any failure, the whole reply, statement included, is kept as trimmed UTF-8, and the
    // member strings stay empty.
    auto fail = [&](std::string why) {
        reply.error = std::move(why);
        reply.kept = text::Trim(text::gbk_to_utf8(gbk_reply));
        return reply;
    };
    // A reply that is empty or all blanks.
    if (r.at_end()) return fail("返回为空");
    if (!r.take('{')) return fail("返回的不是JSON对象");
    // An empty object {} is accepted and has no members.
    if (!r.take('}')) {
        do {
            std::string key;
            Target key_target{&key};
            if (!r.string(key_target) || !r.take(':')) {
                // A key that parsed without a following colon has no reader error yet, so the
                // position is reported here.
                return fail(r.error.empty() ? "此处应为冒号(位置" + std::to_string(r.position()) + ")"
                                            : r.error);
            }
            bool ok = true;
            if (key == "reserve1") {
                // A second reserve1 is refused because the sink has already received the first.
                if (reply.has_statement) return fail("reserve1重复");
                reply.has_statement = true;
                if (!r.peek('"')) return fail("reserve1不是字符串");
                // peek has already skipped blanks, so the span runs from the opening quote to just
                // past the closing one. That span is what the kept copy replaces.
                statement_start = r.position();
                Target t{nullptr, &statement};
                ok = r.string(t);
                statement_end = r.position();
                // Counts decoded GBK bytes, so escapes are counted after decoding.
                reply.statement_bytes = t.bytes;
            } else if (key == "errorcode") {
                ok = r.value(errorcode);
            } else if (key == "message") {
                ok = r.value(message);
            } else if (key == "fileName") {
                ok = r.value(fileName);
            } else if (key == "fileTotal") {
                ok = r.value(fileTotal);
            } else if (key == "entity") {
                ok = r.value(entity);
            } else {
                // Unknown members are parsed only far enough to be skipped.
                ok = r.skip_value();
            }
            if (!ok) return fail(r.error);
        } while (r.take(','));
        // A trailing comma such as {"a":1,} fails earlier, when the next key is read.
        if (!r.take('}')) return fail(r.error.empty() ? "对象未结束" : r.error);
    }
    // Nothing but blanks may follow the object.
    if (!r.at_end()) return fail("JSON对象后还有内容");

    reply.errorcode = text::gbk_to_utf8(errorcode);
    reply.message = text::gbk_to_utf8(message);
    reply.fileName = text::gbk_to_utf8(fileName);
    reply.fileTotal = text::gbk_to_utf8(fileTotal);
    reply.entity = text::gbk_to_utf8(entity);
    if (reply.has_statement) {
        // The text before the statement's opening quote, a quoted placeholder giving
        // statement_bytes, then the text after its closing quote. A 5000-byte reserve1 therefore
        // leaves only its key and a short quoted count.
        reply.kept = text::Trim(text::gbk_to_utf8(gbk_reply.substr(0, statement_start)) +
                                "\"(对账明细" + std::to_string(reply.statement_bytes) + "字节)\"" +
                                text::gbk_to_utf8(gbk_reply.substr(statement_end)));
    } else {
        reply.kept = text::Trim(text::gbk_to_utf8(gbk_reply));
    }
    return reply;
}

long long entity_file_total(std::string_view entity) {
    // json_nesting_within must accept the text before nlohmann::json parses it.
    if (!text::json_nesting_within(entity)) return -1;
    // Parses without exceptions; malformed text comes back discarded.
    const nlohmann::json doc = nlohmann::json::parse(entity, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return -1;
    const auto it = doc.find("fileTotal");
    if (it == doc.end()) return -1;
    // A string fileTotal is read by reported_line_count, the same reader used for the top-level
    // fileTotal.
    if (it->is_string()) return reported_line_count(it->get_ref<const std::string&>());
    if (it->is_number_unsigned()) return static_cast<long long>(it->get<std::uint64_t>());
    if (it->is_number_integer()) {
        const auto v = it->get<std::int64_t>();
        // A negative integer, a float, a boolean or null all mean no count.
        return v >= 0 ? v : -1;
    }
    return -1;
}

}  // namespace paxtide
