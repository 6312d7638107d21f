#include "medtide/context/ybjk_log.h"

#include "common/day_log.h"
#include "common/secret_mask.h"
#include "medtide/context/insurance_context.h"
#include "ui/prompts.h"

namespace medtide {
namespace {

// The multi-point log keeps one file per day and kind; every other log one
// file per day.
std::string file_prefix(bool mobile_prefix_allowed) {
    if (TJkxx.Log_Title != kDdjsLogTitle) return {};
    return mobile_prefix_allowed && TJkxx.JKLX00 == "YD" ? "YDJK_" : "DDJK_";
}

}  // namespace

std::string mask_secrets(std::string_view line) {
    // The names the settings' secrets travel under: the card-reading request
    // holds the user password, the department key and the organisation
    // password, the upload requests the service password ("pwd"); the
    // review share's password is named as its setting. The log is readable
    // by anyone at the workstation.
    return text::mask_secret_fields(line, {"userpw", "userpw_ZY", "pDeptKey", "orgPwd", "pwd",
                                           "CDRG_ServicePassWord"});
}

void WriteYBJKLog(std::string_view AStr, std::string_view AFolder, std::string_view ATimeFlag) {
    try {
        const std::string_view folder = AFolder.empty() ? kDefaultYbjkLogFolder : AFolder;
        common::append_dated_line(folder, file_prefix(true),
                                  ATimeFlag != "N" ? "hh:nn:ss:zzz->" : "", mask_secrets(AStr));
    } catch (...) {
        // A log line never stops a settlement.
    }
}

void WriteYBJKFileLog(std::string_view AStr, std::string_view AFolder, std::string_view ATimeFlag) {
    bool written = false;
    try {
        written =
            common::append_dated_line(AFolder, file_prefix(false),
                                      ATimeFlag == "Y" ? "hh:nn:ss:zzz->" : "", mask_secrets(AStr));
    } catch (...) {
        written = false;
    }
    if (written) return;
    try {
        ui::message_box("写入日志错误", "提示");
    } catch (...) {
        // Not even the operator can be told; the flow goes on regardless.
    }
}

YbjkLogSnapshot::YbjkLogSnapshot(std::string_view AFolder, bool enabled)
    : enabled_(enabled),
      folder_(AFolder.empty() ? kDefaultYbjkLogFolder : AFolder),
      prefix_(file_prefix(true)) {}

void YbjkLogSnapshot::write(std::string_view line) const {
    if (!enabled_) return;
    try {
        // Secrets are masked by the names they travel under: nothing of the
        // context is read on the worker's thread.
        common::append_dated_line(folder_, prefix_, "hh:nn:ss:zzz->", mask_secrets(line));
    } catch (...) {
        // A log line never stops a reading.
    }
}

}  // namespace medtide
