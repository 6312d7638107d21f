// The URL encoding the newer VM flow puts its request into the settlement
// address with. The service decodes it as a form field does, so a space
// travels as "+", and the characters a script's encodeURIComponent leaves
// alone (! ' ( ) * - . _ ~) are left alone here too.
#pragma once

#include <string>
#include <string_view>

namespace medtide::adapters::vm_settlement {

// Every byte of the UTF-8 text that is an ASCII letter or digit or one of
// ! ' ( ) * - . _ ~ as it stands, a space as "+", every other byte as "%"
// and two upper-case hexadecimal digits.
std::string encodeURIComponent(std::string_view ASrc);

}  // namespace medtide::adapters::vm_settlement
