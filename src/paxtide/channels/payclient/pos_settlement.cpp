/*
 * Runs the POS settlement-slip exchange. It reads the interface type's row in BM_ZFPTCS-like table
 * BM_TYCJBM to get the transType and the client, builds a fixed request with the operator's
 * details, and logs it. It then calls the platform client or takes a canned reply, and turns
 * respCode into successful or failure.
 */
#include "paxtide/channels/payclient/pos_settlement.h"

#include <string>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/channels/payclient/payclient_library.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/system_parameters.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/forms/simulation_replies.h"

namespace paxtide {
namespace {

// An EXEDLL of exactly "virtual" skips the library and uses the canned settlement-slip reply.
constexpr std::string_view kVirtualClient = "virtual";

std::string quoted(std::string_view name, std::string_view value) {
    return "\"" + std::string(name) + "\":\"" + std::string(value) + "\"";
}

void log(const std::string& line, std::string_view stamped = "Y") {
    WriteNonTaxLog(line, TJyxx.Log_Title, stamped);
}

}  // namespace

int Exe_YH_PosJSD(db::Query& AQuery, db::Query* /*AQrycomm*/, db::Query& /*AQryUpdate*/,
                  double AJKLXBH, std::string_view AInPara, text::Counted& FReCode,
                  text::Counted& FErrmsg) {
    // The cashier needs this slip on record whatever the log switch says.
    TJyxx.Log_Title = std::string(kDefaultLogTitle);
    TJyxx.Log_Open = "Y";
    FReCode.clear();
    FErrmsg.clear();

    AQuery.set_sql("Select *  from  BM_TYCJBM where CJBM00=:lvCJBM00");
    AQuery.param("lvCJBM00", text::FloatTostr_bd(AJKLXBH));
    AQuery.open();
    // When no BM_TYCJBM row exists, transType defaults to "hop.pos.settle" and the client stays
    // empty, which takes the real library call.
    std::string transType = "hop.pos.settle";
    std::string client;
    if (!AQuery.eof()) {
        transType = text::Trim(AQuery.field("FUNCMC").as_string());
        client = text::Trim(AQuery.field("EXEDLL").as_string());
    }
    AQuery.close();

    const std::string request = "{" + quoted("transType", transType) + ",\"param\":{" +
                                quoted("operatorId", text::FloatTostr_bd(TJyxx.CZY000)) + "," +
                                quoted("operatorName", TJyxx.CZYXM0.str()) + "," +
                                quoted("PosNo", "1") + "}}";

    log("▼" + std::string(20, '-') + "易惠Pos结算单.begin" + std::string(22, '-'));
    log(std::string(AInPara));
    log(request, "N");
    log("--------------------开始调用payclient.dll----------------------");

    std::string reply;
    if (client == kVirtualClient) {
        reply = forms::YHPAY_POS_JSD;
    } else {
        // The result code is ignored: only the reply's respCode decides, and FReCode and FErrmsg
        // are overwritten below in every case.
        Exe_YH_PAY_Trading(request, FReCode, FErrmsg, reply);
    }

    std::string code = text::Get_SuperJson_values(reply, "respCode");
    std::string message = text::Get_SuperJson_values(reply, "respMsg");
    // A blank reply overrides anything parsed, giving code "-9999".
    if (text::Trim(reply).empty()) {
        code = "-9999";
        message = "接口未返回报文";
    }

    // Only "000000" returns 1. For example, code "100001" with message m gives 0 and FErrmsg
    // "接口返回码:100001 错误信息:m".
    int result = 0;
    if (code == "000000") {
        FReCode = "successful";
        FErrmsg.clear();
        result = 1;
    } else {
        FReCode = "failure";
        FErrmsg = "接口返回码:" + code + " 错误信息:" + message;
    }

    log("返回信息:respCode(000000:成功)=" + code + " respMsg=" + message);
    log("▲" + std::string(20, '-') + "易惠Pos结算单.End" + std::string(22, '-'));
    return result;
}

}  // namespace paxtide
