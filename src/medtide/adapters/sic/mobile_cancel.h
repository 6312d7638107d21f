// The reversal of a mobile settlement at the YH platform (interface 20015):
// the cancel request built from the outpatient settlement, sent through
// SicClient, and the platform's answer.
#pragma once

#include <optional>
#include <string>

#include "db/query.h"

namespace medtide::adapters::sic {

// The cancel request {"func":"fsi.mmpay.hoptrade.cancel","param":{...}} for
// the settlement AJZDH00 of patient ABRID00: the charge and the settlement
// are both named by the settlement's monitor id, the cancel by its document
// serial; the card, name, operator and identity number follow. Nothing when
// the settlement is not found. A database error reaches the caller.
std::optional<std::string> Get_MobileCancelJson(db::Query& AQuery, double ABRID00, double AJZDH00);

}  // namespace medtide::adapters::sic
