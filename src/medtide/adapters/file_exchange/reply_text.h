// Reading the text of a reply.txt the insurance front end wrote: its lines,
// its completion flag, and what a new-style or a legacy reply says. Pure
// functions on the text, so that every reply a front end could write can be
// tried on them without files or a database.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "medtide/context/exchange_reply.h"

namespace medtide::file_exchange {

// The lines of a reply file: the GBK bytes in UTF-8, split at line feeds, a
// carriage return before a line feed dropped.
std::vector<std::string> reply_lines(std::string_view gbk_bytes);

// The completion flag: the text after the first "=" of line 2, trimmed;
// empty when there is no line 2 or no "=" on it.
std::string reply_flag(const std::vector<std::string>& lines);

// An item line: the trimmed text before the first "=" and the trimmed text
// after it. A line without "=" has an empty key.
struct ReplyItem {
    std::string key;
    std::string value;
};
ReplyItem split_item(std::string_view line);

// What a new-style reply says about the exchange it answers.
struct NewStyleReading {
    // False when line 1 (trimmed) is not the interface code (trimmed); then
    // nothing else was read.
    bool type_matches = false;
    std::string heading;  // line 1 as written
    // The keys "success", "reply" and "error" (exact case), when present.
    std::optional<std::string> success, reply, error;
    // The value for each slot code given, in the same order; empty when the
    // reply has none. A key matches a code regardless of letter case.
    std::vector<std::string> values;
};
NewStyleReading read_new_style(const std::vector<std::string>& lines, std::string_view code,
                               const std::vector<std::string>& slot_codes);

// What a legacy reply says: line 1 must be "[" + code + "]" (trimmed);
// otherwise the success text is "FALSE", the error text
// "医保接口文件类型不对！" and nothing else is read. Line 2 (the flag) is
// skipped; every further line is split at its first "=" and stored by its
// key, both as written.
LegacyReply read_legacy(const std::vector<std::string>& lines, std::string_view code);

// The charge time of a legacy reply as "hh:nn:ss": a value of odd length
// lacks its leading zero ("930" is 09:30); up to six characters are read as
// hours, minutes and seconds, the missing ones 0; seven characters gain a
// final "0"; any other length (none, or eight and more) is "01:00:00".
std::string charge_time(std::string_view sfsj00);

}  // namespace medtide::file_exchange
