// Exe_RQD_FileTrans: the daily list of an inpatient's fees sent to the
// insurance front end (one day, a batch, or the reversal of an upload).
#include <array>
#include <set>

#include "common/text_helpers.h"
#include "medtide/adapters/file_exchange/archive_copies.h"
#include "medtide/adapters/file_exchange/exchange_folders.h"
#include "medtide/adapters/file_exchange/exchange_steps.h"
#include "medtide/adapters/file_exchange/file_trans.h"
#include "medtide/adapters/file_exchange/reply_checks.h"
#include "medtide/adapters/file_exchange/request_file.h"
#include "medtide/context/insurance_context.h"
#include "medtide/context/interface_names.h"
#include "platform/clock.h"

namespace medtide::file_exchange {
namespace {

// The interface type of an upload's reversal. It selects the section "[rqdcx]" and leaves out the
// fee lines. Every other type sends "[rqdsc]" followed by "[rqdmx]".
constexpr double kReversal = 5003;

// One value of a fee line: the column of the joined row it is read from, and what is sent when
// that column is absent or blank after trimming.
struct DetailValue {
    std::string_view column;
    std::string_view fallback;  // empty stands for today's date (CZRQ00)
};

// The 21 lines of one fee line, the unit written twice as the front end
// expects.
constexpr std::array<DetailValue, 21> kDetailLine = {{
    {"YBZYH0", "0"},  {"MRN000", "0"},  {"MXID00", "0"},  {"XM0000", "无"}, {"BRZJBH", ""},
    {"YYKSBM", "无"}, {"YYKSMC", "无"}, {"YYBQMC", "无"}, {"RYCWH0", "无"}, {"CZRQ00", ""},
    {"XMBH00", "无"}, {"XMMC00", "无"}, {"GYTJ00", "无"}, {"YPPL00", "无"}, {"XMGG00", "无"},
    {"JX0000", "无"}, {"XMDW00", "无"}, {"XMDW00", "无"}, {"XMSL00", "0"},  {"XMDJ00", "0"},
    {"XMJE00", "0"},
}};

// Appends, in MXID00 order and as code=value lines, the order's items sent to the front end
// (FSLX00 '1' or '3') of every node. The query is closed before and after so the next step can
// reuse it.
void add_items(db::Query& q, std::string_view order, RequestList& lines) {
    q.close();
    q.set_sql(
        "select JKFSBM, JKFSZ0 from ZY_YBFSZX where DDLSH0=:LvDDLSH0 and FSLX00 in ('1','3') "
        "order by MXID00");
    q.param("LvDDLSH0", order);
    q.open();
    for (; !q.eof(); q.next()) {
        lines.push_back(request_item(q.field("JKFSBM").as_string(), q.field("JKFSZ0").as_string()));
    }
    q.close();
}

void add_detail_lines(db::Query& q, std::string_view order, RequestList& lines) {
    // The date is taken once per call, so every row of one request that lacks CZRQ00 gets the same
    // yyyymmdd date.
    const std::string today = platform::yyyymmdd(platform::clock().now());
    q.close();
    q.set_sql(
        "Select  a.*,b.*,c.*   from ZY_YBFSMX a,ZY_YBJK00 b,ZY_BRXXB0 C where  "
        "a.DDLSH0=b.DDLSH0 and b.zyid00=c.zyid00 and b.DDLSH0=:LvDDLSH0 order by a.MXID00");
    q.param("LvDDLSH0", order);
    q.open();
    for (; !q.eof(); q.next()) {
        // Each row adds exactly 21 lines in kDetailLine's order. For example, a row with a blank
        // XM0000 sends "无", and a row with an empty CZRQ00 sends today's date.
        for (const DetailValue& d : kDetailLine) {
            std::string value =
                q.has_field(d.column) ? text::Trim(q.field(d.column).as_string()) : "";
            if (value.empty()) value = d.column == "CZRQ00" ? today : std::string(d.fallback);
            lines.push_back(request_text(value));
        }
    }
    q.close();
}

// The codes of the order's items in one node.
std::set<std::string> codes_of_node(db::Query& q, std::string_view order, std::string_view node) {
    std::set<std::string> codes;
    q.close();
    // The node compared here is the section text itself, so only items stored under "[rqdsc]" or
    // "[rqdcx]" are written back.
    q.set_sql("select JKFSBM from ZY_YBFSZX where DDLSH0=:LvDDLSH0 and JDBM00=:LvJDBM00");
    q.param("LvDDLSH0", order);
    q.param("LvJDBM00", node);
    q.open();
    for (; !q.eof(); q.next()) codes.insert(q.field("JKFSBM").as_string());
    q.close();
    return codes;
}

}  // namespace

int Exe_RQD_FileTrans(db::Query& AQuery, db::Query& AQuery2, std::string_view ADDLSH0,
                      const text::TextOut& AResult, double /*AID0000*/, double AJKLXBH) {
    const std::string section = AJKLXBH == kReversal ? "[rqdcx]" : "[rqdsc]";
    const std::string name = Get_DDJS_JKMC(AJKLXBH, "0");
    // The name of the archive copies: the order, the patient's name from TBrxx, and the interface
    // name.
    const std::string base_name = std::string(ADDLSH0) + "_" + TBrxx.BRXM00 + "_" + name;
    RequestList request{section};
    std::set<std::string> section_codes;
    try {
        add_items(AQuery, ADDLSH0, request);
        if (AJKLXBH != kReversal) {
            request.emplace_back("[rqdmx]");
            add_detail_lines(AQuery2, ADDLSH0, request);
        }
        // Slots are registered for the returned items of every node, up to kDailyListSlotLimit.
        // register_slots cuts a larger limit to kReplySlotCount.
        register_slots(AQuery, ADDLSH0, std::nullopt, kDailyListSlotLimit);
        // This runs after register_slots has closed AQuery. The set limits write_back to the
        // section node's codes.
        section_codes = codes_of_node(AQuery, ADDLSH0, section);
        // The request is saved only after the slots and codes are ready, so a reply that comes
        // back at once finds its slots registered.
        save_request(TYbjk.YBJK_DIR, request);
    } catch (const std::exception& e) {
        AResult.write(name + " 医保接口交互失败!" + e.what());
        return 0;
    }
    Backup_RequestFile(request, TYbjk.log_title, base_name);
    // Names the reply's archive copy of this exchange after the request's copy.
    set_reply_archive_name(base_name);

    // A given-up wait returns 0 and writes nothing to AResult.
    if (wait_for_reply(section, name, WaitingTimer::daily_list) != ui::mrOk) return 0;
    try {
        // Only codes of the section's node are written, then the reply flag under "reply"; no
        // commit happens here.
        write_back(AQuery, ADDLSH0, section_codes);
    } catch (const std::exception& e) {
        AResult.write(name + " 医保接口交互失败!" + e.what());
        return 0;
    }
    // register_slots cleared this message; a reply reader sets it, for example when the reply
    // answers another interface type.
    if (!TYbjk.error_message.empty()) {
        AResult.write(TYbjk.error_message);
        return 0;
    }
    return 1;
}

}  // namespace medtide::file_exchange
