// A guard for JSON texts that come from outside. Reading a parsed document
// (copying it, printing a value back as text) recurses once per level of
// nesting, so a reply nested deeply enough exhausts the stack of whatever
// thread reads it: the host's own process would go down with it.
#pragma once

#include <cstddef>
#include <string_view>

namespace text {

// Far deeper than any reply a vendor or the platform sends.
inline constexpr std::size_t kMaxJsonNesting = 128;

// True when no array or object of the text lies more than max_depth levels
// deep (brackets inside strings do not count). Says nothing about whether
// the text is valid JSON.
bool json_nesting_within(std::string_view json, std::size_t max_depth = kMaxJsonNesting);

}  // namespace text
