// One line of a prepaid platform's daily statement, read into the columns
// the hospital keeps it in (SF_SSTMX0). The regional deposit platform and
// the 健康通 platform write their lines differently; both separate fields by
// tab characters, counted from 1.
#pragma once

#include <string>
#include <string_view>

namespace paxtide {

enum class StatementLayout {
    // date, time, region.card, patient, operator, merchant, terminal,
    // hospital serial, platform serial, amount in yuan, trade kind
    regional,
    // date, time, region, card, operator, terminal, hospital serial,
    // platform serial, amount in fen
    jkt,
};

// The columns one line fills. Texts are UTF-8, trimmed and cut to the width
// the hospital's table gives them; columns a layout does not have stay empty.
struct StatementLine {
    std::string JFRQ00, JFSJ00, CARDNO, BRXM00, CZYXM0, SHH000, ZDH000, DDLSH0, PTLSH0;
    double JYJE00 = 0;
    std::string JYZL00, WJNR00, DQBH00, XFZL00;
};

// A line holding nothing but blanks and tabs: statements have them between
// and after their lines, and they are skipped.
bool blank_statement_line(std::string_view line);

// Reads one line (UTF-8, without its line end) of a statement of kind
// ADZLX00 into `out`. The amount takes its sign from the kind: negative for
// "01" (balance returned to the platform), positive otherwise. Returns the
// empty text, or the reason the line cannot be read (too few fields, an
// amount that is not a number); `out` is then unspecified.
std::string read_statement_line(StatementLayout layout, std::string_view line,
                                std::string_view ADZLX00, StatementLine& out);

}  // namespace paxtide
