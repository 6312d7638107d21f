/*
 * Builds the platform's statement-download request as one ordered JSON text from the transaction
 * context, the terminal and the statement kind, plus a copy with the credentials masked for
 * logging.
 */
#include "paxtide/channels/statement_request.h"

#include <nlohmann/json.hpp>

#include "common/number_text.h"
#include "common/secret_mask.h"
#include "paxtide/context/transaction_context.h"

namespace paxtide {

std::string statement_request(std::string_view ATermId, std::string_view ADZLX00) {
    // ordered_json keeps members in insertion order, which is the order the platform expects.
    nlohmann::ordered_json request;
    request["reqUrl"] = TJyxx.DzUrl;
    request["method"] = "upp.check.download.bill";
    request["version"] = "F.Z.0.1";
    request["token"] = TJyxx.token;
    request["desKey"] = TJyxx.desKey;
    request["appId"] = TJyxx.deptId;
    request["appKey"] = TJyxx.deptKey;
    request["termId"] = std::string(ATermId);
    request["operatorId"] = text::FloatTostr_bd(TJyxx.CZY000);
    request["operatorName"] = "QRO";
    request["billDate"] = TJyxx.DZKSRQ;
    request["billType"] = std::string(ADZLX00);
    // Compact output with ensure_ascii false keeps non-ASCII text as it is; invalid UTF-8 is
    // replaced rather than making dump throw.
    return request.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string kept_statement_request(std::string_view request) {
    return text::mask_json_members(request, {"token", "desKey", "appKey"});
}

}  // namespace paxtide
