// The JKZL wristband vendor (健康之路): the order's sent rows posted as a
// form to the vendor's address, its XML reply's Data written back.
#include <vector>

#include "common/text_helpers.h"
#include "paxtide/channels/channel_steps.h"
#include "paxtide/channels/form_post.h"
#include "paxtide/channels/peer_settings.h"
#include "paxtide/channels/wristband/wristband_reply.h"
#include "paxtide/channels/wristband/wristband_steps.h"
#include "paxtide/channels/wristband/wristband_vendors.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/forms/simulation_replies.h"

namespace paxtide::channels {
namespace {

constexpr std::string_view kName = "健康之路腕带付床头卡";

void step(std::string_view label) {
    wristband::log_step("健康之路", label);
}

}  // namespace

// Any failure post_form reports becomes false with the prefixed reason in FOutStr; otherwise the
// body is handed back unchanged.
bool Exe_JKZL_WDFCTK_IdHTTP_Post(std::string_view AUrlStr, const std::vector<std::string>& AFields,
                                 std::string& FOutStr) {
    const platform::HttpResponse response = post_form(AUrlStr, AFields, service_timeout_ms());
    if (!response.ok) {
        FOutStr = "调用POST服务异常:" + response.error;
        return false;
    }
    FOutStr = response.body;
    return true;
}

bool Exe_JKZL_WDFCTK(db::Query& AQuery00, db::Query& AQuery01, db::Query&, double,
                     std::string_view ADDLSH0, text::Counted& respCode, text::Counted& RespMessag,
                     std::string& PMsgMx0) {
    const std::string serial(ADDLSH0);
    const std::vector<FieldRow> order =
        wristband::start_call("健康之路", AQuery00, serial, respCode, RespMessag, PMsgMx0);
    std::vector<std::string> fields;
    for (const FieldRow* row : wristband::sent_rows(order)) {
        // Each sent row becomes "ZDBM00=value": the value is trimmed, the field code is used as
        // stored.
        fields.push_back(row->ZDBM00 + "=" + text::Trim(row->VALUE0));
    }
    step(".结束.整理报文数据");
    step(".开始.接口交互");

    std::string reply;
    // A simulated exchange passes its canned reply through the same judge and write-back as a live
    // one.
    if (TJyxx.SFMNJH == "Y") {
        reply = std::string(forms::JKZL_WDFCTK_Const);
    } else {
        // The return value is not checked: on failure the reply holds the error text, and what
        // judge makes of it is what gets recorded.
        Exe_JKZL_WDFCTK_IdHTTP_Post(TJyxx.UrlStr, fields, reply);
    }
    log_line("健康之路腕带付床头卡接口返回报文:" + reply);
    const wristband::ReplyCode r =
        wristband::judge(reply, wristband::read_jkzl_reply(reply), kName);
    wristband::finish_call(
        kName, AQuery01, serial, order, r, reply, respCode, RespMessag, PMsgMx0,
        [&](const FieldRow& row) { return wristband::jkzl_element(reply, row.ZDBM00); });
    // Only the vendor's "10000" counts as success; judge's "9999" and every other code give false,
    // though they were still recorded above.
    return r.code == "10000";
}

}  // namespace paxtide::channels
