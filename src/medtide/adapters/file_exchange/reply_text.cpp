/*
 * Turns the GBK bytes of a reply file into lines and reads them. reply_lines comes first;
 * reply_flag, read_new_style and read_legacy each take its lines. read_new_style maps keys onto
 * the caller's slot codes. read_legacy hands each item to store_legacy_item, which fills
 * LegacyReply through two key tables, then fixes the charge time and fills defaults. Nothing here
 * reads files or keeps state.
 */
#include "medtide/adapters/file_exchange/reply_text.h"

#include "common/gbk.h"
#include "common/number_text.h"
#include "common/text_helpers.h"

namespace medtide::file_exchange {
namespace {

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && text::LowerCase(a) == text::LowerCase(b);
}

using TextField = std::string LegacyReply::*;
using NumberField = double LegacyReply::*;

struct TextKey {
    std::string_view key;
    TextField field;
};
struct NumberKey {
    std::string_view key;
    NumberField field;
    // The keys the front ends write in upper case are matched in any case.
    bool any_case;
};

// Text keys, matched in exact case; a key found in neither table is dropped.
constexpr TextKey kTextKeys[] = {
    {"success", &LegacyReply::success}, {"reply", &LegacyReply::reply},
    {"error", &LegacyReply::error},     {"cardno", &LegacyReply::cardno},
    {"id0000", &LegacyReply::id0000},   {"xming0", &LegacyReply::xming0},
    {"hzxm00", &LegacyReply::hzxm00},   {"xbie00", &LegacyReply::xbie00},
    {"brnl00", &LegacyReply::brnl00},   {"dwmc00", &LegacyReply::dwmc00},
    {"icztmc", &LegacyReply::icztmc},   {"gzztmc", &LegacyReply::gzztmc},
    {"dqmc00", &LegacyReply::dqmc00},   {"fzxmc0", &LegacyReply::fzxmc0},
    {"xzqh00", &LegacyReply::xzqh00},   {"valid0", &LegacyReply::valid0},
    {"bnghyy", &LegacyReply::bnghyy},   {"grzhye", &LegacyReply::grzhye},
    {"ghksmc", &LegacyReply::ghksmc},   {"ghfy00", &LegacyReply::ghfy00},
    {"ghlsh0", &LegacyReply::ghlsh0},   {"cxlsh0", &LegacyReply::cxlsh0},
    {"ghrq00", &LegacyReply::ghrq00},   {"ghsj00", &LegacyReply::ghsj00},
    {"sfrxm0", &LegacyReply::sfrxm0},   {"sfrq00", &LegacyReply::sfrq00},
    {"sfsj00", &LegacyReply::sfsj00},   {"cxdjh0", &LegacyReply::cxdjh0},
    {"cfxms0", &LegacyReply::cfxms0},   {"djlsh0", &LegacyReply::djlsh0},
    {"mzlsh0", &LegacyReply::mzlsh0},   {"sftsmz", &LegacyReply::sftsmz},
    {"sftsbz", &LegacyReply::sftsbz},   {"bckbcs", &LegacyReply::bckbcs},
    {"ryrq00", &LegacyReply::ryrq00},   {"rysj00", &LegacyReply::rysj00},
    {"ryksmc", &LegacyReply::ryksmc},   {"rylb00", &LegacyReply::rylb00},
    {"zylsh0", &LegacyReply::zylsh0},   {"rydjr0", &LegacyReply::rydjr0},
    {"zyksmc", &LegacyReply::zyksmc},   {"cydjr0", &LegacyReply::cydjr0},
    {"cyrq00", &LegacyReply::cyrq00},   {"cysj00", &LegacyReply::cysj00},
    {"bndjyy", &LegacyReply::bndjyy},   {"ptbcts", &LegacyReply::ptbcts},
    {"crbcts", &LegacyReply::crbcts},   {"fsrq00", &LegacyReply::fsrq00},
    {"fssj00", &LegacyReply::fssj00},   {"jspc00", &LegacyReply::jspc00},
    {"gsdjh0", &LegacyReply::gsdjh0},   {"bjjbie", &LegacyReply::bjjbie},
    {"csrq00", &LegacyReply::csrq00},   {"dbzbm0", &LegacyReply::dbzbm0},
    {"bcsfcs", &LegacyReply::bcsfcs},   {"sfbs00", &LegacyReply::sfbs00},
    {"zylb00", &LegacyReply::zylb00},   {"sjsfrq", &LegacyReply::sjsfrq},
    {"cxbz00", &LegacyReply::cxbz00},   {"dblb00", &LegacyReply::dblb00},
    {"dblbmc", &LegacyReply::dblbmc},   {"aaz501", &LegacyReply::aaz501},
    {"aac003", &LegacyReply::aac003},   {"aac004", &LegacyReply::aac004},
    {"akc023", &LegacyReply::akc023},   {"aab004", &LegacyReply::aab004},
    {"bkc026", &LegacyReply::bkc026},   {"bkc001", &LegacyReply::bkc001},
    {"aab301", &LegacyReply::aab301},   {"aab034_mc", &LegacyReply::aab034_mc},
};

// Number keys, where only the entries marked true are matched in any case: "gsjjzf" fills GSJJZF,
// but "ZHZFE0" fills nothing.
constexpr NumberKey kNumberKeys[] = {
    {"zhzfe0", &LegacyReply::zhzfe0, false}, {"grzfe0", &LegacyReply::grzfe0, false},
    {"jjzfe0", &LegacyReply::jjzfe0, false}, {"dbzhzf", &LegacyReply::dbzhzf, false},
    {"dbgrzf", &LegacyReply::dbgrzf, false}, {"dbjjzf", &LegacyReply::dbjjzf, false},
    {"bcbxf0", &LegacyReply::bcbxf0, false}, {"GSJJZF", &LegacyReply::GSJJZF, true},
    {"GSZFJE", &LegacyReply::GSZFJE, true},  {"FGSFY0", &LegacyReply::FGSFY0, true},
    {"bjjjzf", &LegacyReply::bjjjzf, false}, {"gwybz0", &LegacyReply::gwybz0, false},
    {"SYBXZF", &LegacyReply::SYBXZF, true},  {"FYBFY0", &LegacyReply::FYBFY0, true},
    {"cfdxje", &LegacyReply::cfdxje, false}, {"sbzfe0", &LegacyReply::sbzfe0, false},
    {"bjzfe0", &LegacyReply::bjzfe0, false}, {"MXZJE0", &LegacyReply::MXZJE0, true},
};

// Scans the text table, then the number table, and stores into the first entry whose key matches;
// a key repeated in the reply overwrites the earlier value.
void store_legacy_item(LegacyReply& r, const ReplyItem& item) {
    for (const TextKey& k : kTextKeys) {
        if (item.key == k.key) {
            r.*k.field = item.value;
            return;
        }
    }
    for (const NumberKey& k : kNumberKeys) {
        if (k.any_case ? equals_ignore_ascii_case(item.key, k.key) : item.key == k.key) {
            r.*k.field = text::strToFloat_bd(item.value);
            return;
        }
    }
}

// Works byte by byte. '?' is ASCII and is never a byte inside a UTF-8 multi-byte character, so
// Chinese names stay whole.
std::string replace_all(std::string s, char from, char to) {
    for (char& c : s) {
        if (c == from) c = to;
    }
    return s;
}

}  // namespace

// Example: the bytes of A\r\nB\n give ["A", "B"]. A final line feed adds no empty line, and a
// carriage return on a last line without a line feed is kept.
std::vector<std::string> reply_lines(std::string_view gbk_bytes) {
    const std::string utf8 = text::gbk_to_utf8(gbk_bytes);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < utf8.size()) {
        std::size_t end = utf8.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) end = utf8.size();
        std::size_t stop = end;
        // The stop > start test keeps an empty line from looking back at the previous line's last
        // byte, or before the text when it is the first line.
        if (!last && stop > start && utf8[stop - 1] == '\r') --stop;
        lines.push_back(utf8.substr(start, stop - start));
        start = end + 1;
    }
    return lines;
}

std::string reply_flag(const std::vector<std::string>& lines) {
    if (lines.size() < 2) return {};
    const std::size_t eq = lines[1].find('=');
    if (eq == std::string::npos) return {};
    return text::Trim(std::string_view(lines[1]).substr(eq + 1));
}

ReplyItem split_item(std::string_view line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return {};
    return {text::Trim(line.substr(0, eq)), text::Trim(line.substr(eq + 1))};
}

NewStyleReading read_new_style(const std::vector<std::string>& lines, std::string_view code,
                               const std::vector<std::string>& slot_codes) {
    NewStyleReading r;
    // values is sized to the slot codes even when the type does not match, so callers can index it
    // by slot in every case.
    r.values.resize(slot_codes.size());
    if (!lines.empty()) r.heading = lines[0];
    r.type_matches = !lines.empty() && text::Trim(lines[0]) == text::Trim(code);
    if (!r.type_matches) return r;

    std::vector<std::string> lowered;
    lowered.reserve(slot_codes.size());
    for (const std::string& c : slot_codes) lowered.push_back(text::LowerCase(c));

    for (std::size_t i = 1; i < lines.size(); ++i) {
        const ReplyItem item = split_item(lines[i]);
        if (item.key.empty()) continue;
        if (item.key == "success") r.success = item.value;
        if (item.key == "reply") r.reply = item.value;
        if (item.key == "error") r.error = item.value;
        const std::string key = text::LowerCase(item.key);
        for (std::size_t s = 0; s < lowered.size(); ++s) {
            if (lowered[s] == key) r.values[s] = item.value;
        }
    }
    return r;
}

LegacyReply read_legacy(const std::vector<std::string>& lines, std::string_view code) {
    LegacyReply r;
    if (lines.empty() || text::Trim(lines[0]) != "[" + std::string(code) + "]") {
        r.success = "FALSE";
        r.error = "医保接口文件类型不对！";
        return r;
    }
    // Keys and values stand as written: a success text "true " is judged
    // by the form, which trims it.
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::size_t eq = lines[i].find('=');
        if (eq == std::string::npos) continue;
        store_legacy_item(r, {lines[i].substr(0, eq), lines[i].substr(eq + 1)});
    }
    r.xming0 = replace_all(std::move(r.xming0), '?', '*');
    // Runs after every item line, so sfsj00 always ends in charge_time's form, "01:00:00" when the
    // reply had none.
    r.sfsj00 = charge_time(r.sfsj00);
    // Empty fields, whether absent or written blank, take these defaults; a reply line can still
    // set them to any non-empty text.
    if (r.gzztmc.empty()) r.gzztmc = "在职";
    if (r.icztmc.empty()) r.icztmc = "有效";
    if (r.bckbcs.empty()) r.bckbcs = "1";
    return r;
}

// Example: "930" has odd length and becomes "0930". It is padded to "093000" and returns
// "09:30:00"; "14" gives "14:00:00".
std::string charge_time(std::string_view sfsj00) {
    const std::size_t n = sfsj00.size();
    // Seven characters are returned with a "0" appended and no other change, so "09:30:0" becomes
    // "09:30:00".
    if (n == 7) return std::string(sfsj00) + "0";
    if (n == 0 || n > 7) return "01:00:00";
    // Only one leading zero is added, so "12345" becomes "012345" and returns "01:23:45".
    std::string digits = (n % 2 == 1 ? "0" : "") + std::string(sfsj00);
    digits.resize(6, '0');
    return digits.substr(0, 2) + ":" + digits.substr(2, 2) + ":" + digits.substr(4, 2);
}

}  // namespace medtide::file_exchange
