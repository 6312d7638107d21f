#include "medtide/exports/call_frame.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>

#include "common/call_guard.h"
#include "common/day_log.h"
#include "common/gbk.h"
#include "medtide/context/insurance_context.h"
#include "medtide/context/ybjk_log.h"
#include "ui/host_window_scope.h"

namespace medtide {
namespace {

std::atomic<bool> g_call_running{false};

void note_escaped(const char* name, std::string_view what) {
    WriteYBJKLog(std::string(name) + "调用异常:" + std::string(what), "", "Y");
}

}  // namespace

std::string host_text_in(MED_HOSTTEXT text) {
    if (text == nullptr) return {};
    // The length field stands 4 bytes before the characters; memcpy reads it
    // whatever the alignment the host chose.
    int32_t length = 0;
    std::memcpy(&length, text - sizeof(int32_t), sizeof length);
    if (length <= 0) return {};
    return text::gbk_to_utf8(std::string_view(text, static_cast<std::size_t>(length)));
}

int32_t run_export(const ExportFrame& frame, const std::function<int32_t()>& body) {
    try {
        for (const PresetOutput& preset : frame.outputs) preset.out.write(preset.initial);
        common::CallGuard guard(g_call_running);
        // The context belongs to the call already running: leave it alone.
        if (!guard) return frame.failure_result;
        TJkxx.Log_Title = std::string(frame.log_title);
        // The call's log lines go to day files opened once for the call.
        common::DayLogScope day_log;
        try {
            // The call's windows belong to the host's; what an unattended
            // renderer answers on its own goes to this library's log.
            ui::HostWindowScope window(frame.window, [](const std::string& line) {
                WriteYBJKLog(line, TJkxx.Log_Title, "Y");
            });
            return body();
        } catch (const std::exception& e) {
            note_escaped(frame.name, e.what());
        } catch (...) {
            note_escaped(frame.name, "未知异常");
        }
        return frame.failure_result;
    } catch (...) {
        // Only a failure while presetting or logging can land here; the host
        // must never see an exception.
        return frame.failure_result;
    }
}

}  // namespace medtide
