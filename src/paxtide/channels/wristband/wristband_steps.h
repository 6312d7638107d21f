// What the wristband vendors do alike: their log frame, the order's sent
// rows, and the record of the exchange with the returned rows written back.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/query.h"
#include "paxtide/hospital/order_fields.h"

namespace paxtide::channels::wristband {

// "----------------------" + vendor + ".腕带付床头卡" + label + the same dashes.
void log_step(std::string_view vendor, std::string_view label);
// A line without the time in front.
void log_plain(std::string_view line);

// The order's sent rows (FSLX00 "0" or "2", MXID00 order), each logged as
// "[ZDSM00]:ZDBM00=VALUE0"; their XML000 joined with "&" become
// TJyxx.InXmlStr.
std::vector<const FieldRow*> sent_rows(const std::vector<FieldRow>& order);

// The exchange on the order's log header (step "1": no request text, the
// reply, code and message), then every returned row's value as `value`
// gives it, logged and stored (also when empty).
void record(db::Query& log, std::string_view serial, const std::vector<FieldRow>& order,
            std::string_view code, std::string_view message, std::string_view reply,
            const std::function<std::string(const FieldRow&)>& value);

}  // namespace paxtide::channels::wristband
