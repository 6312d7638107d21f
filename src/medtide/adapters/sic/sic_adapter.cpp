/*
 * Runs one settlement interface call through the vendor library. A SicCall copies the order, the
 * interface number and the context's settings when it is built. transaction then sets the server
 * addresses, reads the card where the interface needs it, checks for the hospital settlement on
 * 20025 and sends the request, or uses a simulated or hand-typed reply. take_reply stores the
 * reply's code and item values in the message store. mobile_cancel handles 20015 on its own path.
 * The global context TJkxx is shared: each call clears its texts, read_card fills the card fields
 * before take_reply reads them as fallbacks.
 */
#include "medtide/adapters/sic/sic_adapter.h"

#include <optional>
#include <string>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "medtide/adapters/sic/base_info_cache.h"
#include "medtide/adapters/sic/card_reading_request.h"
#include "medtide/adapters/sic/card_reply.h"
#include "medtide/adapters/sic/mobile_cancel.h"
#include "medtide/adapters/sic/mobile_cancel_reply.h"
#include "medtide/adapters/sic/sic_client.h"
#include "medtide/adapters/sic/sic_simulation.h"
#include "medtide/adapters/sic/trans_json.h"
#include "medtide/adapters/vendor_call_log.h"
#include "medtide/context/insurance_context.h"
#include "medtide/context/interface_names.h"
#include "medtide/forms/send_info_virtual_form.h"
#include "medtide/hospital/message_items.h"
#include "medtide/hospital/message_store.h"

namespace medtide::adapters::sic {
namespace {

constexpr std::string_view kCardNode = "Readcard_Info";
constexpr std::string_view kSucceeded = "0000";

std::string member(std::string_view json, std::string_view name) {
    return text::Get_SuperJson_values(json, name);
}

class SicCall {
  public:
    // Settings are copied once, so every step sees them as they were when the call began; the
    // interface number is kept both as given, for titles and simulated replies, and truncated to
    // int for comparisons, e.g. 20021.0 becomes 20021. Manual entry needs simulation on as well.
    SicCall(db::Query& query, db::Query& update, std::string_view order, double number,
            VendorOutcome out)
        : q_(query),
          upd_(update),
          order_(order),
          n_(static_cast<int>(number)),
          number_(number),
          out_(out),
          side_(TJkxx.MZZYBZ),
          commit_(TJkxx.COMMIT),
          simulation_(TJkxx.SFBDMNCS == "Y"),
          manual_(simulation_ && TJkxx.Virtual_Open == "Y"),
          title_(call_title(kYhPlatform, order, number)) {}

    bool transaction();
    bool mobile_cancel();
    const std::string& title() const { return title_; }

  private:
    bool server_addresses();
    bool read_card(BaseInfo& base);
    bool ask_insurer(std::string& reply);
    bool take_reply(const std::string& status, const std::string& reply, const std::string& message,
                    BaseInfo& base);

    void log(const std::string& line) const { log_vendor_line(title_ + "." + line); }
    // Logs the code and message under the call's title and records them in the outcome; returning
    // the outcome's result lets each step end with return fail(...).
    bool fail(std::string_view code, std::string_view message, std::string_view detail = {}) {
        log("失败:[" + std::string(code) + "]" + std::string(message));
        return out_.fail(code, message, detail);
    }
    void store_returned(const MessageItem& item, const std::string& value) {
        // An empty value writes nothing, so an item the reply does not carry keeps what the store
        // already holds.
        if (!value.empty()) Update_YBFSZX_JKFHZ0(upd_, side_, commit_, value, item.code, order_);
    }

    db::Query& q_;
    db::Query& upd_;
    const std::string order_;
    const int n_;
    const double number_;
    VendorOutcome out_;
    const std::string side_;
    const std::string commit_;
    const bool simulation_;
    const bool manual_;
    const std::string title_;
};

bool SicCall::server_addresses() {
    // Their outcome is only logged: the library may still reach a server it
    // was given before.
    if (!TJkxx.Server_main.empty() && !TJkxx.Port_main.empty()) {
        try {
            Exe_sic_SetServerAddr();
        } catch (const std::exception& e) {
            return fail("-1", "内部执行方法Exe_sic_SetServerAddr异常！", e.what());
        }
    }
    // The backup address is set on its own condition, both server and port configured, whether or
    // not the main one was.
    if (!TJkxx.Server_back.empty() && !TJkxx.Port_back.empty()) {
        try {
            Exe_sic_SetServerAddrPre();
        } catch (const std::exception& e) {
            return fail("-1", "内部执行方法Exe_sic_SetServerAddrPre异常！", e.what());
        }
    }
    return true;
}

bool SicCall::read_card(BaseInfo& base) {
    const int fee_category = TBrxx.FBBH00;
    std::string reply;
    std::string message;
    // Starts at 0 so a skipped reading or a simulated or typed reply counts as read.
    int32_t status = 0;
    // A self-paying patient's card means nothing to the insurer.
    if (!(fee_category == 1 && n_ != 20021)) {
        const std::string request = card_reading_request(q_);
        if (!simulation_) {
            CardReadCall call;
            call.mode = "0";
            call.request = request;
            call.folder = sic_folder();
            call.log = [this](std::string_view line) { log(std::string(line)); };
            status = Exe_ykt_readcard_dev_info(call, reply, message);
        } else if (!manual_) {
            reply = simulated_card_reply();
        } else {
            std::optional<std::string> typed = Show_SendInfovirtual("易惠多点结算读卡", request);
            if (!typed) return fail("-1", "本地模拟读卡已取消");
            reply = *typed;
        }
    }
    // Stored even when empty, so take_reply's fallbacks read this call's card and not an earlier
    // one.
    TJkxx.card_reply = reply;
    TJkxx.card = read_card_reply(reply);
    const CardReading& card = TJkxx.card;

    // Card number and identity number are written as sent values under the codes cardno and id0000
    // before the returned items are filled.
    if (!card.pCardno.empty())
        Update_YBFSZX_JKFSZ0(upd_, side_, commit_, card.pCardno, "cardno", order_);
    if (!card.pId.empty()) Update_YBFSZX_JKFSZ0(upd_, side_, commit_, card.pId, "id0000", order_);
    ItemSelection returned;
    returned.kinds = kReturnedKinds;
    for (const MessageItem& item : read_message_items(q_, side_, order_, returned)) {
        // Items under the Readcard_Info node take the member of the card reply itself; every other
        // returned item tries the member of pStatusMsg and then the fixed card fallbacks.
        if (item.node == kCardNode) {
            store_returned(item, member(reply, item.code));
            continue;
        }
        std::string value = member(card.pStatusMsg, item.code);
        if (value.empty()) value = card_fallback(item.code, card);
        store_returned(item, value);
    }
    // Only 20021 collects base data; the reply is read before pStatusMsg, and since only empty
    // slots are filled, the reply's values take precedence.
    if (n_ == 20021) {
        fill_base_info(base, reply);
        fill_base_info(base, card.pStatusMsg);
    }

    // The store is written before the status is checked, so a failed reading still leaves whatever
    // the reader returned; the reader's error text is preferred, e.g. status 3 with empty pErrmsg
    // fails with the library's message.
    if (status != 0) {
        // The reader's own words first; a library that could not be reached
        // has only its message.
        return fail(std::to_string(status), !card.pErrmsg.empty() ? card.pErrmsg : message, reply);
    }
    return true;
}

bool SicCall::transaction() {
    log("开始");
    if (!simulation_ && !server_addresses()) return false;

    BaseInfo base;
    const int fee_category = TBrxx.FBBH00;
    // Reading needs Open_ReadCard "Y" and either interface 20021, for any fee category, or fee
    // category 3 or 0 with 20017, 20025 or 20014; fee category 1 with 20017 reads nothing.
    const bool read = TJkxx.Open_ReadCard == "Y" &&
                      (n_ == 20021 || ((fee_category == 3 || fee_category == 0) &&
                                       (n_ == 20017 || n_ == 20021 || n_ == 20025 || n_ == 20014)));
    if (read && !read_card(base)) return false;

    // The hospital's settlement must stand before the insurer is asked to
    // settle: afterwards a missing one would leave the insurer's settlement
    // without the hospital's.
    if (n_ == 20025 && !simulation_ && !hospital_settlement_exists(q_, order_, TJkxx.ZYGHID)) {
        return fail("-1", "HIS院内未找到有效结账记录!");
    }

    const std::string request = Get_DDJS_TransJson(q_, side_, order_);
    TJkxx.vendor_request = request;
    // Defaults to the success code so self-pay and simulated replies pass the library stage; only
    // the library call can change it.
    std::string status = std::string(kSucceeded);
    std::string reply;
    std::string message;
    if (!simulation_) {
        // Fee category 1 gets a prepared self-pay reply without reaching the library, except for
        // 20027.
        if (fee_category == 1 && n_ != 20027) {
            reply = self_pay_trans_reply();
        } else {
            status = Exe_sicTrans(request, reply, message);
        }
    } else if (!manual_) {
        reply = simulated_trans_reply(number_);
    } else {
        std::optional<std::string> typed =
            Show_SendInfovirtual(Get_DDJS_JKMC(number_, "0"), request);
        if (!typed) return fail("-1", "本地模拟交易已取消");
        reply = *typed;
    }
    return take_reply(status, reply, message, base);
}

bool SicCall::take_reply(const std::string& status, const std::string& reply,
                         const std::string& message, BaseInfo& base) {
    TJkxx.vendor_status = status;
    TJkxx.vendor_reply = reply;
    // An empty reply fails with the library's status and message, or a fixed text when the library
    // gave none.
    if (reply.empty()) {
        return fail(status, message.empty() ? "接口返回的报文为空!" : message);
    }
    // The raw reply is stored before it is parsed, so even a reply that cannot be read is kept.
    Update_YBJK00_JKCS(upd_, side_, commit_, "1", reply, order_);
    // A reply that is no JSON object has no code to go by: the flow must
    // learn that it could not be read, not an empty code.
    if (!is_json_object(reply)) return fail("999999", "解析返回报文异常!", reply);
    const TransReply answer = read_trans_reply(reply);
    TJkxx.vendor_code = answer.retCode;
    TJkxx.vendor_message = answer.retMsg;
    Update_YBJK00_JKFHXX(upd_, side_, commit_, answer.retMsg, answer.retCode, order_);

    // Card fallbacks apply only where a reading could have happened for 20017 or 20021 with
    // reading enabled; elsewhere an item missing from the reply stays unwritten.
    const bool card_fallbacks = TJkxx.Open_ReadCard == "Y" && (n_ == 20017 || n_ == 20021);
    ItemSelection returned;
    returned.kinds = kReturnedKinds;
    // All returned items except the card node, whose items read_card already filled.
    returned.node = kCardNode;
    returned.all_but_node = true;
    for (const MessageItem& item : read_message_items(q_, side_, order_, returned)) {
        std::string value = member(reply, item.code);
        if (value.empty() && card_fallbacks) {
            value = member(TJkxx.card.pStatusMsg, item.code);
            if (value.empty()) value = card_fallback(item.code, TJkxx.card);
        }
        store_returned(item, value);
    }

    // The outcome gets the insurer's reply and code before the success check, so a refusal reaches
    // the caller with its code; that path returns false without going through fail.
    out_.MsgStr = reply;
    out_.ReCode = answer.retCode;
    out_.ERRMSG = answer.retMsg;
    const bool succeeded = answer.retCode == kSucceeded;
    log("返回编码:[" + answer.retCode + "] 返回信息:" + answer.retMsg);
    if (!succeeded) return false;

    if (n_ == 20021) {
        // Base data from the transaction reply only fills slots the card reading left empty; a
        // non-empty text from the save turns the call into a failure.
        fill_base_info(base, reply);
        const std::string refused = Save_JKFHZ0_BaseInfo(q_, number_, order_, base, commit_);
        if (!refused.empty()) return fail("-1", refused, reply);
    }
    return true;
}

bool SicCall::mobile_cancel() {
    log("开始.移动结算取消结算");
    // Patient and settlement come from the context, not from the order.
    const std::optional<std::string> request = Get_MobileCancelJson(q_, TJkxx.BRID00, TJkxx.JZDH00);
    if (!request) {
        return fail("-1",
                    "未找到待冲销的移动结算记录,结账单号:" + text::FloatTostr_bd(TJkxx.JZDH00));
    }
    TJkxx.vendor_request = *request;
    std::string reply;
    std::string message;
    std::string status = std::string(kSucceeded);
    // Simulation has no hand-typed branch here; the simulated reply is always used.
    if (simulation_) {
        reply = simulated_mobile_cancel_reply();
    } else {
        status = Exe_sicTrans(*request, reply, message);
    }
    TJkxx.vendor_status = status;
    TJkxx.vendor_reply = reply;
    // An empty reply becomes code -2 carrying the library's message, an unparseable one 999999,
    // before anything is written to the context.
    const MobileCancelReply answer = read_mobile_cancel_reply(reply, message);
    TJkxx.vendor_code = answer.code;
    TJkxx.vendor_message = answer.message;
    TJkxx.CXDJH0 = answer.cancel_serial;
    out_.MsgStr = reply;
    out_.ReCode = answer.code;
    out_.ERRMSG = answer.message;
    log("返回编码:[" + answer.code + "] 返回信息:" + answer.message +
        " 冲销流水号:" + answer.cancel_serial);
    // The reversal succeeds on "000000", six zeros, unlike the four-zero code of transactions.
    return answer.code == kCancelSucceeded;
}

}  // namespace

bool hospital_settlement_exists(db::Query& AQuery, std::string_view ADDLSH0, double AZYID00) {
    AQuery.close();
    AQuery.set_sql("Select * from ZY_JZB000 where DDLSH0=:lvDDLSH0 and ZYID00=:lvZYID00 ");
    AQuery.param("lvDDLSH0", ADDLSH0);
    AQuery.param("lvZYID00", AZYID00);
    AQuery.open();
    // Only the first matching row is looked at, and it counts only with a positive JZDH00.
    const bool exists = !AQuery.eof() && AQuery.field("JZDH00").as_float() > 0;
    AQuery.close();
    return exists;
}

bool Exe_DLL_fjinterFaceForSic(db::Query& AQuery, db::Query& AQryUpdate, std::string_view ADDLSH0,
                               double AJKLXBH, VendorOutcome out) {
    // Texts from any earlier call are cleared first, so a failure early in this one cannot leave
    // an older reply or card in the context.
    out.clear();
    clear_vendor_texts();
    TJkxx.card_reply.clear();
    TJkxx.card = CardReading{};
    SicCall call(AQuery, AQryUpdate, ADDLSH0, AJKLXBH, out);
    try {
        // 20015 goes to the reversal path; every other number goes through the transaction.
        const bool ok = AJKLXBH == 20015 ? call.mobile_cancel() : call.transaction();
        log_vendor_line(call.title() + ".结束:" + (ok ? "成功" : "失败"));
        return ok;
    } catch (const std::exception& e) {
        // A library without its entry point, or the hospital's database
        // refusing what the reply asks to write.
        log_vendor_line(call.title() + ".异常:" + e.what());
        // The exception's text becomes the outcome's message with code -1, so the caller sees
        // false rather than the exception.
        return out.fail("-1", e.what());
    }
}

}  // namespace medtide::adapters::sic
