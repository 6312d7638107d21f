// The day-log lines of the statement downloads: the section banners an
// operator finds each download by, written under the current log title.
#pragma once

#include <string>
#include <string_view>

#include "paxtide/context/pay_log.h"
#include "paxtide/context/transaction_context.h"

namespace paxtide {

// 54 dashes, the text, 62 dashes.
inline std::string statement_banner(std::string_view text) {
    return std::string(54, '-') + std::string(text) + std::string(62, '-');
}

inline void statement_log(const std::string& line) {
    WriteNonTaxLog(line, TJyxx.Log_Title);
}

// The banners around one download ("<platform>begin" / "<platform>end"), the
// end one written however the download ends.
class StatementSection {
  public:
    explicit StatementSection(std::string_view platform) : platform_(platform) {
        statement_log("▼" + statement_banner(platform_ + "begin"));
    }
    ~StatementSection() { statement_log("▲" + statement_banner(platform_ + "end")); }
    StatementSection(const StatementSection&) = delete;
    StatementSection& operator=(const StatementSection&) = delete;

  private:
    std::string platform_;
};

}  // namespace paxtide
