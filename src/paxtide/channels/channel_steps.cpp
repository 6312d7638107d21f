/*
 * These are the steps the channels share around a vendor exchange: deciding whether the exchange
 * is only simulated, writing amounts as text, fetching the host object, taking refund holds before
 * the vendor hears of a refund, marking orders whose outcome is unknown, and logging or writing
 * back an order's fields. Most steps read and write the global transaction context TJyxx. They
 * assume the context was filled for the running call before they run. The hold steps must run
 * before any request is sent, since their false answer means the vendor must not be reached.
 */
#include "paxtide/channels/channel_steps.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/forms/host_thread.h"
#include "paxtide/hospital/payment_log.h"
#include "paxtide/hospital/refund_hold.h"

namespace paxtide::channels {


// Doubles are compared exactly. Method 24 against {24, 25} gives "N" and 26 gives "Y". An empty
// list makes every method "Y".
std::string simulated_success_flag(double method, std::initializer_list<double> real_methods) {
    for (const double m : real_methods) {
        if (method == m) return "N";
    }
    return "Y";
}

std::string amount_text(double amount) {
    // The amount is written with two decimals and a sign when negative, so -5 gives "-5.00".
    // Callers that want no sign pass std::fabs themselves, as the refund hold does.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", amount);
    return buffer;
}

TFrmPayMain& host_object() {
    // Throwing here, rather than dereferencing null, turns a call made before FrmPayMain was set
    // into an error the caller can catch.
    if (FrmPayMain == nullptr) throw std::runtime_error("支付接口调用未初始化(FrmPayMain)");
    return *FrmPayMain;
}

bool hold_outpatient_refund(db::Query& work, std::string_view channel, std::string_view serial,
                            text::Counted& PReCode, text::Counted& PERRMSG) {
    log_step(".开始.退款冻结----------------------");
    log_line("冻结->订单流水号:[" + text::Trim(serial) + "] 金额:[" +
             amount_text(std::fabs(TJyxx.JFJE00)) + "]");
    const double held = SF_SF_PAY_TKDJJE_DJ(work, channel, serial, TJyxx.ERRMSG, TJyxx.JFJE00,
                                            TJyxx.JFBZ00, TJyxx.ZFMXBH, TJyxx.ZFFS00,
                                            TJyxx.BRID00, TJyxx.MZZYBZ);
    log_step(".结束.退款冻结----------------------");
    // Only an amount really held is one the cashier must be told about when
    // the refund fails.
    TJyxx.ZHDJZT = held == 1 ? "Y" : "N";
    // Any nonzero hold result lets the refund go on to the vendor. Only 0 stops it, with PReCode
    // "0" and a message telling the cashier the refund was not sent.
    if (held != 0) return true;
    PReCode = "0";
    PERRMSG = "退款金额冻结失败,退款未发送到支付平台,请稍后重试";
    log_line(PERRMSG.str());
    return false;
}

bool hold_inpatient_refund(db::Query& work, db::Query& general, std::string_view channel,
                           std::string_view serial, std::string_view message_prefix,
                           text::Counted& PReCode, text::Counted& PERRMSG) {
    // The hold's result is stored in the context before it is examined, so later steps can read
    // YNTKMS_Result whichever branch is taken.
    TJyxx.YNTKMS_Result =
        SF_SF_PAY_TKDJJE_DJ(work, channel, serial, TJyxx.ERRMSG, TJyxx.JFJE00, TJyxx.JFBZ00,
                            TJyxx.ZFMXBH, TJyxx.ZFFS00, TJyxx.BRID00, TJyxx.MZZYBZ);
    log_line(std::string(message_prefix) + text::FloatTostr_bd(TJyxx.YNTKMS_Result) +
             " 错误信息:" + TJyxx.ERRMSG.str());
    if (TJyxx.YNTKMS_Result == 0) {
        // Rollback is issued through the general query before the failure is reported. PReCode is
        // emptied rather than given a code, and the cashier sees the hold's own message.
        host_execute_sql(general, "Rollback");
        PReCode.clear();
        PERRMSG = TJyxx.ERRMSG.str();
        TJyxx.JKZXZTBZ = "N";
        return false;
    }
    // The hold is the host's transaction: committed only when the host asked
    // the library to commit.
    if (TJyxx.YNTKMS_Result == 1 && TJyxx.COMMIT == "Y") host_execute_sql(general, "COMMIT");
    return true;
}

// Wrapping both the list and the method in commas makes the match exact per whole number. List
// "2,24" becomes ",2,24,", and method 24 searches for ",24,", found at index 2, so position is 3.
// Method 4 never matches inside ",24,". Only the ends of the list are trimmed, so "2, 24" does not
// list 24.
std::string listed_simulation(std::size_t* position) {
    // The position is reset first, so every early return leaves it at 0.
    if (position != nullptr) *position = 0;
    const std::string list = text::Trim(is_outpatient() ? TJyxx.MZMLZFFS : TJyxx.ZYMLZFFS);
    if (list.empty() || list == "0") return {};
    const std::string method = "," + text::FloatTostr_bd(TJyxx.ZFFS00) + ",";
    const std::size_t at = ("," + list + ",").find(method);
    if (at == std::string::npos) return "N";
    if (position != nullptr) *position = at + 1;
    return "Y";
}

// The method rule gives the starting flag, and method 8 also enters the detail lookup even though
// that rule marks it "Y". For example, an outpatient payment by method 8 whose BM_ZFFSMX row has
// MZCZQY "1" ends "N". If no row is found, method 8 stays "Y" while 24 and 25 stay "N".
std::string Get_SFMNJH(db::Query& general) {
    const double method = TJyxx.ZFFS00;
    const bool barcode = method == 24 || method == 25;
    std::string flag = simulated_success_flag(method, {24, 25});
    if (flag == "N" || method == 8) {
        std::string detail = text::Trim(TJyxx.ZFMXBH);
        // A refund names no detail of its own: it is the refunded payment's.
        if (detail.empty() && is_refund()) {
            general.set_sql(std::string("select b.ZFMXBH from BM_ZFRZ00 a, ") +
                            (is_inpatient() ? "ZY_BRJFB0" : "SF_BRJFB0") +
                            " b where a.BRID00=b.BRID00 and a.DJH000=b.DJH000 and "
                            "a.BRID00=:BRID00 and a.MZZYBZ=:MZZYBZ and a.DDLSH0=:TKDDH0");
            general.param("BRID00", TJyxx.BRID00);
            general.param("MZZYBZ", TJyxx.MZZYBZ);
            general.param("TKDDH0", text::Trim(TJyxx.TKDDH0.str()));
            general.open();
            if (!general.eof()) detail = text::Trim(general.field("ZFMXBH").as_string());
            general.close();
        }
        // Without a matching detail row, the default follows the method kind: barcode methods
        // reach the platform and method 8 is simulated.
        flag = barcode ? "N" : "Y";
        if (!detail.empty()) {
            general.set_sql("select * from BM_ZFFSMX where ZFFSBH=:ZFFSBH and ZFMXBH=:ZFMXBH");
            general.param("ZFFSBH", method);
            general.param("ZFMXBH", detail);
            general.open();
            if (!general.eof()) {
                // The switch column depends on side and direction: an outpatient refund reads
                // MZYLTK and an inpatient payment reads ZYCZQY. Only a trimmed "1" makes the
                // exchange real.
                const char* column = is_outpatient() ? (is_refund() ? "MZYLTK" : "MZCZQY")
                                                     : (is_refund() ? "ZYYLTK" : "ZYCZQY");
                // A detail whose switch is on talks to the platform; a
                // database without the switch columns has it off.
                const bool on = general.has_field(column) &&
                                text::Trim(general.field(column).as_string()) == "1";
                flag = on ? "N" : "Y";
            }
            general.close();
        }
    }
    // This check comes last, so the virtual switch overrides every database answer above.
    if (TJyxx.PAY_Virtual_Open == "Y") flag = "Y";
    return flag;
}

void leave_unresolved(db::Query& log, std::string_view serial, std::string_view platform,
                      text::Counted& PERRMSG) {
    // The platform's words are captured before PERRMSG is replaced at the end. If the log update
    // throws, PERRMSG still holds the platform's message unchanged.
    const std::string said = text::Trim(PERRMSG.str());
    const std::string notice = "交易结果未知:" + std::string(platform) + "未确认订单[" +
                               std::string(serial) +
                               "]的结果,订单已标记为结果未知,请与平台核对后再处理,切勿重复收费或退款!";
    Update_ZFRZ00_Unresolved(log, serial, notice);
    log_line(notice + (said.empty() ? "" : " 平台信息:" + said));
    PERRMSG = notice + (said.empty() ? "" : " 平台信息:" + said);
}

void log_order_request(std::string_view serial, bool with_detail) {
    // Counted fields are read through str() and trimmed. The payment detail appears only when
    // with_detail is true, and the amount keeps its sign.
    log_line("HIS内部请求参数=" + TJyxx.InPara);
    log_line("订单流水号:[" + std::string(serial) + "]" + " 付款条码:[" +
             text::Trim(TJyxx.FKTM00.str()) + "]" + " 退款订单号:[" +
             text::Trim(TJyxx.TKDDH0.str()) + "]" + " 接口名称:[" + text::Trim(TJyxx.JKLXMC) + "]" +
             " 支付方式:[" + text::Trim(TJyxx.ZFFSMC) + "]" +
             (with_detail ? " 支付明细:[" + text::Trim(TJyxx.ZFMXBH) + "]" : std::string()) +
             " 操作员:[" + text::Trim(TJyxx.CZYXM0.str()) + "]" + " 病人ID:[" +
             text::FloatTostr_bd(TJyxx.BRID00) + "]" + " 住院号:[" +
             text::Trim(TJyxx.ZYHGHH.str()) + "]" + " 病人姓名:[" + text::Trim(TBrxx.BRXM00) + "]" +
             " 交易金额:[" + amount_text(TJyxx.JFJE00) + "]");
}

void write_back_returned(const std::vector<FieldRow>& order, db::Query& fields,
                         std::string_view serial,
                         const std::function<std::string(const std::string& key)>& returned) {
    // Updates and log lines follow the rows' given order, which is MXID00 order when the rows come
    // from order_rows. Empty values are skipped, so a reply missing a field leaves the stored
    // value untouched.
    for (const FieldRow& row : order) {
        if (!is_returned(row)) continue;
        const std::string value = returned(row.ZDBM00);
        if (value.empty()) continue;
        Update_ZFRZMX_JKFHZ0(fields, serial, row.ZDBM00, value);
        log_line("<<更新BM_ZFFSMX>>[" + row.ZDSM00 + "]:" + row.ZDBM00 + "=" + value);
    }
}

}  // namespace paxtide::channels
