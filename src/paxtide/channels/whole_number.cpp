/*
 * Parses a number a vendor sent as text into an int, trimming blanks first and returning the
 * caller's fallback for anything that is not a whole int.
 */
#include "paxtide/channels/whole_number.h"

#include <charconv>
#include <string>
#include <system_error>

#include "common/text_helpers.h"

namespace paxtide::channels {

int int_or(std::string_view text, int fallback) {
    const std::string t = text::Trim(text);
    int value = 0;
    const char* begin = t.data();
    const char* end = t.data() + t.size();
    // from_chars accepts '-' but not '+', so one leading '+' is stepped over: " +42 " gives 42.
    if (begin != end && *begin == '+') ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (t.empty() || ec != std::errc() || ptr != end) return fallback;
    return value;
}

}  // namespace paxtide::channels
