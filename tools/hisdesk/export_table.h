// Calling any export of the payment library by name with named arguments, as
// a host would: the library is loaded by file name at run time and each
// argument is passed in the kind the export declares (counted GBK texts,
// reals, output buffers with their capacities).
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "paxtide.h"

namespace hisdesk {

// One argument position of a call.
struct Slot {
    std::string name;                          // argument name ("" for a capacity)
    std::string value;                         // text (UTF-8) or number as given by the user
    std::string gbk;                           // the text as passed: GBK
    std::array<unsigned char, 257> counted{};  // counted-text form of gbk
    std::array<unsigned char, 257> out{};      // output buffer (length byte + 256)
    int32_t capacity = 255;
};

struct CallInput {
    PAX_HWND window = 0;
    PAX_HISDB database = nullptr;
    std::map<std::string, std::string> values;  // by argument name
    int32_t capacity = 255;                     // for every output
};

struct CallOutput {
    int32_t result = 0;
    std::vector<std::pair<std::string, std::string>> outputs;  // name, UTF-8 text
};

struct ExportInfo {
    const char* name;
    std::vector<const char*> arguments;  // names in order; "" marks a capacity
    CallOutput (*invoke)(void* function, const ExportInfo& info, const CallInput& input);
};

// The thirteen exports with their argument names.
const std::vector<ExportInfo>& exports();
const ExportInfo* find_export(const std::string& name);

// The value of an output argument as the library wrote it, in UTF-8.
std::string read_counted_gbk(const unsigned char* buffer);

// "NAME -> result N" and one line per output, as the sample host prints a call.
void print_call(std::ostream& out, const ExportInfo& info, const CallOutput& output);

}  // namespace hisdesk
