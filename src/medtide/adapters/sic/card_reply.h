// Reading what the YH vendor's card reader and transactions answer (JSON):
// the card fields, the values the message store's items take from them, and
// the insured person's base data cached after a successful card swipe of an
// inpatient. Pure text work: nothing here touches the database or a library.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "medtide/context/insurance_context.h"

namespace medtide::adapters::sic {

// The warning, error and qualification texts and the device-card fields of
// a card reply; a field that is missing or unreadable is empty (a reply that
// is not a JSON object gives all fields empty).
CardReading read_card_reply(std::string_view reply);

// The value a returned item takes from the card fields when the reply has
// none of its own: "cardno" the card number, "id0000" and "sfzhao" the
// identity number, "csrq00" the birth date, "address", "dwmc00" the company,
// "telephone"; "" for any other code.
std::string card_fallback(std::string_view code, const CardReading& card);

// The insured person's base data, in the order of the cache's elements.
inline constexpr std::array<std::string_view, 19> kBaseInfoFields = {
    "bke284", "aaz501",    "aaz500", "aac002",    "aac003", "aac004", "aac004_mc",
    "aac058", "aac058_mc", "aab034", "aab034_mc", "psn_no", "aae140", "aae140_mc",
    "bkc001", "bkc001_mc", "bka531", "aac006",    "akc087"};

struct BaseInfo {
    std::array<std::string, kBaseInfoFields.size()> values;
    const std::string& operator[](std::string_view field) const;
};

// Fills every field of `info` that is still empty from the first non-empty
// member of its list in the JSON object `json` (card number from "card_no",
// "pCardno" or "cardno", identity number from "id_no", "pId" or "id0000",
// and so on); bke284 and aaz501 are never filled.
void fill_base_info(BaseInfo& info, std::string_view json);

// "<baseinfo>" followed by one element per field, the values escaped as XML
// text, and "</baseinfo>".
std::string base_info_xml(const BaseInfo& info);

// True when the text is a JSON object (and nests no deeper than any reply).
bool is_json_object(std::string_view text);

// The return code and message of a transaction reply ("retCode", "retMsg").
struct TransReply {
    std::string retCode;
    std::string retMsg;
};
TransReply read_trans_reply(std::string_view reply);

}  // namespace medtide::adapters::sic
