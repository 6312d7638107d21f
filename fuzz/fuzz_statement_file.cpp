// A platform's statement file, read line by line: every line taken is
// counted, and a stop names the line it stopped at.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>

#include "fuzz_check.h"
#include "paxtide/hospital/statement_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool regional = in.ConsumeBool();
    const std::size_t refuse_at = in.ConsumeIntegralInRange<std::size_t>(0, 8);
    std::istringstream file(in.ConsumeRemainingBytesAsString());
    std::size_t taken = 0;
    std::size_t last_number = 0;
    const paxtide::StatementReading r = paxtide::read_statement_lines(
        file, regional ? paxtide::StatementLayout::regional : paxtide::StatementLayout::jkt, "02",
        [&](std::size_t number, const paxtide::StatementLine&) {
            FUZZ_CHECK(number > last_number);
            last_number = number;
            // A database that refuses a row, now and then.
            if (refuse_at != 0 && taken + 1 == refuse_at) throw std::runtime_error("refused");
            ++taken;
        });
    FUZZ_CHECK(r.lines == taken);
    FUZZ_CHECK(r.error.empty() || r.error.rfind("第", 0) == 0);
    (void)paxtide::reported_line_count(file.str());
    return 0;
}
