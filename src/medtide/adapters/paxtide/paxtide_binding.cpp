#include "medtide/adapters/paxtide/paxtide_binding.h"

#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "common/gbk.h"
#include "medtide/context/insurance_context.h"
#include "paxtide.h"
#include "platform/file_system.h"
#include "platform/host_folder.h"
#include "platform/library.h"
#include "ui/prompts.h"

namespace medtide {
namespace {

// The entry point's type, taken from the payment library's own declaration so
// that a change of either side fails to compile instead of corrupting the
// stack.
using ThreePayFn = decltype(&His_Three_PayPublic);

constexpr const char* kEntryPoint = "His_Three_PayPublic";
constexpr std::size_t kOutputCapacity = 255;

// A counted GBK text as the payment library reads it.
std::array<unsigned char, 256> counted(std::string_view utf8) {
    std::array<unsigned char, 256> buffer{};
    const std::string gbk = text::utf8_to_gbk(utf8);
    const std::string_view cut = text::gbk_cut_raw(gbk, kOutputCapacity);
    buffer[0] = static_cast<unsigned char>(cut.size());
    std::memcpy(buffer.data() + 1, cut.data(), cut.size());
    return buffer;
}

std::string counted_out(const std::array<unsigned char, 256>& buffer) {
    return text::gbk_to_utf8(
        std::string_view(reinterpret_cast<const char*>(buffer.data() + 1), buffer[0]));
}

std::string file_name_of(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string paxtide_library_path() {
    return platform::host_folder() + platform::library_file_name("Paxtide.dll");
}

int32_t Exe_Three_PayPublic(MED_HWND HNDL00, hisdb* HISDb, std::string_view PXTDM00, double PCZY000,
                            std::string_view PCZYXM0, double pCZYKS0, std::string_view AInPara,
                            std::string_view InOther) {
    const std::string path = paxtide_library_path();
    const std::string file = file_name_of(path);
    TJkxx.PayResult = 0;

    if (!platform::is_regular_file(path)) {
        ui::message_box("未找到" + file + "请拷贝该文件到应用程序目录下！");
        return 0;
    }

    std::string why;
    const std::unique_ptr<platform::Library> library = platform::Library::load(path, why);
    if (!library) throw std::runtime_error("不能加载" + file + "请拷贝该文件到应用程序目录下！");

    auto pay = reinterpret_cast<ThreePayFn>(library->symbol(kEntryPoint));
    // The text the system gives for an entry point a library does not have.
    if (pay == nullptr) {
        throw std::runtime_error(std::string("找不到指定的程序。(") + kEntryPoint + ", " + path +
                                 ")");
    }

    const auto xtdm = counted(PXTDM00);
    const auto czyxm = counted(PCZYXM0);
    const std::string in_para = text::utf8_to_gbk(AInPara);
    const std::string in_other = text::utf8_to_gbk(InOther);
    std::array<unsigned char, 256> ddlsh{}, code{}, message{};
    const int32_t result = pay(HNDL00, HISDb, xtdm.data(), PCZY000, czyxm.data(), pCZYKS0,
                               in_para.c_str(), in_other.c_str(), ddlsh.data(), kOutputCapacity,
                               code.data(), kOutputCapacity, message.data(), kOutputCapacity);

    TJkxx.Pay_DDLSH0 = counted_out(ddlsh);
    TJkxx.Pay_ReCode = counted_out(code);
    TJkxx.Pay_ErrMsg = counted_out(message);
    TJkxx.PayResult = result;
    return result;
}

}  // namespace medtide
