// The call into the YL vendor's client library mps_client.dll: one general
// transaction, MPS_Call, taking the XML request and answering XML in an
// output area of 20 481 bytes. The library is looked for in the host folder
// and loaded for the one call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace medtide::adapters::mps {

// The library's status (0 when the call ended normally); the trimmed reply
// lands in AReply. A missing file, a file that does not load and an
// exception inside the library give -1 with their text in AMessage and an
// empty reply; a library without MPS_Call raises.
int32_t Exe_MPS_Call(std::string_view ARequest, std::string& AReply, std::string& AMessage);

}  // namespace medtide::adapters::mps
