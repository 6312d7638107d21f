// The YH vendor's transaction request, built from the order's items in the
// message store: the request's members in item order, its "extra" member an
// object of the items of node "extra", and that object's "hisExtra" member
// an object of the items of node "hisExtra". Every value is a JSON string.
#pragma once

#include <string>
#include <string_view>

#include "db/query.h"

namespace medtide::adapters::sic {

// The request of order ADDLSH0 on side AMZZYBZ. An object without items is
// "{}". A database error reaches the caller.
std::string Get_DDJS_TransJson(db::Query& AQuery, std::string_view AMZZYBZ,
                               std::string_view ADDLSH0);

}  // namespace medtide::adapters::sic
