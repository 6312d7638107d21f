// The steps both exchanges through request.txt share: registering the slots
// of the returned items, waiting for the reply in the waiting form, and
// writing the returned values back into the message store.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "db/query.h"
#include "medtide/adapters/file_exchange/request_file.h"
#include "ui/modal_result.h"

namespace medtide::file_exchange {

// Empties the reply texts of TYbjk, sets the slot limit and registers, in
// MXID00 order, the order's ZY_YBFSZX items returned by the front end
// (FSLX00 '2' or '3') of the node given (of every node when none), one slot
// each up to the limit.
void register_slots(db::Query& AQuery, std::string_view ADDLSH0,
                    std::optional<std::string_view> AJDBM00, int ALimit);

// Saves the request as request.txt in the exchange folder at the directory
// setting, replacing any earlier one in one step. Throws
// platform::FileStoreError.
void save_request(std::string_view directory, const RequestList& lines);

enum class WaitingTimer { new_style, daily_list };

// Shows the waiting form for the exchange of AInterfaceCode with its polling
// timer until the reply has been read or the operator has given up.
ui::ModalResult wait_for_reply(std::string_view AInterfaceCode, std::string_view ADisplayName,
                               WaitingTimer ATimer);

// Writes each slot that received a value into the order's item of its code
// (only codes in AOnly when given), then the reply flag under "reply". Never
// commits.
void write_back(db::Query& AQuery, std::string_view ADDLSH0,
                const std::optional<std::set<std::string>>& AOnly = std::nullopt);

}  // namespace medtide::file_exchange
