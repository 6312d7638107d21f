// What one reconciliation run keeps in the hospital database: a row per
// statement line in SF_SSTMX0 and the run's header row in SF_SSTDZ0, all
// under the run's reconciliation serial DZLSH0 and inside the host's
// transaction (the flow commits or rolls them back).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "db/query.h"
#include "hisdb.h"
#include "paxtide/hospital/statement_line.h"

namespace paxtide {

// The values every row of one run shares.
struct StatementRun {
    StatementLayout layout = StatementLayout::regional;
    std::string DZLSH0;  // reconciliation serial
    std::string DZRQ00;  // statement date
    std::string YDWJM0;  // name of the statement file
    std::string DZLX00, DZLXMC, DZLB00, DZLBMC;
    std::string MZZYBZ;  // kept by the regional platform only
};

// The platform's payment method ("28" regional, "26" 健康通), its name and
// the name of the reconciliation.
std::string_view statement_method(StatementLayout layout);
std::string_view statement_method_name(StatementLayout layout);
std::string_view statement_platform_name(StatementLayout layout);

// Inserts the statement lines of one run, each with the next value of the
// sequence SQ_SF_SSTMX0_ID0000, through one prepared statement.
class StatementRows {
  public:
    // Throws db::Error when the statement cannot be prepared.
    StatementRows(hisdb* db, StatementRun run);
    ~StatementRows();
    StatementRows(const StatementRows&) = delete;
    StatementRows& operator=(const StatementRows&) = delete;

    // Throws db::Error with the database's text.
    void insert(const StatementLine& line);
    std::size_t inserted() const { return inserted_; }

  private:
    hisdb* db_;
    StatementRun run_;
    hisdb_stmt* statement_ = nullptr;
    std::size_t inserted_ = 0;
};

// The run's header row in SF_SSTDZ0, with DZJYZS statement lines. Throws
// db::Error.
void insert_statement_header(db::Query& AQuery, const StatementRun& run, double DZJYZS);

// The number of SF_SSTMX0 rows of a reconciliation serial. Throws db::Error.
double count_statement_rows(db::Query& AQuery, std::string_view ADZLSH0);

}  // namespace paxtide
