// One line of a platform's statement: whatever it holds, a line that is
// read fits the hospital's columns and carries the sign of its kind.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/gbk.h"
#include "fuzz_check.h"
#include "paxtide/hospital/statement_line.h"

using paxtide::StatementLayout;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool regional = in.ConsumeBool();
    const std::string kind = in.ConsumeBool() ? "01" : "02";
    // Lines reach the reader decoded from GBK.
    const std::string line = text::gbk_to_utf8(in.ConsumeRemainingBytesAsString());
    paxtide::StatementLine l;
    const std::string error = paxtide::read_statement_line(
        regional ? StatementLayout::regional : StatementLayout::jkt, line, kind, l);
    if (!error.empty()) return 0;
    FUZZ_CHECK(std::isfinite(l.JYJE00));
    FUZZ_CHECK(kind == "01" ? l.JYJE00 <= 0 : l.JYJE00 >= 0);
    FUZZ_CHECK(text::gbk_length(l.JFRQ00) <= 8 && text::gbk_length(l.JFSJ00) <= 6);
    FUZZ_CHECK(text::gbk_length(l.DDLSH0) <= 30 && text::gbk_length(l.PTLSH0) <= 30);
    FUZZ_CHECK(text::gbk_length(l.ZDH000) <= 20 && text::gbk_length(l.JYZL00) <= 2);
    if (regional) {
        FUZZ_CHECK(!l.JFRQ00.empty() && !l.ZDH000.empty());
        FUZZ_CHECK(text::gbk_length(l.WJNR00) <= 500 && l.WJNR00.find('\t') == std::string::npos);
        FUZZ_CHECK(text::gbk_length(l.XFZL00) <= 50 && text::gbk_length(l.BRXM00) <= 50);
    } else {
        FUZZ_CHECK(text::gbk_length(l.CARDNO) <= 20 && l.BRXM00.empty() && l.JYZL00.empty());
    }
    return 0;
}
