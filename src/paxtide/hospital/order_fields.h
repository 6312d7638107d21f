// The message fields of an order as the payment log keeps them
// (BM_ZFRZMX): every channel builds its request from them and writes the
// reply back into them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/query.h"

namespace paxtide {

// One message field of an order (a BM_ZFRZMX row). Everything is trimmed but
// VALUE0 and XML000: fixed-width messages need their values as stored.
struct FieldRow {
    std::string CSLXMC, ZDBM00, ZDSM00, VALUE0, FSLX00, SFJM00, XML000;
    int MXID00 = 0;
    int BWCD00 = 0;
};

// The order's field rows in MXID00 order. Passes db::Error on.
std::vector<FieldRow> order_rows(db::Query& query, std::string_view serial);
// Returned fields: FSLX00 "1" or "2".
bool is_returned(const FieldRow& row);

}  // namespace paxtide
