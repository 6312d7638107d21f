/*
 * Hands one request to pay_client.dll in the host program's folder. It checks that the file
 * exists, loads it, finds Pay_Trans, converts the request to GBK, calls the entry with a zeroed
 * reply area and converts the reply back to UTF-8. Each failure returns -9999, with DllReCode
 * "-9999" and a reason. On success DllReCode stays empty and the library's own result is returned.
 */
#include "paxtide/channels/yl/yl_client.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/gbk.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/transaction_context.h"
#include "platform/host_folder.h"
#include "platform/library.h"

namespace paxtide::channels {

int Exe_YL_pay_client_Dll(std::string_view AInReq, std::string& AOutReq, std::string& DllReCode,
                          std::string& DllErrMsg, bool* called) {
    // Everything is cleared first, so no earlier call's reply or error survives an early return.
    if (called != nullptr) *called = false;
    AOutReq.clear();
    DllReCode.clear();
    DllErrMsg.clear();
    constexpr int kNotCalled = -9999;
    const std::string file = platform::library_file_name("pay_client.dll");
    const std::string path = platform::host_path(file);
    std::error_code ec;
    // The error_code overload keeps a filesystem error from throwing; such an error counts as a
    // missing file.
    if (!std::filesystem::exists(path, ec)) {
        DllReCode = "-9999";
        DllErrMsg = "未找到[" + file + "]请拷贝该文件到应用程序目录下！";
        return kNotCalled;
    }
    std::string error;
    const std::unique_ptr<platform::Library> library = platform::Library::load(path, error);
    if (!library) {
        DllReCode = "-9999";
        DllErrMsg = "不能加载[" + file + "]请核对动态库是否完全拷贝到应用程序目录下！";
        return kNotCalled;
    }
    const auto entry = reinterpret_cast<PayTransEntry>(library->symbol("Pay_Trans"));
    if (entry == nullptr) {
        DllReCode = "-9999";
        DllErrMsg = "[" + file + "]中没有入口Pay_Trans,请核对动态库的版本！";
        return kNotCalled;
    }

    WriteNonTaxLog("开始调用[" + file + "] DLL方法:[Pay_Trans]", TJyxx.Log_Title);
    int result = kNotCalled;
    try {
        const std::string request = text::utf8_to_gbk(AInReq);
        // This is set only after the GBK conversion succeeded, so a conversion failure reports the
        // library as never reached.
        if (called != nullptr) *called = true;
        std::vector<char> area(kYlReplyArea, '\0');
        result = entry(request.c_str(), area.data());
        // A library that filled the whole area without a terminator still
        // ends there.
        AOutReq =
            text::gbk_to_utf8(std::string_view(area.data(), strnlen(area.data(), area.size())));
    } catch (...) {
        result = kNotCalled;
        DllReCode = "-9999";
        DllErrMsg = "执行" + file + "异常！";
    }
    WriteNonTaxLog("结束调用[" + file + "] DLL方法:[Pay_Trans]", TJyxx.Log_Title);
    return result;
}

}  // namespace paxtide::channels
