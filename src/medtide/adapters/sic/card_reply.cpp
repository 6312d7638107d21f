/*
 * Turns the vendor's JSON reply text into card fields, fallback values for message items and the
 * insured person's base data, with every member lookup going through Get_SuperJson_values.
 * read_card_reply fills a CardReading from a table of member pointers. fill_base_info walks
 * kBaseInfoSources and fills only slots of a BaseInfo that are still empty, so when it is called
 * several times the earliest source wins. base_info_xml then writes every slot in kBaseInfoFields
 * order. is_json_object checks nesting depth first and then parses without exceptions.
 */
#include "medtide/adapters/sic/card_reply.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "common/json_nesting.h"
#include "common/text_helpers.h"

namespace medtide::adapters::sic {
namespace {

std::string member(std::string_view json, std::string_view name) {
    return text::Get_SuperJson_values(json, name);
}

// Where each base-data field is looked for, first match first.
struct BaseInfoSource {
    std::string_view field;
    // Three slots per field; a field with fewer candidates leaves the rest as empty views, which
    // fill_base_info takes as the end of the list.
    std::array<std::string_view, 3> members;
};
// Every field named here is used through base_index, so it must also be one of kBaseInfoFields;
// bke284 and aaz501 have no row and are left as the caller set them.
constexpr BaseInfoSource kBaseInfoSources[] = {
    {"aaz500", {"card_no", "pCardno", "cardno"}},
    {"aac002", {"id_no", "pId", "id0000"}},
    {"aac003", {"pName", "xming0"}},
    {"aac004", {"pSex", "xbie00"}},
    {"aac004_mc", {"xbmc00"}},
    {"aac058", {"zjlx00", "id_type"}},
    {"aac058_mc", {"zjlxmc"}},
    {"aab034", {"fzxbm0", "insuOrg", "xzqh00"}},
    {"aab034_mc", {"fzxmc0"}},
    {"psn_no", {"psn_no"}},
    {"aae140", {"cblx00", "yblb00"}},
    {"aae140_mc", {"yblbmc"}},
    {"bkc001", {"gzztlb"}},
    {"bkc001_mc", {"gzztmc"}},
    {"bka531", {"sfjzfp"}},
    {"aac006", {"birthday", "csrq00"}},
    {"akc087", {"grzhye"}},
};

// Linear search over the fixed names, for example "aaz500" gives 2; a name not in the list gives
// kBaseInfoFields.size(), which operator[] treats as a miss.
std::size_t base_index(std::string_view field) {
    for (std::size_t i = 0; i < kBaseInfoFields.size(); ++i) {
        if (kBaseInfoFields[i] == field) return i;
    }
    return kBaseInfoFields.size();
}

}  // namespace

CardReading read_card_reply(std::string_view reply) {
    CardReading card;
    const std::pair<std::string_view, std::string CardReading::*> fields[] = {
        {"pWarnmsg", &CardReading::pWarnmsg},
        {"pErrmsg", &CardReading::pErrmsg},
        {"pStatusMsg", &CardReading::pStatusMsg},
        {"pIssuedeptid", &CardReading::pIssuedeptid},
        {"pIssuedate", &CardReading::pIssuedate},
        {"pCardtype", &CardReading::pCardtype},
        {"pCardno", &CardReading::pCardno},
        {"pIdtype", &CardReading::pIdtype},
        {"pId", &CardReading::pId},
        {"pName", &CardReading::pName},
        {"pSex", &CardReading::pSex},
        {"pBirthdate", &CardReading::pBirthdate},
        {"pCompany", &CardReading::pCompany},
        {"pAddress", &CardReading::pAddress},
        {"pTelephone", &CardReading::pTelephone},
    };
    // Each row pairs a reply member with the CardReading field it writes, so a new card field
    // needs only a new row in the table above.
    for (const auto& [name, field] : fields) card.*field = member(reply, name);
    return card;
}

std::string card_fallback(std::string_view code, const CardReading& card) {
    if (code == "cardno") return card.pCardno;
    if (code == "id0000" || code == "sfzhao") return card.pId;
    if (code == "csrq00") return card.pBirthdate;
    if (code == "address") return card.pAddress;
    if (code == "dwmc00") return card.pCompany;
    if (code == "telephone") return card.pTelephone;
    return {};
}

const std::string& BaseInfo::operator[](std::string_view field) const {
    static const std::string none;
    const std::size_t i = base_index(field);
    // An unknown name maps past the end and gets the shared empty string, whose reference stays
    // valid for the whole program.
    return i < values.size() ? values[i] : none;
}

void fill_base_info(BaseInfo& info, std::string_view json) {
    for (const auto& [field, sources] : kBaseInfoSources) {
        std::string& value = info.values[base_index(field)];
        // A value set earlier wins: when a card reply and then its pStatusMsg are read, the
        // reply's card number is kept if it had one.
        if (!value.empty()) continue;
        for (std::string_view source : sources) {
            // Empty views only pad the array; for aac003 the lookup tries pName, then xming0, and
            // stops at the empty third slot.
            if (source.empty()) break;
            // Each try overwrites the slot, so when no candidate has a value the slot ends empty.
            value = member(json, source);
            if (!value.empty()) break;
        }
    }
}

std::string base_info_xml(const BaseInfo& info) {
    std::string xml = "<baseinfo>";
    for (std::size_t i = 0; i < kBaseInfoFields.size(); ++i) {
        const std::string name(kBaseInfoFields[i]);
        // Element names come from the fixed table and go in unescaped; only values are escaped. An
        // empty value still gives its pair of tags, so the element count never changes.
        xml += "<" + name + ">" + text::xml_escape(info.values[i]) + "</" + name + ">";
    }
    return xml + "</baseinfo>";
}

bool is_json_object(std::string_view text) {
    // The depth check runs before the parser so deeply nested text is turned away first; with
    // exceptions off, malformed text comes back as a discarded value instead of throwing.
    if (!text::json_nesting_within(text)) return false;
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    return !doc.is_discarded() && doc.is_object();
}

TransReply read_trans_reply(std::string_view reply) {
    return {member(reply, "retCode"), member(reply, "retMsg")};
}

}  // namespace medtide::adapters::sic
