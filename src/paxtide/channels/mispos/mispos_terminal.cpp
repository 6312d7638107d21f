/*
 * Drives the MisPos bank-card terminal library and formats its amounts. Exe_MisPos_Dll loads
 * MisPos.dll from the host folder, resolves BankTrans, commits pending host writes, and calls it
 * with the caller's buffers. A library that cannot be loaded, or a call that throws, returns
 * kMisPosNotCalled after a dialog. Exe_ZHLDZF_PAY refuses every order without contacting any
 * terminal.
 */
#include "paxtide/channels/mispos/mispos_terminal.h"

#include <memory>

#include "common/message_dialog.h"
#include "common/number_text.h"
#include "common/text_helpers.h"
#include "paxtide/channels/channel_steps.h"
#include "paxtide/channels/vendor_library.h"
#include "paxtide/hospital/payment_log.h"
#include "platform/host_folder.h"
#include "platform/library.h"

namespace paxtide::channels {

int Exe_MisPos_Dll(TInputBuf& AInputBuf, TOutputBuf& AOutPutBuf) {
    const std::string file = platform::library_file_name("MisPos.dll");
    // The operator is told by the library's own box, below.
    const VendorLibraryTexts texts{
        .missing = "未找到" + file + "请拷贝该文件到应用程序目录下！",
        .unloadable = "不能加载" + file + ",请确认DLL是否正确!",
        .no_entry = "不能加载" + file + ",请确认DLL是否正确!",
        .tell_operator = false,
    };
    void* symbol = nullptr;
    std::string why;
    const std::unique_ptr<platform::Library> library =
        load_vendor_library(platform::host_path(file), "BankTrans", texts, symbol, why);
    // When loading fails, `why` carries the reason, and the dialog is shown here because
    // tell_operator is false.
    if (library == nullptr) {
        dialogs::ShowMsgBox("调用MisPos.dll失败!", why, why, false);
        return kMisPosNotCalled;
    }
    // The terminal waits for a card: no write of the host's waits with it.
    commit_before_wait();
    log_line("开始调用[" + file + "] DLL方法:[BankTrans]");
    int result = kMisPosNotCalled;
    try {
        // Only an exception that reaches this frame is caught; the library's own return code is
        // passed back unchanged.
        result = reinterpret_cast<BankTransEntry>(symbol)(&AInputBuf, &AOutPutBuf);
    } catch (...) {
        result = kMisPosNotCalled;
        why = "执行" + file + "异常！";
        log_line(why);
        dialogs::ShowMsgBox("调用MisPos.dll失败!", why, why, false);
    }
    log_line("结束调用[" + file + "] DLL方法:[BankTrans] 返回值:[" + std::to_string(result) + "]");
    return result;
}

std::string POS_OutAmountFormat(std::string_view APOSJYJE) {
    if (APOSJYJE.empty()) return "0";
    std::string cents(APOSJYJE);
    // Amounts shorter than 12 digits are left-padded to 12; for example, "12345" becomes
    // "000000012345", with yuan part "0000000123" and cents "45".
    if (cents.size() < 12) cents.insert(0, 12 - cents.size(), '0');
    const std::string yuan = cents.substr(0, cents.size() - 2);
    // The yuan part goes through strToFloat_bd and FloatTostr_bd, and then "." and the last two
    // digits are appended.
    return text::FloatTostr_bd(text::strToFloat_bd(yuan)) + "." + cents.substr(cents.size() - 2);
}

bool Exe_ZHLDZF_PAY(db::Query&, db::Query&, db::Query&, std::string_view ADDLSH0,
                    text::Counted& PReCode, text::Counted& PERRMSG, std::string& PMsgMx0) {
    PReCode.clear();
    PMsgMx0.clear();
    // The order is never sent: PReCode stays empty, and the call returns false with this
    // explanation in PERRMSG.
    PERRMSG = "银行卡终端支付渠道[ZHLDZF]在本版本中不可用:订单[" + std::string(ADDLSH0) +
              "]未发送到银行卡终端,未发生任何交易,请改用其他支付方式或核对支付渠道配置！";
    log_line(PERRMSG.str());
    return false;
}

}  // namespace paxtide::channels
