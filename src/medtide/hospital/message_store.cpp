/*
 * Reads counts from the interface-message tables and writes values into them, picking the SF_ or
 * ZY_ table from the side argument and binding every value as a parameter. The writers cut text to
 * a GBK byte width before binding. When asked, they then commit through the same query with
 * commit_if. Only Update_YBJK00_JKFHXX catches a database error.
 */
#include "medtide/hospital/message_store.h"

#include <string>

#include "common/gbk.h"
#include "common/text_helpers.h"
#include "ui/prompts.h"

namespace medtide {
namespace {

// Widths in GBK bytes: item values sent and returned 250, file-exchange returns 300, the order's
// return message 200, and whole messages 2000.
constexpr std::size_t kSentWidth = 250;
constexpr std::size_t kReturnedWidth = 250;
constexpr std::size_t kFileReturnedWidth = 300;
constexpr std::size_t kMessageWidth = 200;
constexpr std::size_t kWholeMessageWidth = 2000;

bool outpatient(std::string_view side) {
    return side == "0";
}

// The COMMIT reuses the caller's query and replaces the statement it held; with commit false the
// query keeps the update statement.
void commit_if(db::Query& q, bool commit) {
    if (!commit) return;
    q.close();
    q.set_sql("COMMIT");
    q.exec();
}

}  // namespace

int64_t Get_YBFS_Count(db::Query& AQuery, std::string_view AKind, std::string_view ADDLSH0,
                       std::string_view AJDBM00) {
    AQuery.close();
    // Kind "0" counts only FSLX00 '1' and kind "1" counts '2' and '3'. For any other kind the node
    // is ignored and no lvJDBM00 is bound, because that statement has no such marker.
    if (AKind == "0" || AKind == "1") {
        AQuery.set_sql(
            std::string("select count(1) as SL0000 from ZY_YBFSZX where DDLSH0=:lvDDLSH0 and "
                        "nvl(JDBM00,'Body')=:lvJDBM00 and FSLX00 in ") +
            (AKind == "0" ? "('1')" : "('2','3')"));
        AQuery.param("lvJDBM00", AJDBM00);
    } else {
        AQuery.set_sql("select count(1) as SL0000 from ZY_YBFSMX where DDLSH0=:lvDDLSH0");
    }
    AQuery.param("lvDDLSH0", ADDLSH0);
    AQuery.open();
    // No row counts as zero.
    const int64_t count = AQuery.eof() ? 0 : AQuery.field("SL0000").as_integer();
    AQuery.close();
    return count;
}

void Update_YBFSZX_JKFSZ0(db::Query& AQuery, std::string_view AMZZYBZ, std::string_view ACOMMIT,
                          std::string_view AJKFSZ0, std::string_view AJKFSBM,
                          std::string_view ADDLSH0) {
    // The cut comes before escaping, so the stored element can exceed 250 bytes: a value "A&B"
    // grows to "A&amp;B" inside it.
    const std::string value = text::gbk_cut(AJKFSZ0, kSentWidth);
    const std::string code(AJKFSBM);
    AQuery.close();
    AQuery.set_sql(std::string("update ") + (outpatient(AMZZYBZ) ? "SF_YBFSZX" : "ZY_YBFSZX") +
                   " set JKFSZ0=:lvJKFSZ0,XML000=:lvXML000 where DDLSH0=:LvDDLSH0  and "
                   "JKFSBM=:lvJKFSBM ");
    AQuery.param("lvJKFSZ0", value);
    // The element is read back as XML when a request is built from it: a
    // value such as "A&B<C>" must stay one value.
    AQuery.param("lvXML000", "<" + code + ">" + text::xml_escape(value) + "</" + code + ">");
    AQuery.param("LvDDLSH0", ADDLSH0);
    AQuery.param("lvJKFSBM", AJKFSBM);
    AQuery.exec();
    commit_if(AQuery, ACOMMIT == "Y");
}

void Update_YBFSZX_JKFHZ0(db::Query& AQuery, std::string_view AMZZYBZ, std::string_view ACOMMIT,
                          std::string_view AJKFHZ0, std::string_view AJKFSBM,
                          std::string_view ADDLSH0) {
    AQuery.close();
    AQuery.set_sql(std::string("update ") + (outpatient(AMZZYBZ) ? "SF_YBFSZX" : "ZY_YBFSZX") +
                   " set JKFHZ0=:lvJKFHZ0 where DDLSH0=:LvDDLSH0  and JKFSBM=:lvJKFSBM ");
    // Not trimmed, unlike the file-exchange writer below.
    AQuery.param("lvJKFHZ0", text::gbk_cut(AJKFHZ0, kReturnedWidth));
    AQuery.param("LvDDLSH0", ADDLSH0);
    AQuery.param("lvJKFSBM", AJKFSBM);
    AQuery.exec();
    commit_if(AQuery, ACOMMIT == "Y");
}

void Update_ZY_YBFSZX_JKFHZ0(db::Query& AQuery, std::string_view ADDLSH0, std::string_view AJKFSBM,
                             std::string_view AJKFHZ0) {
    AQuery.close();
    AQuery.set_sql(
        "update ZY_YBFSZX set JKFHZ0=:lvJKFHZ0 where DDLSH0=:LvDDLSH0  and JKFSBM=:lvJKFSBM ");
    // Always the inpatient table and never a commit, so the caller's own transaction decides when
    // this value is kept.
    AQuery.param("lvJKFHZ0", text::gbk_cut(text::Trim(AJKFHZ0), kFileReturnedWidth));
    AQuery.param("LvDDLSH0", ADDLSH0);
    AQuery.param("lvJKFSBM", AJKFSBM);
    AQuery.exec();
}

void Update_YBJK00_JKFHXX(db::Query& AQuery, std::string_view AMZZYBZ, std::string_view ACOMMIT,
                          std::string_view AJKFHXX, std::string_view AJKFHBM,
                          std::string_view ADDLSH0) {
    try {
        AQuery.close();
        AQuery.set_sql(std::string("update ") + (outpatient(AMZZYBZ) ? "SF_YBJK00" : "ZY_YBJK00") +
                       " set JKFHBM=:lvJKFHBM,JKFHXX=:LVJKFHXX where DDLSH0=:LvDDLSH0");
        AQuery.param("lvJKFHBM", AJKFHBM);
        AQuery.param("LVJKFHXX", text::gbk_cut(text::Trim(AJKFHXX), kMessageWidth));
        AQuery.param("LvDDLSH0", ADDLSH0);
        AQuery.exec();
        commit_if(AQuery, ACOMMIT == "Y");
    } catch (const db::Error& e) {
        // The error is shown and swallowed: nothing is committed, and the caller goes on as if the
        // write had happened.
        AQuery.close();
        ui::message_box(std::string("更新日志表异常:原因") + e.what(), "错误提示", ui::Icon::error);
    }
}

void Update_YBJK00_JKCS(db::Query& AQuery, std::string_view AMZZYBZ, std::string_view ACOMMIT,
                        std::string_view ALX0000, std::string_view AMessage,
                        std::string_view ADDLSH0) {
    // ALX0000 "0" writes JKQQCS; any other value writes JKFHCS.
    const char* column = ALX0000 == "0" ? "JKQQCS" : "JKFHCS";
    AQuery.close();
    AQuery.set_sql(std::string("update ") + (outpatient(AMZZYBZ) ? "SF_YBJK00" : "ZY_YBJK00") +
                   " set " + column + "=:lvJKCS where DDLSH0=:LvDDLSH0");
    AQuery.param("lvJKCS", text::gbk_cut(AMessage, kWholeMessageWidth));
    AQuery.param("LvDDLSH0", ADDLSH0);
    AQuery.exec();
    commit_if(AQuery, ACOMMIT == "Y");
}

}  // namespace medtide
