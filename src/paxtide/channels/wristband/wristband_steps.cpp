#include "paxtide/channels/wristband/wristband_steps.h"

#include "paxtide/context/pay_log.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/hospital/payment_log.h"

namespace paxtide::channels::wristband {
namespace {

constexpr std::string_view kDashes = "----------------------";

void log(std::string_view line) {
    WriteNonTaxLog(line, TJyxx.Log_Title);
}

}  // namespace

void log_step(std::string_view vendor, std::string_view label) {
    log(std::string(kDashes) + std::string(vendor) + ".腕带付床头卡" + std::string(label) +
        std::string(kDashes));
}

void log_plain(std::string_view line) {
    WriteNonTaxLog(line, TJyxx.Log_Title, "N");
}

std::vector<const FieldRow*> sent_rows(const std::vector<FieldRow>& order) {
    std::vector<const FieldRow*> sent;
    std::string recorded;
    for (const FieldRow& row : order) {
        if (row.FSLX00 != "0" && row.FSLX00 != "2") continue;
        sent.push_back(&row);
        if (!recorded.empty()) recorded += "&";
        recorded += row.XML000;
        log("[" + row.ZDSM00 + "]:" + row.ZDBM00 + "=" + row.VALUE0);
    }
    TJyxx.InXmlStr = recorded;
    return sent;
}

void record(db::Query& log_query, std::string_view serial, const std::vector<FieldRow>& order,
            std::string_view code, std::string_view message, std::string_view reply,
            const std::function<std::string(const FieldRow&)>& value) {
    Update_YN_ZFRZ00(log_query, serial, code, message, "", reply, "", "1");
    for (const FieldRow& row : order) {
        if (!is_returned(row)) continue;
        const std::string returned = value(row);
        log("[" + row.ZDSM00 + "]:" + row.ZDBM00 + "=" + returned);
        Update_ZFRZMX_JKFHZ0(log_query, serial, row.ZDBM00, returned);
    }
}

}  // namespace paxtide::channels::wristband
