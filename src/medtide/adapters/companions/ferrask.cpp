/*
 * Loads Ferrask.dll for a single call of reqHisService with one text converted to GBK. A missing
 * or unloadable file shows a message box and answers 1. A missing entry point, or an exception
 * thrown by the call, is written to the vendor log and answers 0.
 */
#include "common/gbk.h"
#include "medtide/adapters/companions/companion_libraries.h"
#include "medtide/adapters/vendor_call_log.h"
#include "medtide/adapters/vendor_library.h"
#include "ui/prompts.h"

namespace medtide::adapters::companions {
namespace {

using ServiceFn = int32_t(MED_CALL*)(const char* request);

}  // namespace

int32_t Exe_Ferrask_Service(std::string_view AText) {
    const std::string folder = library_folder();
    VendorLibrary library("Ferrask.dll", folder);
    if (!library.loaded()) {
        // The load failure reason is logged only when there is one, so an empty line is never
        // written.
        if (!library.why().empty()) log_vendor_line(library.why());
        // The message names the full expected path, the folder followed by the file name.
        ui::message_box("缺少文件" + library.file() + ",请与系统管理员联系(" + folder +
                        library.file() + ")");
        return 1;
    }
    const auto service = library.find<ServiceFn>("reqHisService");
    if (service == nullptr) {
        log_vendor_line(missing_entry_text("reqHisService", library.path()));
        return 0;
    }
    // The export takes a zero-terminated GBK text, so the UTF-8 input is converted first.
    const std::string request = text::utf8_to_gbk(AText);
    try {
        return service(request.c_str());
    } catch (...) {
        log_vendor_line("执行" + library.file() + "中reqHisService方法异常");
        return 0;
    }
}

}  // namespace medtide::adapters::companions
