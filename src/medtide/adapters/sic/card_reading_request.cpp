/*
 * Builds what the YH card reading is asked with, from the shared TJkxx context.
 * card_reading_request first tries the database route, which applies only for module 7, version
 * 5.0 and an empty ReadCardInfoNote. That route wraps the module code, the voucher order and the
 * card type in a small XML for Get_Public_Request. When it yields nothing, Get_DDJS_ReadCardParam
 * assembles a JSON object with the local JsonObject writer, choosing settings by outpatient or
 * inpatient side.
 */
#include "medtide/adapters/sic/card_reading_request.h"

#include <string_view>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "medtide/context/insurance_context.h"
#include "medtide/hospital/insurance_lookups.h"

namespace medtide::adapters::sic {
namespace {

// Any side other than "0" counts as inpatient.
bool outpatient() {
    return TJkxx.MZZYBZ == "0";
}

// The order number of the electronic voucher the HIS scanned, when it gave
// one.
const std::string& voucher_order() {
    return TJkxx.DDLSH0_In;
}

// Appends members in call order to a text that starts with "{"; done returns the text with the
// closing brace and leaves the object unchanged.
class JsonObject {
  public:
    void text(std::string_view name, std::string_view value) {
        member(name);
        out_ += "\"" + text::json_escape(value) + "\"";
    }
    // A setting that is a number goes unquoted; a malformed one counts as 0
    // rather than breaking the object.
    void number(std::string_view name, std::string_view value) {
        member(name);
        out_ += text::FloatTostr_bd(text::strToFloat_bd(value), "0");
    }
    std::string done() { return out_ + "}"; }

  private:
    void member(std::string_view name) {
        // A size above 1 means a member already follows the brace, so a comma goes first: the
        // first member gives {"a":…, the second adds ,"b":….
        out_ += out_.size() > 1 ? ",\"" : "\"";
        out_ += text::json_escape(name);
        out_ += "\":";
    }
    std::string out_ = "{";
};

// Wrapping both in commas matches only whole entries: in "operator_id,operator_name",
// "operator_id" is found but "operator_idType" is not. Blanks are not trimmed, so "a, b" does not
// leave out "b".
bool left_out(std::string_view list, std::string_view name) {
    if (list.empty()) return false;
    const std::string padded = "," + std::string(list) + ",";
    return padded.find("," + std::string(name) + ",") != std::string::npos;
}

}  // namespace

std::string Get_DDJS_ReadCardParam() {
    const bool mz = outpatient();
    // A token, a scanned voucher order or card type "06" each switch the read type to "06".
    const bool voucher = !TJkxx.ECToken.empty() || !voucher_order().empty() || TJkxx.BKE284 == "06";
    JsonObject json;
    json.number("nDeviceType", TJkxx.nDeviceType);
    json.number("nCom", TJkxx.nCom);
    json.number("nBaud", TJkxx.nBaud);
    json.text("pRegion", TJkxx.pRegion);
    json.text("pDeptID", TJkxx.pDeptID);
    json.text("pDeptKey", TJkxx.pDeptKey);
    json.text("pReadType", voucher ? "06" : TJkxx.pReadType);
    json.text("from", mz ? TJkxx.appid_MZ : TJkxx.appid_ZY);
    json.text("termid", mz ? TJkxx.termid_MZ : TJkxx.termid_ZY);
    json.text("userid", mz ? TJkxx.userid : TJkxx.userid_ZY);
    json.text("userpw", mz ? TJkxx.userpw : TJkxx.userpw_ZY);

    const std::string& list = mz ? TJkxx.ReadCardInfoNote : TJkxx.ReadCardInfoNote_ZY;
    // operator_type is the only member here that depends on the side rather than on a setting.
    const std::pair<std::string_view, std::string> operator_block[] = {
        {"operator_hisId", TJkxx.operator_hisId},   {"operator_id", TJkxx.operator_id},
        {"operator_idType", TJkxx.operator_idType}, {"operator_name", TJkxx.operator_name},
        {"operator_type", mz ? "001" : "002"},
    };
    for (const auto& [name, value] : operator_block) {
        if (!left_out(list, name)) json.text(name, value);
    }
    json.text("orgUser", TJkxx.orgUser);
    json.text("orgPwd", TJkxx.orgPwd);
    return json.done();
}

std::string card_reading_request_from_database(db::Query& AQuery) {
    // This test reads the outpatient list ReadCardInfoNote on both sides.
    if (TJkxx.MKDM00 != "7" || TJkxx.XTDM00 != "5.0" || !TJkxx.ReadCardInfoNote.empty()) return {};
    // Card type: the configured BKE284, else "06" when a voucher order was scanned, else "01".
    const std::string card_type = !TJkxx.BKE284.empty()      ? TJkxx.BKE284
                                  : !voucher_order().empty() ? std::string("06")
                                                             : std::string("01");
    // Each value is escaped before it goes into the XML.
    const std::string input = "<INXML><MKDM00>" + text::xml_escape(TJkxx.MKDM00) +
                              "</MKDM00><PZDDH0>" + text::xml_escape(voucher_order()) +
                              "</PZDDH0><BKE284>" + text::xml_escape(card_type) +
                              "</BKE284></INXML>";
    return Get_Public_Request(AQuery, "YH", "2", text::FloatTostr_bd(TJkxx.JKLXBH), TJkxx.MZZYBZ,
                              TJkxx.CZY000, TJkxx.CZYKS0, TJkxx.BRID00, 0, voucher_order(), input);
}

std::string card_reading_request(db::Query& AQuery) {
    std::string request = card_reading_request_from_database(AQuery);
    // An empty result, whether the route did not apply or the database gave none, leads to the
    // parameter text.
    return request.empty() ? Get_DDJS_ReadCardParam() : request;
}

}  // namespace medtide::adapters::sic
