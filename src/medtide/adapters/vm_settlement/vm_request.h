// What the VM multi-point platform is sent: the XML request built from the
// order's items in the message store, and the address it goes to.
#pragma once

#include <string>
#include <string_view>

#include "db/query.h"

namespace medtide::adapters::vm_settlement {

// The request of order ADDLSH0 on the side of the context: the declaration
// (utf-8), then "<request>" with a "<Header>" and a "<Body>" holding the
// items sent of those nodes in item order, every line ending in CR LF. The
// Body item "token" is the element <token> with AToken, or the context's
// electronic-voucher token when AToken is empty. Values and the token go
// out escaped as XML text: an item's stored element is sent as it stands
// when it is well-formed, otherwise its value is escaped (see element_to_send).
// A database error reaches the caller.
std::string Get_VM_RequestXml(db::Query& AQuery, std::string_view ADDLSH0, std::string_view AToken);

// The request of the mobile settlement: the same, always with the context's
// electronic-voucher token.
std::string Get_YD_RequestXml(db::Query& AQuery, std::string_view ADDLSH0);

// The element an item is sent as: its stored element XML000 when that is
// well-formed XML (or empty); when it is "<code>value</code>" with a value
// that breaks it (a bare "<" or "&"), the value escaped; otherwise the
// element built from the code and the value sent (JKFSZ0), escaped.
std::string element_to_send(std::string_view code, std::string_view value,
                            std::string_view stored_element);

// The service address of an interface: the base address followed by
// "/settlement" for the outpatient charge (20014), the base address itself
// for every other number.
std::string Get_VM_Url(std::string_view ABaseUrl, double AJKLXBH);

}  // namespace medtide::adapters::vm_settlement
