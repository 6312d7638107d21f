// The converter under the GBK edge (common/gbk.h): iconv on Linux, the
// Windows code page 936 functions on Windows. Both directions convert as
// much as they can and stop at the first sequence they cannot; the callers
// replace it and go on, so both platforms give the same text.
#pragma once

#include <cstddef>
#include <string>

namespace text::gbk_codec {

// Appends the UTF-8 form of the GBK bytes [in, in+left) to out, advancing
// in and left. Returns false with `in` at the first byte that does not start
// a GBK character (or when no converter is available, having converted
// nothing).
bool decode(const char*& in, std::size_t& left, std::string& out);

// Appends the GBK form of the well-formed UTF-8 text [in, in+left) to out.
// Returns false with `in` at the first character GBK cannot write.
bool encode(const char*& in, std::size_t& left, std::string& out);

}  // namespace text::gbk_codec
