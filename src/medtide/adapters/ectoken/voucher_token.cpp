#include "medtide/adapters/ectoken/voucher_token.h"

#include "common/text_helpers.h"

namespace medtide::adapters::ectoken {

std::string identity_token_of(std::string_view cached_answer) {
    const std::string data = text::Get_SuperJson_values(cached_answer, "data");
    if (data.empty()) return {};
    return text::Get_SuperJson_values(data, "identity_token");
}

std::string Get_ECTOKEN(db::Query& AQuery, std::string_view AKey, std::string_view AKind) {
    const bool voucher_settlement = AKind == kVoucherSettlementKind;
    try {
        AQuery.close();
        if (voucher_settlement) {
            // The key is the voucher's order number: it names the readings of
            // that order, never a row id. Of several readings the newest
            // holds the token in force.
            AQuery.set_sql(
                "select HCXX00,ECTOKEN from BM_JKFHZ0 where DDLSH0=:LDDLSH0 order by ID0000 desc");
        } else {
            AQuery.set_sql("select ECTOKEN from BM_JKFHZ0 where DDLSH0=:LDDLSH0 ");
        }
        AQuery.param("LDDLSH0", AKey);
        AQuery.open();
        std::string token;
        if (!AQuery.eof()) {
            if (voucher_settlement) token = identity_token_of(AQuery.field("HCXX00").as_string());
            if (token.empty()) token = text::Trim(AQuery.field("ECTOKEN").as_string());
        }
        AQuery.close();
        return token;
    } catch (const std::exception&) {
        AQuery.close();
        return {};
    }
}

}  // namespace medtide::adapters::ectoken
