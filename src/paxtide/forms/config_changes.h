// How the vendor configuration forms talk to the hospital database: every
// change is committed at once (whatever the calling host asked of other
// calls: the configuration is the hospital's, not part of a payment), and a
// database error rolls the change back whole, is shown to the operator and
// goes to the day log.
#pragma once

#include <functional>
#include <string_view>

#include "db/query.h"

namespace paxtide::forms {

// Runs the statements of one change, then "COMMIT", and logs "<what>成功".
// On a database error: "Rollback", a message "<what>失败：<the database's
// text>", a log line; false.
bool commit_change(db::Query& AQuery, std::string_view what,
                   const std::function<void()>& statements);

// Runs a read; on a database error the same message and log line; false.
bool read_step(std::string_view what, const std::function<void()>& reads);

// A refusal or failure the operator is told about, also logged.
void tell_operator(std::string_view text);

}  // namespace paxtide::forms
