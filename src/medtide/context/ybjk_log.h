// The insurance library's text logs: day files under the host program's
// folder, one folder per log name and month. The callers decide whether to log
// (the dictionaries' Log_Open); the writers write whatever they are given,
// except the secrets of the settings, which never reach a file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace medtide {

// The folder of the writers when the caller names none.
inline constexpr std::string_view kDefaultYbjkLogFolder = "通用接口HIS内部日志";
// The log name of the multi-point settlement, which gives its files a prefix.
inline constexpr std::string_view kDdjsLogTitle = "多点结算交互日志";

// One line in folder AFolder (the default folder when empty) / yyyymm /
// file: "YDJK_" or "DDJK_" + yyyymmdd + ".log" while the context's log name
// is the multi-point one ("YDJK_" for the mobile-settlement kind "YD"),
// yyyymmdd + ".log" otherwise. ATimeFlag other than "N" puts the local time
// "hh:nn:ss:zzz" and "->" in front. A write error is swallowed.
void WriteYBJKLog(std::string_view AStr, std::string_view AFolder, std::string_view ATimeFlag);

// The log of the file-exchange flows: as WriteYBJKLog, but the folder is
// always the caller's, the multi-point prefix is always "DDJK_", the time
// goes in front only when ATimeFlag is "Y", and a write error shows the
// message box "写入日志错误".
void WriteYBJKFileLog(std::string_view AStr, std::string_view AFolder, std::string_view ATimeFlag);

// The text with every secret of the settings (passwords and keys of the
// dictionaries and of the exchange share) replaced by asterisks, found by
// the names they are sent and logged under.
std::string mask_secrets(std::string_view line);

// A writer of WriteYBJKLog's lines bound to the log settings and secrets of
// the moment it is made, for a worker thread: the worker must not read the
// context, which the host thread resets and fills while the worker runs.
class YbjkLogSnapshot {
  public:
    // Takes the folder (the default folder when empty), the file name of the
    // context's log name and kind (secrets are masked by name, as
    // mask_secrets does). A disabled snapshot writes nothing.
    YbjkLogSnapshot(std::string_view AFolder, bool enabled);
    // One time-stamped line; a write error is swallowed.
    void write(std::string_view line) const;

  private:
    bool enabled_;
    std::string folder_;
    std::string prefix_;
};

}  // namespace medtide
