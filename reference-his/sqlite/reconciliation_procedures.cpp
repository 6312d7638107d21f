// The reference HIS's matching of a prepaid platform's statement against the
// prepaid accounts' journal (BM_YJJLS0): SP_SF_TESSEL_DZ for the regional
// deposit platform (journal channel 'TS', payment method 28, one side of the
// hospital at a time), SP_SF_JKT_DZ for 健康通 ('JK', method 26, both sides).
//
// A statement of kind '02' (balance downloaded into the hospital) lists
// top-ups (journal JYLX00 'CZ'); kind '01' (balance returned to the
// platform) lists withdrawals ('TK'). The run's lines (SF_SSTMX0 of the
// serial) are matched in two passes, each giving a journal row to the first
// line (lowest ID0000) that asks for it: first by the platform's serial
// (PTLSH0 = WBDDH0, any day), then, for lines still unmatched, by the
// hospital's serial (DDLSH0 = JYLSH0). Each line gets DZZT00 '1' (amounts
// agree to the fen), '2' (they differ) or '3' (no journal row), with the
// journal row it matched. Every difference becomes a row of SF_SSTDZ0 under
// the serial: CLJGDM '1' on the platform only, '2' in the hospital only (a
// journal row of the statement's day no line matched), '3' amounts differ.
//
// Inputs PDZLSH0, PDZLX00, PDZRQ00 (yyyymmdd or yyyy-mm-dd), PZFFS00,
// PMZZYBZ (regional only); outputs PZXZT00 (1 reconciled, 0 refused) and
// PERRMSG (the counts, or why it refused). A run is matched once.
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/text_helpers.h"
#include "db/query.h"
#include "sqlite/procedure_support.h"
#include "sqlite/procedures.h"

namespace refhis::sqlite_ref {
namespace {

struct Platform {
    const char* channel;  // BM_YJJLS0.QDLX00
    double method;        // the platform's payment method
    bool by_side;         // the regional platform reconciles one side at a time
};

const Platform kTessel{"TS", 28, true};
const Platform kJkt{"JK", 26, false};

struct Refusal {
    std::string message;
};

struct JournalRow {
    std::string JYLSH0, WBDDH0, day, KH0000;
    double JYJE00 = 0;
    bool claimed = false;
};

struct Line {
    std::int64_t ID0000 = 0;
    std::string PTLSH0, DDLSH0, CARDNO, ZDH000;
    double JYJE00 = 0;
    const JournalRow* match = nullptr;
};

// 'yyyy-mm-dd' from 'yyyymmdd' or 'yyyy-mm-dd'; empty when neither.
std::string statement_day(const std::string& date) {
    auto digits = [&](std::size_t from, std::size_t n) {
        for (std::size_t i = from; i < from + n; ++i) {
            if (date[i] < '0' || date[i] > '9') return false;
        }
        return true;
    };
    if (date.size() == 8 && digits(0, 8)) {
        return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
    }
    if (date.size() == 10 && digits(0, 4) && date[4] == '-' && digits(5, 2) && date[7] == '-' &&
        digits(8, 2)) {
        return date;
    }
    return {};
}

std::int64_t fen(double amount) {
    return std::llround(std::fabs(amount) * 100);
}

double cents(double amount) {
    return std::round(amount * 100) / 100;
}

bool has_row(db::Query& q, const char* sql, const std::string& serial) {
    q.set_sql(sql);
    q.param("DZLSH0", serial);
    q.open();
    const bool found = !q.eof();
    q.close();
    return found;
}

// The header row of the run, whose values every difference row repeats.
void check_run(db::Query& q, const std::string& serial) {
    if (!has_row(q, "select DZLSH0 from SF_SSTDZ0 where DZLSH0=:DZLSH0 and CLJGDM='0'",
                 serial)) {
        throw Refusal{"对账流水号[" + serial + "]不存在"};
    }
    if (has_row(q,
                "select DZLSH0 from SF_SSTDZ0 where DZLSH0=:DZLSH0 and CLJGDM<>'0' union all "
                "select DZLSH0 from SF_SSTMX0 where DZLSH0=:DZLSH0 and DZZT00 is not null",
                serial)) {
        throw Refusal{"对账流水号[" + serial + "]已对账"};
    }
}

std::vector<JournalRow> journal(db::Query& q, const char* kind, const Platform& platform,
                                const std::string& account) {
    q.set_sql(std::string("select JYLSH0, WBDDH0, JYJE00, substr(JYSJ00,1,10) as DAY, KH0000 "
                          "from BM_YJJLS0 where JYLX00=:JYLX00 and QDLX00=:QDLX00") +
              (account.empty() ? "" : " and ZHLX00=:ZHLX00") + " order by JYLSH0");
    q.param("JYLX00", kind);
    q.param("QDLX00", platform.channel);
    if (!account.empty()) q.param("ZHLX00", account);
    q.open();
    std::vector<JournalRow> rows;
    rows.reserve(q.record_count());
    for (; !q.eof(); q.next()) {
        JournalRow& r = rows.emplace_back();
        r.JYLSH0 = q.field("JYLSH0").as_string();
        r.WBDDH0 = q.field("WBDDH0").as_string();
        r.JYJE00 = q.field("JYJE00").as_float();
        r.day = q.field("DAY").as_string();
        r.KH0000 = q.field("KH0000").as_string();
    }
    q.close();
    return rows;
}

std::vector<Line> lines_of(db::Query& q, const std::string& serial) {
    q.set_sql(
        "select ID0000, PTLSH0, DDLSH0, JYJE00, CARDNO, ZDH000 from SF_SSTMX0 "
        "where DZLSH0=:DZLSH0 order by ID0000");
    q.param("DZLSH0", serial);
    q.open();
    std::vector<Line> lines;
    lines.reserve(q.record_count());
    for (; !q.eof(); q.next()) {
        Line& l = lines.emplace_back();
        l.ID0000 = q.field("ID0000").as_integer();
        l.PTLSH0 = text::Trim(q.field("PTLSH0").as_string());
        l.DDLSH0 = text::Trim(q.field("DDLSH0").as_string());
        l.JYJE00 = q.field("JYJE00").as_float();
        l.CARDNO = q.field("CARDNO").as_string();
        l.ZDH000 = q.field("ZDH000").as_string();
    }
    q.close();
    return lines;
}

// One pass: each unmatched line whose key finds an unclaimed journal row
// takes it, lines in order.
void match_pass(std::vector<Line>& lines,
                const std::unordered_map<std::string, JournalRow*>& index,
                std::string Line::*key) {
    for (Line& line : lines) {
        if (line.match != nullptr || (line.*key).empty()) continue;
        const auto it = index.find(line.*key);
        if (it == index.end() || it->second->claimed) continue;
        it->second->claimed = true;
        line.match = it->second;
    }
}

class Statement {
  public:
    Statement(hisdb* db, const char* sql) : db_(db) {
        if (hisdb_prepare(db, sql, &st_) != HISDB_OK) throw db::Error(hisdb_errmsg(db));
    }
    ~Statement() { hisdb_finalize(st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void text(const char* name, const std::string& value) {
        check(hisdb_bind_text(st_, name, value.c_str()));
    }
    void number(const char* name, double value) { check(hisdb_bind_double(st_, name, value)); }
    void null(const char* name) { check(hisdb_bind_null(st_, name)); }
    void run() {
        if (hisdb_step(st_) != HISDB_DONE) throw db::Error(hisdb_errmsg(db_));
    }

  private:
    void check(int status) {
        if (status != HISDB_OK) throw db::Error(hisdb_errmsg(db_));
    }
    hisdb* db_;
    hisdb_stmt* st_ = nullptr;
};

// A difference row: the header's values with the transaction's own.
struct Difference {
    const char* code;
    const char* name;
    std::string serial, card, terminal, hospital_serial;
    bool platform_known, hospital_known;
    double platform_amount, hospital_amount;
};

void insert_difference(Statement& insert, const Difference& d) {
    insert.text("JYLSH0", d.serial);
    insert.text("CARDNO", d.card);
    insert.number("CZJE00", cents((d.platform_known ? d.platform_amount : 0) -
                                  (d.hospital_known ? d.hospital_amount : 0)));
    insert.text("ZDBH00", d.terminal.empty() ? std::string("无") : d.terminal);
    insert.text("CLJGDM", d.code);
    insert.text("CLJGMC", d.name);
    if (d.platform_known) {
        insert.number("PTJE00", d.platform_amount);
    } else {
        insert.null("PTJE00");
    }
    if (d.hospital_known) {
        insert.number("YYJE00", d.hospital_amount);
        insert.text("YYLSH0", d.hospital_serial);
    } else {
        insert.null("YYJE00");
        insert.null("YYLSH0");
    }
    insert.run();
}

int match(hisdb* db, hisdb_params* params, void* user) {
    const Platform& platform = *static_cast<const Platform*>(user);
    try {
        const std::string serial = text_in(params, "PDZLSH0");
        const std::string kind = text_in(params, "PDZLX00");
        const std::string date = text_in(params, "PDZRQ00");
        db::Query q(db);
        try {
            check_run(q, serial);
            const char* journal_kind = kind == "02" ? "CZ" : kind == "01" ? "TK" : nullptr;
            if (journal_kind == nullptr) throw Refusal{"对账类型[" + kind + "]无效"};
            const double method = hisdb_params_double(params, "PZFFS00");
            if (method != platform.method) {
                throw Refusal{"支付方式[" + number_text(method) + "]与对账平台不符"};
            }
            const std::string day = statement_day(date);
            if (day.empty()) throw Refusal{"对账日期[" + date + "]无效"};
            std::string account;
            if (platform.by_side) {
                const std::string side = text_in(params, "PMZZYBZ");
                if (side != "0" && side != "1") throw Refusal{"门诊住院标志[" + side + "]无效"};
                account = side == "0" ? "01" : "02";
            }

            std::vector<JournalRow> rows = journal(q, journal_kind, platform, account);
            std::unordered_map<std::string, JournalRow*> by_platform, by_trace;
            for (JournalRow& r : rows) {
                if (!r.WBDDH0.empty()) by_platform.emplace(r.WBDDH0, &r);
                by_trace.emplace(r.JYLSH0, &r);
            }
            std::vector<Line> lines = lines_of(q, serial);
            match_pass(lines, by_platform, &Line::PTLSH0);
            match_pass(lines, by_trace, &Line::DDLSH0);

            Statement mark(db,
                           "update SF_SSTMX0 set DZZT00=:DZZT00, YYLSH0=:YYLSH0, YYJE00=:YYJE00 "
                           "where ID0000=:ID0000");
            Statement difference(
                db,
                "insert into SF_SSTDZ0 (DZLSH0,DZRQ00,DZLX00,DZLXMC,DZLB00,DZLBMC,JYLSH0,CARDNO,"
                "CZJE00,JYLX00,ZDBH00,CLJGDM,DZJYZS,DZMC00,MZZYBZ,CLJGMC,PTJE00,YYJE00,YYLSH0) "
                "select DZLSH0,DZRQ00,DZLX00,DZLXMC,DZLB00,DZLBMC,:JYLSH0,:CARDNO,:CZJE00,JYLX00,"
                ":ZDBH00,:CLJGDM,DZJYZS,DZMC00,MZZYBZ,:CLJGMC,:PTJE00,:YYJE00,:YYLSH0 "
                "from SF_SSTDZ0 where DZLSH0=:DZLSH0 and CLJGDM='0'");
            difference.text("DZLSH0", serial);
            std::size_t agree = 0, differ = 0, platform_only = 0, hospital_only = 0;
            for (const Line& line : lines) {
                const char* state = "3";
                if (line.match != nullptr) {
                    state = fen(line.JYJE00) == fen(line.match->JYJE00) ? "1" : "2";
                    mark.text("YYLSH0", line.match->JYLSH0);
                    mark.number("YYJE00", line.match->JYJE00);
                } else {
                    mark.null("YYLSH0");
                    mark.null("YYJE00");
                }
                mark.text("DZZT00", state);
                mark.number("ID0000", static_cast<double>(line.ID0000));
                mark.run();
                const std::string key = line.PTLSH0.empty() ? line.DDLSH0 : line.PTLSH0;
                if (state[0] == '1') {
                    ++agree;
                } else if (state[0] == '2') {
                    ++differ;
                    insert_difference(difference,
                                      {"3", "金额不符", key, line.CARDNO, line.ZDH000,
                                       line.match->JYLSH0, true, true, line.JYJE00,
                                       line.match->JYJE00});
                } else {
                    ++platform_only;
                    insert_difference(difference, {"1", "平台有医院无", key, line.CARDNO,
                                                   line.ZDH000, "", true, false, line.JYJE00, 0});
                }
            }
            for (const JournalRow& r : rows) {
                if (r.claimed || r.day != day) continue;
                ++hospital_only;
                insert_difference(difference, {"2", "医院有平台无", r.WBDDH0, r.KH0000, "",
                                               r.JYLSH0, false, true, 0, r.JYJE00});
            }

            const std::string message =
                "对账完成:平台明细" + std::to_string(lines.size()) + "笔,相符" +
                std::to_string(agree) + "笔,金额不符" + std::to_string(differ) +
                "笔,平台有医院无" + std::to_string(platform_only) + "笔,医院有平台无" +
                std::to_string(hospital_only) + "笔";
            hisdb_params_set_double(params, "PZXZT00", HISDB_OUT, 1);
            hisdb_params_set_text(params, "PERRMSG", HISDB_OUT, message.c_str());
        } catch (const Refusal& refusal) {
            hisdb_params_set_double(params, "PZXZT00", HISDB_OUT, 0);
            hisdb_params_set_text(params, "PERRMSG", HISDB_OUT, refusal.message.c_str());
        }
        return HISDB_OK;
    } catch (const std::exception& e) {
        hisdb_params_fail(params, e.what());
        return HISDB_ERROR;
    }
}

void check_status(hisdb* db, int status) {
    if (status != HISDB_OK) throw db::Error(hisdb_errmsg(db));
}

}  // namespace

void register_reconciliation_procedures(hisdb* db) {
    check_status(db, hisdb_register_procedure(db, "SP_SF_TESSEL_DZ", match,
                                              const_cast<Platform*>(&kTessel)));
    check_status(db, hisdb_register_procedure(db, "SP_SF_JKT_DZ", match,
                                              const_cast<Platform*>(&kJkt)));
}

}  // namespace refhis::sqlite_ref
