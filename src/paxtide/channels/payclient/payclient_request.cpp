/*
 * Builds the JSON-shaped request texts sent to the platform client. The two set-up requests are
 * built from the transaction context TJyxx. Get_JSON instead reads the order's field rows from
 * BM_ZFRZMX in two groups, "param" and "extra", and joins them between transType and notes. Every
 * name and value passes through member, which escapes it. Get_JSON also leaves the joined param
 * and extra members in TJyxx.
 */
#include "paxtide/channels/payclient/payclient_request.h"

#include <exception>
#include <utility>
#include <vector>

#include "common/gbk.h"
#include "common/text_helpers.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/hospital/host_lookups.h"

namespace paxtide {
namespace {

// "name":"value", both escaped as JSON strings: a quote or backslash in a
// patient's name or a remark must not end the string or add members.
std::string member(std::string_view name, std::string_view value) {
    return "\"" + text::json_escape(name) + "\":\"" + text::json_escape(value) + "\"";
}

using FieldRows = std::vector<std::pair<std::string, std::string>>;

// The order's field rows of one group, in message order, trimmed.
FieldRows field_rows(db::Query& q, std::string_view ADDLSH0, std::string_view group) {
    // Ordering by MXID00 fixes the order of the members in the request. The same query object
    // serves both groups, so it is closed before returning.
    q.set_sql(
        "select ZDBM00,VALUE0 from BM_ZFRZMX where DDLSH0=:lvDDLSH0 and CSLXMC=:lvCSLXMC "
        "order by MXID00");
    q.param("lvDDLSH0", ADDLSH0);
    q.param("lvCSLXMC", group);
    q.open();
    FieldRows rows;
    for (; !q.eof(); q.next()) {
        rows.emplace_back(text::Trim(q.field("ZDBM00").as_string()),
                          text::Trim(q.field("VALUE0").as_string()));
    }
    q.close();
    return rows;
}

}  // namespace

std::string payclient_setup_request(std::string_view transType) {
    // This overwrites TJyxx.param, so after a set-up request it holds the set-up members and no
    // longer an order's.
    TJyxx.param = member("serveraddr", TJyxx.serveraddr) + "," + member("appid", TJyxx.appid) +
                  "," + member("appsecret", TJyxx.appsecret);
    return "{" + member("transType", transType) + ",\"param\":{" + TJyxx.param + "}," +
           member("notes", TJyxx.notes) + "}";
}

std::string side_service_setup_request(std::string_view appid, std::string_view appsecret,
                                       std::optional<std::string_view> notes) {
    std::string request = "{" + member("transType", "hop.trade.setinfo") + ",\"param\":{" +
                          member("serveraddr", TJyxx.serveraddr) + "," + member("appid", appid) +
                          "," + member("appsecret", appsecret) + "}";
    // Without notes the request closes right after param:
    // {"transType":"hop.trade.setinfo","param":{...}}.
    if (notes) request += "," + member("notes", *notes);
    return request + "}";
}

std::string Get_JSON(db::Query& AQuery, std::string_view ADDLSH0, double AJKLXBH) {
    TJyxx.transType = Get_JKLXMC(AQuery, AJKLXBH, 1);
    // Type 0 reads no field rows, and ADDLSH0 is ignored.
    if (AJKLXBH == 0) return payclient_setup_request(TJyxx.transType);
    try {
        const FieldRows params = field_rows(AQuery, ADDLSH0, "param");
        const FieldRows extras = field_rows(AQuery, ADDLSH0, "extra");
        // Every param member carries its comma: extra always follows.
        TJyxx.param.clear();
        // Rows (a,1),(b,2) give "a":"1","b":"2", with a trailing comma that the extra member
        // closes.
        for (const auto& [name, value] : params) TJyxx.param += member(name, value) + ",";
        TJyxx.extra.clear();
        for (const auto& [name, value] : extras) {
            if (!TJyxx.extra.empty()) TJyxx.extra += ",";
            TJyxx.extra += member(name, value);
        }
        std::string request =
            "{" + member("transType", TJyxx.transType) + ",\"param\":{" + TJyxx.param;
        // With extra rows the text ends "extra":{...},"notes":"..."}}, which puts notes inside
        // param. Without them it ends "extra":""},"notes":"..."}, so notes sits at the top level.
        if (!extras.empty()) {
            request += "\"extra\":{" + TJyxx.extra + "}," + member("notes", TJyxx.notes) + "}}";
        } else {
            request += "\"extra\":\"\"}," + member("notes", TJyxx.notes) + "}";
        }
        return request;
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace paxtide
