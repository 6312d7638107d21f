/*
 * Writes one reconciliation run's rows through the hisdb C interface and the db::Query wrapper.
 * StatementRows prepares the detail insert once in its constructor. Each insert call then binds
 * one StatementLine together with the run's shared StatementRun values, and the destructor
 * finalizes the statement. The layout decides which columns get values: the regional layout fills
 * every column, and the other leaves the regional-only ones NULL. insert_statement_header writes
 * the summary row with the line count, count_statement_rows reads back how many detail rows a
 * serial has, and every database failure becomes a db::Error.
 */
#include "paxtide/hospital/statement_store.h"

#include <utility>

namespace paxtide {
namespace {

// ID0000 is taken from the sequence inside the statement itself, so insert binds no id; every
// other column has a named placeholder that insert binds.
constexpr const char* kInsertLine =
    "insert into SF_SSTMX0 (DZLSH0,ID0000,DZRQ00,YDWJM0,WJLX00,YHMC00,JFRQ00,JFSJ00,CARDNO,"
    "BRXM00,CZYXM0,SHH000,ZDH000,DDLSH0,PTLSH0,JYJE00,JYZL00,WJNR00,JZLSH0,DQBH00,DZLX00,"
    "DZLXMC,MZZYBZ,XFTJ00,XFZL00) values (:DZLSH0,SQ_SF_SSTMX0_ID0000.NextVal,:DZRQ00,"
    ":YDWJM0,:WJLX00,:YHMC00,:JFRQ00,:JFSJ00,:CARDNO,:BRXM00,:CZYXM0,:SHH000,:ZDH000,:DDLSH0,"
    ":PTLSH0,:JYJE00,:JYZL00,:WJNR00,:JZLSH0,:DQBH00,:DZLX00,:DZLXMC,:MZZYBZ,:XFTJ00,:XFZL00)";

// Turns the connection's last error text into a db::Error; an empty text is replaced by a fixed
// message, so the exception never carries an empty reason.
[[noreturn]] void fail(hisdb* db) {
    const std::string message = hisdb_errmsg(db);
    throw db::Error(message.empty() ? std::string("数据库错误") : message);
}

void check(hisdb* db, int status) {
    if (status != HISDB_OK) fail(db);
}

}  // namespace

// Any layout other than regional is treated as the 健康通 statement in these three helpers.
std::string_view statement_method(StatementLayout layout) {
    return layout == StatementLayout::regional ? "28" : "26";
}

std::string_view statement_method_name(StatementLayout layout) {
    return layout == StatementLayout::regional ? "平台支付" : "健康通支付";
}

std::string_view statement_platform_name(StatementLayout layout) {
    return layout == StatementLayout::regional ? "区域预交金" : "健康通支付";
}

StatementRows::StatementRows(hisdb* db, StatementRun run) : db_(db), run_(std::move(run)) {
    // Preparing once here lets every insert reuse the statement; a failure throws from the
    // constructor.
    check(db_, hisdb_prepare(db_, kInsertLine, &statement_));
}

StatementRows::~StatementRows() {
    if (statement_ != nullptr) hisdb_finalize(statement_);
}

void StatementRows::insert(const StatementLine& line) {
    const bool regional = run_.layout == StatementLayout::regional;
    hisdb_stmt* st = statement_;
    auto text = [&](const char* name, const std::string& value) {
        check(db_, hisdb_bind_text(st, name, value.c_str()));
    };
    // Columns the 健康通 statement does not have stay NULL.
    auto regional_text = [&](const char* name, const std::string& value) {
        // On the non-regional layout the value from the line or run is ignored and NULL is bound
        // instead.
        check(db_, regional ? hisdb_bind_text(st, name, value.c_str()) : hisdb_bind_null(st, name));
    };
    text("DZLSH0", run_.DZLSH0);
    text("DZRQ00", run_.DZRQ00);
    text("YDWJM0", run_.YDWJM0);
    check(db_, hisdb_bind_text(st, "WJLX00", statement_method(run_.layout).data()));
    check(db_, hisdb_bind_text(st, "YHMC00", statement_method_name(run_.layout).data()));
    text("JFRQ00", line.JFRQ00);
    text("JFSJ00", line.JFSJ00);
    text("CARDNO", line.CARDNO);
    regional_text("BRXM00", line.BRXM00);
    text("CZYXM0", line.CZYXM0);
    regional_text("SHH000", line.SHH000);
    text("ZDH000", line.ZDH000);
    text("DDLSH0", line.DDLSH0);
    text("PTLSH0", line.PTLSH0);
    check(db_, hisdb_bind_double(st, "JYJE00", line.JYJE00));
    text("JYZL00", line.JYZL00);
    text("WJNR00", line.WJNR00);
    // JZLSH0 receives the run serial DZLSH0, the same value as the DZLSH0 column.
    text("JZLSH0", run_.DZLSH0);
    text("DQBH00", line.DQBH00);
    text("DZLX00", run_.DZLX00);
    text("DZLXMC", run_.DZLXMC);
    regional_text("MZZYBZ", run_.MZZYBZ);
    // XFTJ00 gets a fixed text on the regional layout rather than a value from the line.
    check(db_, regional ? hisdb_bind_text(st, "XFTJ00", "平台数据") : hisdb_bind_null(st, "XFTJ00"));
    regional_text("XFZL00", line.XFZL00);
    // Any result other than HISDB_DONE throws with the database text and leaves inserted_
    // unchanged, so inserted() counts only rows the database accepted.
    if (hisdb_step(st) != HISDB_DONE) fail(db_);
    ++inserted_;
}

void insert_statement_header(db::Query& AQuery, const StatementRun& run, double DZJYZS) {
    const bool regional = run.layout == StatementLayout::regional;
    // JYLSH0, CARDNO, CZJE00, ZDBH00 and CLJGDM are written as constants in the SQL, so only the
    // bound columns vary from run to run.
    AQuery.set_sql(
        "insert into SF_SSTDZ0 (DZLSH0,DZRQ00,DZLX00,DZLXMC,DZLB00,DZLBMC,JYLSH0,CARDNO,CZJE00,"
        "JYLX00,ZDBH00,CLJGDM,DZJYZS,DZMC00,MZZYBZ) values (:DZLSH0,:DZRQ00,:DZLX00,:DZLXMC,"
        ":DZLB00,:DZLBMC,'无','无',0,:JYLX00,'无','0',:DZJYZS,:DZMC00,:MZZYBZ)");
    AQuery.param("DZLSH0", run.DZLSH0);
    AQuery.param("DZRQ00", run.DZRQ00);
    AQuery.param("DZLX00", run.DZLX00);
    AQuery.param("DZLXMC", run.DZLXMC);
    AQuery.param("DZLB00", run.DZLB00);
    AQuery.param("DZLBMC", run.DZLBMC);
    AQuery.param("JYLX00", statement_method(run.layout));
    AQuery.param("DZJYZS", DZJYZS);
    AQuery.param("DZMC00", statement_platform_name(run.layout));
    if (regional) {
        AQuery.param("MZZYBZ", run.MZZYBZ);
    } else {
        AQuery.param_null("MZZYBZ");
    }
    AQuery.exec();
}

double count_statement_rows(db::Query& AQuery, std::string_view ADZLSH0) {
    AQuery.set_sql("select count(1)num from SF_SSTMX0 where DZLSH0=:lvDZLSH0");
    AQuery.param("lvDZLSH0", ADZLSH0);
    AQuery.open();
    // An empty result set gives 0; otherwise the count column is read as a float.
    const double count = AQuery.eof() ? 0 : AQuery.field("num").as_float();
    AQuery.close();
    return count;
}

}  // namespace paxtide
