/*
 * Runs one YL multi-point settlement call for an order. The GBK request XML is built from the
 * order's sent items and kept in TJkxx. The reply comes from mps_client, a canned reply or one
 * typed into the virtual form, depending on the settings. The raw reply, its result and message,
 * and the values of the returned items are then written to the message store. Failures and
 * standard exceptions end as false, with code and text in the outcome.
 */
#include "medtide/adapters/mps/mps_adapter.h"

#include <optional>

#include "medtide/adapters/mps/mps_client.h"
#include "medtide/adapters/mps/mps_reply.h"
#include "medtide/adapters/request_xml.h"
#include "medtide/adapters/simulated_xml_replies.h"
#include "medtide/adapters/vendor_call_log.h"
#include "medtide/context/insurance_context.h"
#include "medtide/context/interface_names.h"
#include "medtide/forms/send_info_virtual_form.h"
#include "medtide/hospital/message_items.h"
#include "medtide/hospital/message_store.h"

namespace medtide::adapters::mps {

std::string Get_DDJS_RequestXml(db::Query& AQuery, std::string_view AMZZYBZ,
                                std::string_view ADDLSH0) {
    // Declared gbk because Exe_MPS_Call converts the request to GBK before the call; each item
    // gives its stored element unchanged.
    return request_xml(AQuery, AMZZYBZ, ADDLSH0, "gbk",
                       [](const MessageItem& item) { return item.element; });
}

bool Exe_YL_DDJS_DLL_MPS_Call(db::Query& AQuery, db::Query& AQryUpdate, std::string_view ADDLSH0,
                              double AJKLXBH, VendorOutcome out) {
    out.clear();
    clear_vendor_texts();
    const std::string title = call_title(kYlPlatform, ADDLSH0, AJKLXBH);
    // Side and commit flag are copied once, and every store update below uses these copies.
    const std::string side = TJkxx.MZZYBZ;
    const std::string commit = TJkxx.COMMIT;
    const std::string order(ADDLSH0);
    // Logs the failure, then returns out.fail's result as the function's result.
    auto fail = [&](std::string_view code, std::string_view message) {
        log_vendor_line(title + ".失败:[" + std::string(code) + "]" + std::string(message));
        return out.fail(code, message);
    };
    log_vendor_line(title + ".开始");
    try {
        const std::string request = Get_DDJS_RequestXml(AQuery, side, order);
        TJkxx.vendor_request = request;
        std::string reply;
        std::string message;
        int32_t status = 0;
        // With SFBDMNCS not "Y" the library is called. Otherwise a canned reply for the interface
        // is used, unless Virtual_Open is "Y", in which case the operator types one, and
        // cancelling fails with code 1.
        if (TJkxx.SFBDMNCS != "Y") {
            status = Exe_MPS_Call(request, reply, message);
        } else if (TJkxx.Virtual_Open != "Y") {
            reply = simulated_xml_reply(AJKLXBH);
        } else {
            std::optional<std::string> typed =
                Show_SendInfovirtual(Get_DDJS_JKMC(AJKLXBH, "0"), request);
            if (!typed) return fail("1", "本地模拟交易已取消");
            reply = *typed;
        }
        // status stays 0 for canned and typed replies.
        TJkxx.vendor_status = std::to_string(status);
        TJkxx.vendor_reply = reply;
        if (reply.empty()) {
            // The library's message, such as a load error, is preferred to the generic text.
            return fail("1", message.empty() ? "接口返回的报文为空!" : message);
        }

        // The raw reply is stored before parsing, so even a reply that cannot be read is kept.
        Update_YBJK00_JKCS(AQryUpdate, side, commit, "1", reply, order);
        const MpsReply answer = read_mps_reply(reply);
        // Without its result the reply cannot be read; the flow must learn
        // that, not an empty code.
        if (answer.result.empty()) {
            out.MsgStr = reply;
            return fail("999999", "解析返回报文异常!");
        }
        TJkxx.vendor_code = answer.result;
        TJkxx.vendor_message = answer.msg;
        out.MsgStr = reply;
        out.ReCode = answer.result;
        out.ERRMSG = answer.msg;
        Update_YBJK00_JKFHXX(AQryUpdate, side, commit, answer.msg, answer.result, order);
        // Only items of the returned kinds are written back, and only when the reply has a
        // non-empty value for their code; an empty code or a missing element is skipped.
        ItemSelection returned;
        returned.kinds = kReturnedKinds;
        for (const MessageItem& item : read_message_items(AQuery, side, order, returned)) {
            const std::string value = reply_value(reply, item.code);
            if (!value.empty()) {
                Update_YBFSZX_JKFHZ0(AQryUpdate, side, commit, value, item.code, order);
            }
        }
        // Any result other than "0" returns false, with reply, code and message already in the
        // outcome and the store.
        const bool ok = answer.result == "0";
        log_vendor_line(title + ".结束:返回编码:[" + answer.result + "] 返回信息:" + answer.msg);
        return ok;
    } catch (const std::exception& e) {
        log_vendor_line(title + ".异常:" + e.what());
        return out.fail("-1", e.what());
    }
}

}  // namespace medtide::adapters::mps
