/*
 * commit_change runs one change's statements, then COMMIT, and rolls back on db::Error. read_step
 * runs reads, and both report a failure through report_failure to the day log and a message box.
 */
#include "paxtide/forms/config_changes.h"

#include <string>

#include "paxtide/context/pay_log.h"
#include "ui/prompts.h"

namespace paxtide::forms {

namespace {

constexpr std::string_view kLogPrefix = "支付厂家设置:";

void report_failure(std::string_view what, const db::Error& e) {
    const std::string text = std::string(what) + "失败：" + e.what();
    // The day log gets the prefix; the message box shows the text without it.
    WriteNonTaxLog(std::string(kLogPrefix) + text, "");
    ui::message_box(text, "错误", ui::Icon::error);
}

}  // namespace

bool commit_change(db::Query& AQuery, std::string_view what,
                   const std::function<void()>& statements) {
    try {
        statements();
        AQuery.set_sql("COMMIT");
        AQuery.exec();
        WriteNonTaxLog(std::string(kLogPrefix) + std::string(what) + "成功", "");
        return true;
    } catch (const db::Error& e) {
        // A failing rollback must not hide the first error, so its exception is swallowed and e is
        // reported instead.
        try {
            AQuery.set_sql("Rollback");
            AQuery.exec();
        } catch (const db::Error&) {
            // The connection is gone; the message below says why.
        }
        report_failure(what, e);
        return false;
    }
}

bool read_step(std::string_view what, const std::function<void()>& reads) {
    try {
        reads();
        return true;
    } catch (const db::Error& e) {
        report_failure(what, e);
        return false;
    }
}

void tell_operator(std::string_view text) {
    WriteNonTaxLog(std::string(kLogPrefix) + std::string(text), "");
    ui::message_box(text, "提示", ui::Icon::information);
}

}  // namespace paxtide::forms
