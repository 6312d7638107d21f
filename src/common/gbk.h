// The libraries keep every text in UTF-8; GBK lives only at the edges (export
// arguments and outputs, host texts, log files, exchange files, vendor calls).
// Lengths at those edges are GBK bytes, and a cut never splits a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// GBK bytes to UTF-8. A byte sequence that is not GBK becomes '?', so a
// damaged input never loses the rest of the text.
std::string gbk_to_utf8(std::string_view gbk);

// UTF-8 to GBK. A character GBK cannot write (or malformed UTF-8) becomes '?'.
std::string utf8_to_gbk(std::string_view utf8);

// Number of bytes the UTF-8 text takes in GBK.
std::size_t gbk_length(std::string_view utf8);

// The longest prefix of a UTF-8 text whose GBK form has at most max_bytes
// bytes, ending on a character boundary. This is the one place where "the
// first N characters" of a bounded value is measured.
std::string gbk_cut(std::string_view utf8, std::size_t max_bytes);

// The longest prefix of a GBK byte string of at most max_bytes bytes that does
// not end inside a two-byte character.
std::string_view gbk_cut_raw(std::string_view gbk, std::size_t max_bytes);

// The part of a UTF-8 text that occupies GBK bytes index .. index+count-1
// (1-based, as the host's Copy counts them); an index below 1 counts as 1 and
// a count of zero or less gives the empty text. A character that lies only
// partly inside that range is left out, so the result is never split.
std::string gbk_copy(std::string_view utf8, std::ptrdiff_t index, std::ptrdiff_t count);

}  // namespace text
