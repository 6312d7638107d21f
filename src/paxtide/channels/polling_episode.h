// Waiting for a payer (or a refund) with the polling form, as every function
// channel does it after a reply that left the outcome open: the form shows
// the order of the transaction context and queries it in the channel's style
// until it sees a definite outcome, the query limit or the operator's cancel.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace paxtide::channels {

// How the form queries the order: the channel code choosing the query style
// and what that style sends (the form fields to an address, or a request
// text).
struct PollingQuery {
    std::string_view channel;
    std::string_view url = {};
    std::vector<std::string> fields = {};
    std::string_view request = {};
    // The platform's and the channel's serials the form shows, where the
    // channel keeps its own; otherwise those of the transaction context.
    std::optional<std::string_view> platform_serial = {};
    std::optional<std::string_view> channel_serial = {};
};

// Shows the form for order `serial` (a refund shows the refunded payment's
// barcode and serials) and keeps its outcome in TJyxx.FormState ("OK" or
// "Cancel"), logged.
void wait_for_outcome(std::string_view serial, const PollingQuery& query);

}  // namespace paxtide::channels
