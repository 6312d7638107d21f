/*
 * Drives the AHUNION bank terminal through the TVendorPayObject flow with fixed-width messages.
 * build_request joins the sent values. call_vendor loads Brenmoor.dll on first use and keeps
 * His_Union_Pay for later calls. settle cuts the reply by the widths of the returned rows. SignIn
 * asks the database for a sign-in message and sends it through the same call_vendor. A failed
 * refund first sets the order back to unexecuted, then writes the shared failure text.
 */
#include "paxtide/channels/ahunion/ahunion_channel.h"

#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/gbk.h"
#include "common/text_helpers.h"
#include "paxtide/channels/ahunion/ahunion_reply.h"
#include "paxtide/channels/vendor_library.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/forms/host_thread.h"
#include "paxtide/hospital/payment_log.h"
#include "platform/host_folder.h"

namespace paxtide::channels {
namespace {

// Status "00" is success; "99" stands when the reply is blank.
constexpr std::string_view kSucceeded = "00";
constexpr std::string_view kPreset = "99";

using ahunion::message_of;
using ahunion::status_of;

}  // namespace

std::shared_ptr<TAhUnionPay> TAhUnionPay::Create(db::Query& AQuery00, std::string_view ADDLSH0,
                                                 db::Query& AQuery02, db::Query& AQuery01) {
    return std::make_shared<TAhUnionPay>(AQuery00, ADDLSH0, AQuery02, AQuery01);
}

const TAhUnionPay::Traits& TAhUnionPay::traits() const {
    static const Traits t{".支付", "交款", "退款", "支付",  {24, 25, 8},
                          "支付",  "充值", "退款", "Refund"};
    return t;
}

void TAhUnionPay::get_AnalogData(int Status, std::string& result) {
    // Only the success sample is fixed-width; every other status, waiting included, reuses the
    // pipe samples of TAhPayObject.
    if (Status != kStatusSucceeded) {
        TAhPayObject::get_AnalogData(Status, result);
        return;
    }
    // Status, card, expiry, trace and amount fill characters 1-44; the
    // terminal's text takes 45-84.
    const std::string head =
        "00" + std::string("6222000000000000000 ") + "0000" + "000001" + "000000000001";
    const std::string text = "模拟交易成功";
    // The text is padded to 40 in GBK length. With two bytes per character, the six-character text
    // gets 28 spaces, and the sample spans characters 1-84.
    result = head + text + std::string(40 - text::gbk_length(text), ' ');
}

std::string TAhUnionPay::build_request() {
    std::string request;
    for (const FieldRow& row : order_rows(*FQuery00, FDDLSH0)) {
        // Values are joined in row order with no separator, so each field's position comes only
        // from the lengths before it.
        if (row.FSLX00 == "0") request += row.VALUE0;
    }
    return request;
}

bool TAhUnionPay::call_vendor(bool /*refund*/, const std::string& request, std::string& reply) {
    const std::string file = platform::library_file_name("Brenmoor.dll");
    const std::string path = platform::host_path(file);
    // The terminal's library stays loaded for the channel's life.
    if (!LibHandle) {
        void* symbol = nullptr;
        LibHandle = load_vendor_library(path, "His_Union_Pay",
                                        {missing_library_message(file),
                                         "不能加载" + file + "请拷贝该文件到应用程序目录下！",
                                         "His_Union_Pay调用失败！"},
                                        symbol, FVendorFailure);
        // LibHandle stays empty after a failed load, so the next call tries to load again.
        if (!LibHandle) return false;
        His_Union_Pay = reinterpret_cast<HisUnionPayEntry>(symbol);
    }
    try {
        const std::string gbk_request = text::utf8_to_gbk(request);
        std::vector<char> area(kAhReplyArea, '\0');
        // The return code is only logged; a call that returns without throwing counts as a reply,
        // and the zero-filled area with strnlen bounds it.
        const int rc = His_Union_Pay(gbk_request.c_str(), area.data(), kAhReplyArea);
        reply = text::gbk_to_utf8(std::string_view(area.data(), strnlen(area.data(), area.size())));
        log_line("His_Union_Pay返回值:" + std::to_string(rc));
        return true;
    } catch (const std::exception& e) {
        FVendorFailure = "调用失败！" + std::string(e.what());
        host_message_box(FVendorFailure);
    } catch (...) {
        FVendorFailure = "调用失败！未知错误";
        host_message_box(FVendorFailure);
    }
    return false;
}

bool TAhUnionPay::settle(bool /*refund*/, const std::string& reply, text::Counted& PReCode) {
    std::string status(kPreset);
    if (text::Trim(reply).empty()) {
        FMessage = "支付接口返回报文为空!";
    } else {
        status = status_of(reply);
        // The terminal's text is read only on failure, so a success keeps whatever FMessage
        // already held.
        if (status != kSucceeded) FMessage = message_of(reply);
        // The returned fields follow each other from character 1 on, each
        // as wide as its row says.
        std::vector<FieldRow> returned;
        std::vector<int> widths;
        for (FieldRow& row : order_rows(*FQuery00, FDDLSH0)) {
            // Returned rows are picked by FSLX00 "1" with their BWCD00 widths, so widths 2 and 19
            // read characters 1-2 and 3-21. values has one entry per width, which keeps values[i]
            // in range.
            if (row.FSLX00 != "1") continue;
            widths.push_back(row.BWCD00);
            returned.push_back(std::move(row));
        }
        const std::vector<std::string> values = ahunion::fields(reply, widths);
        for (std::size_t i = 0; i < returned.size(); ++i) store_returned(returned[i], values[i]);
    }
    Ferrorcode = status;
    PReCode = status;
    // Unlike AHLEAN, a failing status here leaves the execution state as it was.
    return status == kSucceeded;
}

void TAhUnionPay::refund_failed(text::Counted& PERRMSG) {
    // The order is handed back to the cashier: not executed.
    FQuery01->set_sql("update BM_ZFRZ00 set ZXZTBZ=:lvZXZTBZ where DDLSH0=:lvDDLSH0");
    FQuery01->param("lvZXZTBZ", "0");
    FQuery01->param("lvDDLSH0", FDDLSH0);
    FQuery01->exec();
    TAhPayObject::refund_failed(PERRMSG);
}

bool TAhUnionPay::SignIn(std::string& Pmsg) {
    Pmsg.clear();
    db::Query& q = *FQuery02;
    q.set_sql(
        "select SF_ZY_PAY_OTHER(:PBRID00, :PZYGHID, :PZYHGHH, :PCZY000, :PCZYXM0, :PMZZYBZ, "
        ":PJFBZ00, :PZFFS00, :PZFFSMC, :PJFJE00, :PFKTM00, :PTKDDH0, :PZDBH00, :PZFQDBM, "
        ":PJKLXMC, :PJKQQCS, :PZFMXBH, :PCZYKS0  ) as BW0000 from dual ");
    q.param("PBRID00", TJyxx.BRID00);
    q.param("PZYGHID", TJyxx.ZYGHID);
    q.param("PZYHGHH", TJyxx.ZYHGHH.str());
    q.param("PCZY000", TJyxx.CZY000);
    q.param("PCZYXM0", TJyxx.CZYXM0.str());
    q.param("PMZZYBZ", TJyxx.MZZYBZ);
    q.param("PJFBZ00", TJyxx.JFBZ00);
    q.param("PZFFS00", TJyxx.ZFFS00);
    q.param("PZFFSMC", TJyxx.ZFFSMC);
    q.param("PJFJE00", "");
    q.param("PFKTM00", TJyxx.FKTM00.str());
    q.param("PTKDDH0", TJyxx.TKDDH0.str());
    q.param("PZDBH00", TJyxx.ZDBH00.str());
    q.param("PZFQDBM", "AHUNION");
    q.param("PJKLXMC", "签到");
    q.param("PJKQQCS", "");
    q.param("PZFMXBH", "");
    q.param("PCZYKS0", TJyxx.CZYKS0);
    q.open();
    const std::string message = q.eof() ? std::string() : q.field("BW0000").as_string();
    q.close();
    // If SF_ZY_PAY_OTHER returns no row or an empty message, the sign-in ends without contacting
    // the terminal.
    if (message.empty()) return false;

    log_line("-----------------------签到发送报文--------------------------------->" + message);
    std::string reply;
    bool signed_in = false;
    // Simulation mode answers success without loading the library.
    if (TJyxx.PAY_Virtual_Open == "Y") {
        reply = "模拟签到成功！";
        Pmsg = reply;
        TJyxx.ERRMSG = reply;
        signed_in = true;
    } else if (call_vendor(false, message, reply)) {
        Pmsg = message_of(reply);
        TJyxx.ERRMSG = Pmsg;
        TJyxx.respCode = status_of(reply);
        signed_in = TJyxx.respCode == kSucceeded;
    }
    log_line("-----------------------签到返回报文--------------------------------->" + reply);
    return signed_in;
}

}  // namespace paxtide::channels
