// The texts exchanged with the platform client: the requests built from the
// context and from an order's payment-log field rows, and the two members of
// its reply the library reads (payclient_reply.h).
//
// Requests are compact JSON-shaped texts whose layout the client expects to
// the character: no blanks, every value a string, values inserted as they
// stand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/query.h"
#include "paxtide/channels/payclient/payclient_reply.h"

namespace paxtide {

// The set-up request of the client (interface type 0): transType, then param
// with serveraddr, appid and appsecret of the context, then notes.
std::string payclient_setup_request(std::string_view transType);

// The set-up request "hop.trade.setinfo" of the side services, with the
// application pair of their side: param with serveraddr, appid and
// appsecret, then notes when given.
std::string side_service_setup_request(std::string_view appid, std::string_view appsecret,
                                       std::optional<std::string_view> notes);

// The request of interface type AJKLXBH for order ADDLSH0: the set-up request
// for type 0; otherwise transType, then param with one member per "param"
// field row of the order (each followed by a comma), then extra (an object
// of the "extra" rows, after which notes stays inside param; or "" when the
// order has none, and notes follows param). Empty on a database error.
std::string Get_JSON(db::Query& AQuery, std::string_view ADDLSH0, double AJKLXBH);

}  // namespace paxtide
