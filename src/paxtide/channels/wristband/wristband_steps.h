// What the wristband vendors do alike: their log frame, the order's sent
// rows, and the record of the exchange with the returned rows written back.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bounded_text.h"
#include "db/query.h"
#include "paxtide/channels/wristband/wristband_reply.h"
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

// The start of a vendor call: the outputs emptied, the vendor's address
// (TJyxx.serveraddr, into TJyxx.UrlStr) logged, and the order's rows.
std::vector<FieldRow> start_call(std::string_view vendor, db::Query& rows, std::string_view serial,
                                 text::Counted& respCode, text::Counted& RespMessag,
                                 std::string& PMsgMx0);

// The code and message of a reply the vendor's reader `parsed` read: "9999"
// with `name` + "返回报文为空!" for an empty reply, "9999" with `name` +
// "解析返回xml异常!" for one it could not read; a reply without a message
// has itself for its message.
ReplyCode judge(std::string_view reply, ReplyCode parsed, std::string_view name);

// The end of a vendor call: the code and message into the outputs and the
// context, PMsgMx0 the reply, the line `name` + "接口返回值:..." logged, and
// the exchange recorded with the returned rows' values.
void finish_call(std::string_view name, db::Query& log, std::string_view serial,
                 const std::vector<FieldRow>& order, const ReplyCode& r, std::string_view reply,
                 text::Counted& respCode, text::Counted& RespMessag, std::string& PMsgMx0,
                 const std::function<std::string(const FieldRow&)>& value);

// The exchange on the order's log header (step "1": no request text, the
// reply, code and message), then every returned row's value as `value`
// gives it, logged and stored (also when empty).
void record(db::Query& log, std::string_view serial, const std::vector<FieldRow>& order,
            std::string_view code, std::string_view message, std::string_view reply,
            const std::function<std::string(const FieldRow&)>& value);

}  // namespace paxtide::channels::wristband
