/*
 * Holds the steps the wristband vendor calls share, in the order a call uses them. start_call
 * clears the outputs, points TJyxx.UrlStr at serveraddr and loads the order's rows. sent_rows
 * picks the rows to send and records them in TJyxx.InXmlStr. judge turns the vendor reader's
 * result into a code and message, and finish_call publishes them before record writes the log
 * header and the returned rows.
 */
#include "paxtide/channels/wristband/wristband_steps.h"

#include "common/text_helpers.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/hospital/payment_log.h"

namespace paxtide::channels::wristband {
namespace {

constexpr std::string_view kDashes = "----------------------";

void log(std::string_view line) {
    WriteNonTaxLog(line, TJyxx.Log_Title);
}

}  // namespace

void log_step(std::string_view vendor, std::string_view label) {
    log(std::string(kDashes) + std::string(vendor) + ".腕带付床头卡" + std::string(label) +
        std::string(kDashes));
}

void log_plain(std::string_view line) {
    WriteNonTaxLog(line, TJyxx.Log_Title, "N");
}

std::vector<const FieldRow*> sent_rows(const std::vector<FieldRow>& order) {
    std::vector<const FieldRow*> sent;
    std::string recorded;
    for (const FieldRow& row : order) {
        // Only send types "0" and "2" go out; the returned pointers point into order, so they stay
        // valid only while the caller keeps that vector.
        if (row.FSLX00 != "0" && row.FSLX00 != "2") continue;
        sent.push_back(&row);
        // Separators go only between entries, so rows with XML000 "a" and "b" give "a&b".
        if (!recorded.empty()) recorded += "&";
        recorded += row.XML000;
        log("[" + row.ZDSM00 + "]:" + row.ZDBM00 + "=" + row.VALUE0);
    }
    TJyxx.InXmlStr = recorded;
    return sent;
}

std::vector<FieldRow> start_call(std::string_view vendor, db::Query& rows, std::string_view serial,
                                 text::Counted& respCode, text::Counted& RespMessag,
                                 std::string& PMsgMx0) {
    respCode.clear();
    RespMessag.clear();
    PMsgMx0.clear();
    // Vendors send to TJyxx.UrlStr, so it is reset from serveraddr at the start of every call.
    TJyxx.UrlStr = TJyxx.serveraddr;
    log_step(vendor, ".开始.整理报文数据");
    log_plain("[请求服务地址]:" + TJyxx.UrlStr);
    return order_rows(rows, serial);
}

ReplyCode judge(std::string_view reply, ReplyCode parsed, std::string_view name) {
    // The checks run in this order: a whitespace-only reply reports empty even though the reader
    // also marked it unread.
    if (text::Trim(reply).empty()) return {false, "9999", std::string(name) + "返回报文为空!"};
    if (!parsed.read) return {false, "9999", std::string(name) + "解析返回xml异常!"};
    // A reply that was read but has no message takes the whole reply text as its message; an empty
    // code is passed through unchanged.
    if (parsed.message.empty()) parsed.message = std::string(reply);
    return parsed;
}

void finish_call(std::string_view name, db::Query& log_query, std::string_view serial,
                 const std::vector<FieldRow>& order, const ReplyCode& r, std::string_view reply,
                 text::Counted& respCode, text::Counted& RespMessag, std::string& PMsgMx0,
                 const std::function<std::string(const FieldRow&)>& value) {
    // The context and the caller's outputs get the same code and message, and both are set before
    // anything is recorded.
    TJyxx.respCode = r.code;
    TJyxx.RespMessage = r.message;
    respCode = r.code;
    RespMessag = r.message;
    PMsgMx0 = std::string(reply);
    log(std::string(name) + "接口返回值:RespCode:[" + r.code + "] RespMessage:[" + r.message + "]");
    record(log_query, serial, order, r.code, r.message, reply, value);
}

void record(db::Query& log_query, std::string_view serial, const std::vector<FieldRow>& order,
            std::string_view code, std::string_view message, std::string_view reply,
            const std::function<std::string(const FieldRow&)>& value) {
    // The header is written before the rows, with the code and message as given, so a failed
    // call's "9999" is recorded as well.
    Update_YN_ZFRZ00(log_query, serial, code, message, "", reply, "", "1");
    for (const FieldRow& row : order) {
        if (!is_returned(row)) continue;
        const std::string returned = value(row);
        log("[" + row.ZDSM00 + "]:" + row.ZDBM00 + "=" + returned);
        Update_ZFRZMX_JKFHZ0(log_query, serial, row.ZDBM00, returned);
    }
}

}  // namespace paxtide::channels::wristband
