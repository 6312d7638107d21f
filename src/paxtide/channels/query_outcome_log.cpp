/*
 * Writes a query's or cancellation's outcome into the payment log row in BM_ZFRZ00 that matches
 * DDLSH0. write_query_outcome picks its columns by AUPLX00 and builds the UPDATE's SET list from
 * them, binding each value as :lv followed by the column name. write_query_columns writes a fixed
 * set of columns from values the caller has already named. Every text is trimmed, then cut with
 * gbk_cut to its column's limit. Neither function commits.
 */
#include "paxtide/channels/query_outcome_log.h"

#include <vector>

#include "common/gbk.h"
#include "common/text_helpers.h"

namespace paxtide::channels {

bool write_query_outcome(db::Query& AQuery, const OutcomeNames& names, std::string_view ADDLSH0,
                         std::string_view ARespCode, std::string_view AUPLX00,
                         std::string_view ABZ0000, std::string_view AOutXml,
                         std::string_view ATradeState, std::string_view ATradeResult,
                         std::string_view ARespMessage) {
    struct Column {
        std::string name;
        std::string value;
    };
    // Trims before cutting, so surrounding blanks never use up the limit.
    auto cut = [](std::string_view v, std::size_t n) { return text::gbk_cut(text::Trim(v), n); };
    const std::string code(ARespCode);
    const std::string result(ATradeResult);
    std::vector<Column> columns;
    // remark adds BZ0000, channel_state adds the QDZTBM/QDZTMC pair, and replied_code goes into
    // JKXYBM.
    auto query_columns = [&](bool remark, bool channel_state, std::string replied_code) {
        columns.push_back({"JXCXCS", cut(AOutXml, 1000)});
        if (remark) columns.push_back({"BZ0000", cut(ABZ0000, 200)});
        columns.push_back({"JYCXBM", cut(code, 20)});
        columns.push_back({"JYCXMC", cut(names.query_code(code), 50)});
        columns.push_back({"ZFZTBM", cut(result, 20)});
        columns.push_back({"ZFZTMC", cut(names.trade_result(result), 50)});
        if (channel_state) {
            columns.push_back({"QDZTBM", cut(ATradeState, 20)});
            columns.push_back({"QDZTMC", cut(names.trade_state(ATradeState), 50)});
        }
        columns.push_back({"JKXYBM", cut(replied_code, 20)});
        columns.push_back({"JKXYXX", cut(ARespMessage, 50)});
    };
    // The log keeps the platform's answer in JKXYBM: a paid order reads as
    // the platform's own success code.
    const std::string paid_code = text::Trim(result) == "1" ? std::string(names.paid_code) : result;
    // "2" writes every query column; "4" leaves out the channel state; "5" leaves out the remark
    // and records ARespCode as the reply.
    if (AUPLX00 == "2") {
        query_columns(true, true, paid_code);
    } else if (AUPLX00 == "4") {
        query_columns(true, false, paid_code);
    } else if (AUPLX00 == "5") {
        query_columns(false, true, code);
    } else if (AUPLX00 == "3" || AUPLX00 == "6" || AUPLX00 == "7") {
        // The cancellation's code and name live in its reply (DDCXCS): the
        // log header has no columns of their own for them.
        columns.push_back({"DDCXCS", cut(AOutXml, 1000)});
        if (AUPLX00 == "3") columns.push_back({"BZ0000", cut(ABZ0000, 200)});
        columns.push_back({"ZXZTBZ", "4"});
        // Of the cancellations, only "3" keeps the remark and only "6" records the platform's
        // reply; all three set ZXZTBZ to "4".
        if (AUPLX00 == "6") {
            columns.push_back({"JKXYBM", cut(code, 20)});
            columns.push_back({"JKXYXX", cut(ARespMessage, 50)});
        }
    } else {
        columns.push_back({"BZ0000", cut(ABZ0000, 200)});
    }
    // Column names come only from the literals above, and values are passed only as parameters.
    // For example, AUPLX00 "4" gives "update BM_ZFRZ00 set JXCXCS=:lvJXCXCS,BZ0000=:lvBZ0000,...
    // where DDLSH0=:lvDDLSH0".
    std::string sql = "update BM_ZFRZ00 set ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) sql += ",";
        sql += columns[i].name + "=:lv" + columns[i].name;
    }
    sql += " where DDLSH0=:lvDDLSH0";
    AQuery.set_sql(sql);
    for (const Column& c : columns) AQuery.param("lv" + c.name, c.value);
    AQuery.param("lvDDLSH0", text::Trim(ADDLSH0));
    AQuery.exec();
    // Returns true once exec returns; exec's own failures are not caught here.
    return true;
}

bool write_query_columns(db::Query& AQuery, std::string_view ADDLSH0, std::string_view AUPLX00,
                         const QueryColumns& c) {
    auto cut = [](std::string_view v, std::size_t n) { return text::gbk_cut(text::Trim(v), n); };
    // Only AUPLX00 "2" also writes the remark and the JKXYBM/JKXYXX verdict pair.
    const bool verdict = AUPLX00 == "2";
    AQuery.set_sql(verdict ? "update BM_ZFRZ00 set JXCXCS=:lvJXCXCS,BZ0000=:lvBZ0000, "
                             "JYCXBM=:LvJYCXBM,JYCXMC=:lvJYCXMC, "
                             "ZFZTBM=:LvZFZTBM,ZFZTMC=:lvZFZTMC, "
                             "QDZTBM=:LvQDZTBM,QDZTMC=:lvQDZTMC, "
                             "JKXYBM=:lvJKXYBM,JKXYXX=:lvJKXYXX "
                             "where DDLSH0=:lvDDLSH0"
                           : "update BM_ZFRZ00 set JXCXCS=:lvJXCXCS, "
                             "JYCXBM=:LvJYCXBM,JYCXMC=:lvJYCXMC, "
                             "ZFZTBM=:LvZFZTBM,ZFZTMC=:lvZFZTMC, "
                             "QDZTBM=:LvQDZTBM,QDZTMC=:lvQDZTMC "
                             "where DDLSH0=:lvDDLSH0");
    // Parameter names keep the same Lv/lv spelling as the SQL text above, so each one matches its
    // placeholder.
    AQuery.param("lvJXCXCS", cut(c.reply, 1000));
    if (verdict) AQuery.param("lvBZ0000", cut(c.remark, 200));
    AQuery.param("LvJYCXBM", cut(c.code, 20));
    AQuery.param("lvJYCXMC", cut(c.code_name, 50));
    AQuery.param("LvZFZTBM", cut(c.result, 20));
    AQuery.param("lvZFZTMC", cut(c.result_name, 50));
    // The channel-state columns are always cleared to empty here.
    AQuery.param("LvQDZTBM", "");
    AQuery.param("lvQDZTMC", "");
    if (verdict) {
        // The verdict is cut to 50 for the code and 300 for the message.
        AQuery.param("lvJKXYBM", cut(c.verdict_code, 50));
        AQuery.param("lvJKXYXX", cut(c.verdict_message, 300));
    }
    AQuery.param("lvDDLSH0", text::Trim(ADDLSH0));
    AQuery.exec();
    return true;
}

}  // namespace paxtide::channels
