// The XML request of the multi-point platforms (the YL library and the VM
// service take the same shape), built from an order's items in the message
// store.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "db/query.h"
#include "medtide/hospital/message_items.h"

namespace medtide::adapters {

// The declaration with the encoding given, then "<request>" with a
// "<Header>" and a "<Body>" holding, for every item sent of that node in item
// order, the element `element_of` makes of it; every line ends in CR LF. A
// database error reaches the caller.
std::string request_xml(db::Query& AQuery, std::string_view AMZZYBZ, std::string_view ADDLSH0,
                        std::string_view encoding,
                        const std::function<std::string(const MessageItem&)>& element_of);

}  // namespace medtide::adapters
