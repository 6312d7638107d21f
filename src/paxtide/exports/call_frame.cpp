#include "paxtide/exports/call_frame.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>

#include "common/call_guard.h"
#include "common/day_log.h"
#include "common/gbk.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/transaction_context.h"
#include "ui/host_window_scope.h"

namespace paxtide {
namespace {

std::atomic<bool> g_call_running{false};

// Destroys the host object and clears the global on every way out.
class HostObjectScope {
  public:
    explicit HostObjectScope(hisdb* database) : object_(std::make_unique<TFrmPayMain>(database)) {
        FrmPayMain = object_.get();
    }
    ~HostObjectScope() { FrmPayMain = nullptr; }
    TFrmPayMain& object() { return *object_; }

  private:
    std::unique_ptr<TFrmPayMain> object_;
};

void write_presets(const ExportFrame& frame) {
    for (const PresetOutput& preset : frame.outputs) preset.out.write(preset.initial);
}

constexpr std::string_view kCallRunning = "支付接口正在处理另一笔业务,本次调用未执行,请稍后重试";

// An error no flow handled: the log always has it (the settings that switch
// the log may be what could not be read), and the host is told why.
int32_t answer_escaped(const ExportFrame& frame, std::string_view what) {
    const std::string why = std::string(frame.name) + "调用异常:" + std::string(what);
    log_failure(why, TJyxx.Log_Title);
    if (frame.on_failure) {
        frame.on_failure();
    } else if (frame.message != nullptr) {
        frame.message->write(what);
    }
    return frame.failure_result;
}

}  // namespace

int32_t run_export(const ExportFrame& frame, const std::function<int32_t(TFrmPayMain&)>& body) {
    try {
        write_presets(frame);
        common::CallGuard guard(g_call_running);
        // The context belongs to the call already running: leave it alone.
        if (!guard) {
            if (frame.message != nullptr) frame.message->write(kCallRunning);
            return -1;
        }

        // Nothing of the previous call's patient, operator or direction may
        // reach this one: a lookup that is skipped or finds nothing leaves
        // these records empty rather than someone else's, and the settings
        // loader picks the refund address by this call's direction only.
        TBrxx = PBRXX00{};
        TYgxx = PCZYXX0{};
        TJyxx.JFBZ00 = frame.direction;

        int32_t result = frame.failure_result;
        // The call's log lines go to day files opened once for the call.
        common::DayLogScope day_log;
        try {
            // The call's windows belong to the host's; what an unattended
            // renderer answers on its own goes to this library's log.
            ui::HostWindowScope window(frame.window, [](const std::string& line) {
                WriteNonTaxLog(line, TJyxx.Log_Title);
            });
            HostObjectScope host(frame.database);
            result = body(host.object());
        } catch (const std::exception& e) {
            result = answer_escaped(frame, e.what());
        } catch (...) {
            result = answer_escaped(frame, "未知异常");
        }
        return result;
    } catch (...) {
        // Only a failure while presetting or answering can land here; the
        // host must never see an exception.
        return frame.failure_result;
    }
}

}  // namespace paxtide
