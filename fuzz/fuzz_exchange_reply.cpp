// The reply.txt the insurance front end writes, as the file exchange reads
// it: its lines and completion flag, a new-style reply against the slots of
// an exchange, a legacy reply with its fields; and the request lines this
// side writes from values that may hold anything.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/text_helpers.h"
#include "fuzz_check.h"
#include "medtide/adapters/file_exchange/reply_text.h"
#include "medtide/adapters/file_exchange/request_file.h"

namespace fx = medtide::file_exchange;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string code = in.ConsumeRandomLengthString(16);
    const int slots = in.ConsumeIntegralInRange<int>(0, 6);
    std::vector<std::string> codes;
    for (int i = 0; i < slots; ++i) codes.push_back(in.ConsumeRandomLengthString(8));
    const std::string bytes = in.ConsumeRemainingBytesAsString();

    const std::vector<std::string> lines = fx::reply_lines(bytes);
    for (const std::string& line : lines) FUZZ_CHECK(line.find('\n') == std::string::npos);
    const std::string flag = fx::reply_flag(lines);
    FUZZ_CHECK(flag == text::Trim(flag));

    const fx::NewStyleReading r = fx::read_new_style(lines, code, codes);
    FUZZ_CHECK(r.values.size() == codes.size());
    if (!r.type_matches) {
        FUZZ_CHECK(!r.success && !r.reply && !r.error);
        for (const std::string& v : r.values) FUZZ_CHECK(v.empty());
    }
    for (const std::string& v : r.values) FUZZ_CHECK(v == text::Trim(v));

    const medtide::LegacyReply legacy = fx::read_legacy(lines, code);
    if (legacy.error == "医保接口文件类型不对！" && legacy.success == "FALSE") {
        FUZZ_CHECK(legacy.cardno.empty() && legacy.sfsj00.empty());
    } else {
        FUZZ_CHECK(legacy.sfsj00.size() == 8);
        FUZZ_CHECK(legacy.xming0.find('?') == std::string::npos);
        FUZZ_CHECK(!legacy.gzztmc.empty() && !legacy.icztmc.empty() && !legacy.bckbcs.empty());
    }

    // Whatever a value holds, it stays on its own line.
    const fx::RequestList request{code, fx::request_item(code, bytes)};
    const std::string file = fx::request_bytes(request);
    std::size_t line_ends = 0;
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (file[i] == '\n') {
            ++line_ends;
            FUZZ_CHECK(i > 0 && file[i - 1] == '\r');
        }
    }
    FUZZ_CHECK(line_ends == request.size());
    return 0;
}
