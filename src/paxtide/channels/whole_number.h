// Whole numbers as vendors write them in their replies: status codes and
// result flags that arrive as text.
#pragma once

#include <string_view>

namespace paxtide::channels {

// Whole-number text to int (blanks around it and a leading '+' allowed);
// `fallback` when it is not one or does not fit.
int int_or(std::string_view text, int fallback);

}  // namespace paxtide::channels
