// The statement download request of the prepaid platforms: the hospital's
// credentials at the platform, the terminal, the day and the kind, as one
// JSON text with the members in the platform's order.
#pragma once

#include <string>
#include <string_view>

namespace paxtide {

// The request for the statement of kind ADZLX00 on the day TJyxx.DZKSRQ,
// from the terminal ATermId, with the credentials of the context.
std::string statement_request(std::string_view ATermId, std::string_view ADZLX00);

// The request as it may be logged or kept: token, desKey and appKey masked.
// Only the client called gets them.
std::string kept_statement_request(std::string_view request);

}  // namespace paxtide
