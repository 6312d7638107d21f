// The log header columns a channel's order query or cancellation writes on
// BM_ZFRZ00: the reply, the codes and their names. The channels name their
// codes with their own state tables; the columns are the same for all.
#pragma once

#include <string>
#include <string_view>

#include "db/query.h"

namespace paxtide::channels {

// How a channel names the codes of its query and cancel replies.
struct OutcomeNames {
    std::string (*query_code)(std::string_view code);      // JYCXMC
    std::string (*trade_result)(std::string_view result);  // ZFZTMC
    std::string (*trade_state)(std::string_view state);    // QDZTMC
    // JKXYBM of an order whose trimmed trade result is "1": the platform's
    // own success code.
    std::string_view paid_code;
};

// Writes a query or cancellation outcome on the log header of order
// ADDLSH0; AUPLX00 chooses the columns: "2" payment query, "3" cancellation,
// "4" refund query, "5" stand-alone query, "6" stand-alone cancellation, "7"
// the cancelled order, anything else the remark only. Texts are trimmed and
// cut to their columns. True; passes db::Error on.
bool write_query_outcome(db::Query& AQuery, const OutcomeNames& names, std::string_view ADDLSH0,
                         std::string_view ARespCode, std::string_view AUPLX00,
                         std::string_view ABZ0000, std::string_view AOutXml,
                         std::string_view ATradeState, std::string_view ATradeResult,
                         std::string_view ARespMessage);

// The final order query as the YL and VM channels keep it on the log header
// of order ADDLSH0: kind "2" the reply (JXCXCS), the remark, the query code
// and the trade result with their names, an empty channel state and the
// verdict (JKXYBM, JKXYXX); kind "5" the same without remark and verdict.
// Texts are trimmed and cut to their columns. True; passes db::Error on.
struct QueryColumns {
    std::string_view reply, remark, code, code_name, result, result_name, verdict_code,
        verdict_message;
};
bool write_query_columns(db::Query& AQuery, std::string_view ADDLSH0, std::string_view AUPLX00,
                         const QueryColumns& columns);

}  // namespace paxtide::channels
