// What the 健康通 client MstClient.dll leaves in the caller's output buffers
// after mst_downloadbilldata: the total, the file name, the statement lines
// themselves, a warning and an error text, each GBK up to its terminating
// zero. A buffer the client filled without one is taken whole; for the
// statement that means it was cut short.
#pragma once

#include <string>
#include <string_view>

namespace paxtide {

// The sizes of the buffers the caller provides.
inline constexpr std::size_t kMstTotalArea = 32;
inline constexpr std::size_t kMstFileNameArea = 256;
inline constexpr std::size_t kMstContentArea = 4194304;
inline constexpr std::size_t kMstMessageArea = 1024;

struct MstOutputs {
    // UTF-8, trimmed.
    std::string total, fileName, warning, error;
    // The number of statement lines the client reports; -1 when the total is
    // not a whole number.
    long long lines = -1;
    // The statement lines (GBK, up to the zero), and whether they filled the
    // whole buffer, so that the end of the statement is missing.
    std::string_view content;
    bool content_cut = false;
};

// Reads the five buffers (each given at its full size).
MstOutputs read_mst_outputs(std::string_view total, std::string_view fileName,
                            std::string_view content, std::string_view warning,
                            std::string_view error);

}  // namespace paxtide
