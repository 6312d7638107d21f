/*
 * Reads the insurance card through the card library ICK_DLL.dll. It loads the library from the
 * library folder and finds SBK_YKT_ICGETINFO, then calls it with the hospital id in GBK and read
 * mode 3. The library's output and error texts are copied before the library is released. A
 * non-empty trimmed answer is split into the shared YKT_Info, which is reset at the start of every
 * call, so a failed reading leaves it empty.
 */
#include "medtide/adapters/ick/ick_card.h"

#include "common/gbk.h"
#include "common/text_helpers.h"
#include "medtide.h"
#include "medtide/adapters/output_area.h"
#include "medtide/adapters/vendor_call_log.h"
#include "medtide/adapters/vendor_library.h"
#include "medtide/hospital/insurance_lookups.h"

namespace medtide::adapters::ick {
namespace {

using GetInfoFn = int32_t(MED_CALL*)(const char* input, int32_t mode, char** output, char** error);

// Far longer than any card record; a text that runs on past it is not read
// further.
constexpr std::size_t kLibraryTextLimit = 20480;
constexpr int32_t kReadMode = 3;

}  // namespace

YKTInfo YKT_Info;

int32_t Exe_ICK_GetInfo(db::Query& AQuery, std::string& AMessage) {
    YKT_Info = YKTInfo{};
    AMessage.clear();
    const std::string hospital = Get_YYID00(AQuery);
    VendorLibrary library("ICK_DLL.dll", library_folder());
    if (!library.loaded()) {
        if (!library.why().empty()) log_vendor_line(library.why());
        AMessage = card_library_refusal(library);
        return -1;
    }
    const auto get_info = library.find<GetInfoFn>("SBK_YKT_ICGETINFO");
    if (get_info == nullptr) {
        AMessage = missing_entry_text("SBK_YKT_ICGETINFO", library.path());
        return -1;
    }
    const std::string input = text::utf8_to_gbk(hospital);
    char* output = nullptr;
    char* error = nullptr;
    int32_t result = -1;
    std::string answer;
    try {
        // If the call raises, the catch returns -1, so result is only read after a normal return.
        result = get_info(input.c_str(), kReadMode, &output, &error);
        // Both texts live in the library: copied before it goes.
        answer = copy_library_text(output, kLibraryTextLimit);
        AMessage = text::Trim(copy_library_text(error, kLibraryTextLimit));
    } catch (...) {
        AMessage = "执行" + library.file() + "中SBK_YKT_ICGETINFO方法异常";
        return -1;
    }
    // Released only after both copies are made, since output and error point into the library's
    // memory.
    library.release();
    log_vendor_line("读卡(" + library.file() + ")返回值:[" + std::to_string(result) +
                    "] 卡信息:" + answer + " 错误信息:" + AMessage);
    // The answer is trimmed before the test and the split, so an answer of only blanks leaves
    // YKT_Info empty.
    if (!text::Trim(answer).empty()) YKT_Info = split_ick_answer(text::Trim(answer));
    return result;
}

}  // namespace medtide::adapters::ick
