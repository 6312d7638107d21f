#include "medtide/entry/call_frame.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>

#include "common/gbk.h"
#include "medtide/adapters/ybjk_log.h"
#include "medtide/entry/insurance_context.h"
#include "ui/prompts.h"
#include "ui/renderer.h"

namespace medtide {
namespace {

std::atomic<bool> g_call_running{false};

// Held for the length of one call; a second call finds it taken.
class CallGuard {
  public:
    CallGuard() : owned_(!g_call_running.exchange(true)) {}
    ~CallGuard() {
        if (owned_) g_call_running.store(false);
    }
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;
    explicit operator bool() const { return owned_; }

  private:
    bool owned_;
};

// For the length of a call the library's windows belong to the host's window,
// and what an unattended renderer answers on its own goes to the insurance
// log; both are put back afterwards, for a call nested in one of the payment
// library.
class HostWindowScope {
  public:
    explicit HostWindowScope(MED_HWND window)
        : previous_window_(ui::owner_window()),
          previous_sink_(ui::set_message_sink(
              [](const std::string& line) { WriteYBJKLog(line, TJkxx.Log_Title, "Y"); })) {
        ui::set_owner_window(window);
    }
    ~HostWindowScope() {
        ui::set_message_sink(std::move(previous_sink_));
        ui::set_owner_window(previous_window_);
    }
    HostWindowScope(const HostWindowScope&) = delete;
    HostWindowScope& operator=(const HostWindowScope&) = delete;

  private:
    std::uintptr_t previous_window_;
    ui::MessageSink previous_sink_;
};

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
        CallGuard guard;
        // The context belongs to the call already running: leave it alone.
        if (!guard) return frame.failure_result;
        try {
            HostWindowScope window(frame.window);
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
