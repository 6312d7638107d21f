// The request.txt of a file exchange: a list of lines held from the start of
// the exchange until it is saved, then written whole, in GBK, each line
// ending in CR LF, as the insurance front end reads it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace medtide::file_exchange {

using RequestList = std::vector<std::string>;

// A text fit for one request line: CR, LF and every other control character
// become blanks, so that a value (a patient's name, a remark typed at a desk)
// can never start a line, a section or an item of its own.
std::string request_text(std::string_view value);

// The item line "key=value", both made fit for one line.
std::string request_item(std::string_view key, std::string_view value);

// The file's bytes: every line in GBK followed by CR LF.
std::string request_bytes(const RequestList& lines);

}  // namespace medtide::file_exchange
