// Exe_YBJK_FileTrans: the request of a new inpatient interface (its items,
// the insured and uninsured sections, the fee lines in the hospital's
// layout), the wait for the front end's reply and the write-back.
#include <vector>

#include "common/gbk.h"
#include "common/text_helpers.h"
#include "medtide/adapters/file_exchange/archive_copies.h"
#include "medtide/adapters/file_exchange/exchange_folders.h"
#include "medtide/adapters/file_exchange/exchange_log.h"
#include "medtide/adapters/file_exchange/exchange_steps.h"
#include "medtide/adapters/file_exchange/file_trans.h"
#include "medtide/adapters/file_exchange/reply_checks.h"
#include "medtide/adapters/file_exchange/request_file.h"
#include "medtide/context/insurance_context.h"
#include "medtide/hospital/message_store.h"

namespace medtide::file_exchange {
namespace {

// Appended to the display name in every failure message of this exchange.
constexpr std::string_view kFailed = " 医保接口交互失败!";

struct Request {
    RequestList lines;
    // Each item as code(name)=value, for the log.
    std::vector<std::string> readable;
};

// The admission number set in TYbjk wins; otherwise the patient's own is used.
std::string admission_number() {
    return TYbjk.ZYH000.empty() ? TBrxx.ZYH000 : TYbjk.ZYH000;
}

// The order's items of one node that go to the front end (FSLX00 '1' or '3'),
// in MXID00 order, as code=value or, in the insured sections, name=value.
void add_items(db::Query& q, std::string_view order, std::string_view node, bool by_name,
               Request& r) {
    q.close();
    q.set_sql(
        "select JKFSBM, JKFSMC, JKFSZ0 from ZY_YBFSZX where DDLSH0=:LvDDLSH0 and "
        "nvl(JDBM00,'Body')=:LvJDBM00 and FSLX00 in ('1','3') order by MXID00");
    q.param("LvDDLSH0", order);
    q.param("LvJDBM00", node);
    q.open();
    for (; !q.eof(); q.next()) {
        const std::string code = text::Trim(q.field("JKFSBM").as_string());
        const std::string name = text::Trim(q.field("JKFSMC").as_string());
        const std::string value = text::Trim(q.field("JKFSZ0").as_string());
        // The insured sections go out as name=value; the interface's own node goes out as
        // code=value.
        r.lines.push_back(request_item(by_name ? name : code, value));
        r.readable.push_back(code + "(" + name + ")=" + value);
    }
    q.close();
}

// A column of the hospital's fee-line layout. A width below 1 sends the value uncut.
struct Column {
    std::string name;
    std::string fallback;
    double width = 0;
};

// The fee lines: per line, one value per column the hospital's layout sends.
void add_fee_lines(db::Query& q, db::Query& layout, std::string_view order, Request& r) {
    // The fee-line section is sent only when Get_YBFS_Count for "2" is positive.
    if (Get_YBFS_Count(q, "2", order, "") <= 0) return;
    r.lines.push_back("[syzysfmx]");
    std::vector<Column> columns;
    layout.close();
    layout.set_sql(
        "select ZDBH00, KZMRZ0, ZDLXCD from ZY_XMFSDY where SYYBFS=1 and ZDBH00<>'CZRQ00' "
        "order by PXXH00");
    layout.open();
    for (; !layout.eof(); layout.next()) {
        columns.push_back({text::Trim(layout.field("ZDBH00").as_string()),
                           layout.field("KZMRZ0").as_string(), layout.field("ZDLXCD").as_float()});
    }
    layout.close();

    q.close();
    q.set_sql("select * from ZY_YBFSMX where DDLSH0=:LvDDLSH0 order by MXID00");
    q.param("LvDDLSH0", order);
    q.open();
    for (; !q.eof(); q.next()) {
        for (const Column& c : columns) {
            // A column that ZY_YBFSMX lacks, or one that is blank after trimming, takes the
            // layout's default.
            std::string value = q.has_field(c.name) ? text::Trim(q.field(c.name).as_string()) : "";
            if (value.empty()) value = c.fallback;
            // With ZDLXCD 10, for example, the value is passed through gbk_cut with 10.
            if (c.width >= 1) value = text::gbk_cut(value, static_cast<std::size_t>(c.width));
            r.lines.push_back(request_text(value));
        }
    }
    q.close();
}

Request build_request(db::Query& q, db::Query& q2, std::string_view order, std::string_view code) {
    Request r;
    // The request starts with the interface code, then "request=true", before the items of the
    // interface's own node.
    r.lines = {request_text(code), "request=true"};
    add_items(q, order, code, false, r);
    for (const std::string_view node : {"[yb0000]", "[fyb000]"}) {
        // Each insured section is added only when Get_YBFS_Count for "0" counts items in that
        // node.
        if (Get_YBFS_Count(q, "0", order, node) <= 0) continue;
        r.lines.emplace_back(node);
        add_items(q, order, node, true, r);
    }
    add_fee_lines(q, q2, order, r);
    return r;
}

}  // namespace

int Exe_YBJK_FileTrans(db::Query& AQuery, db::Query& AQuery2, std::string_view ADDLSH0,
                       const text::TextOut& AResult) {
    const std::string code = TYbjk.interface_code;
    const std::string name = TYbjk.display_name;
    const std::string failed = name + std::string(kFailed);
    const std::string base_name = new_style_base_name(ADDLSH0);
    Request request;
    try {
        request = build_request(AQuery, AQuery2, ADDLSH0, code);
        // Slots come only from the interface's node, and the full kReplySlotCount is allowed.
        register_slots(AQuery, ADDLSH0, code, kReplySlotCount);
        // The request directory set by the flow wins; otherwise the request goes to YBJK_DIR.
        const std::string& dir = TYbjk.request_dir.empty() ? TYbjk.YBJK_DIR : TYbjk.request_dir;
        save_request(dir, request.lines);
    } catch (const std::exception& e) {
        exchange_log("-->" + failed + e.what());
        AResult.write(failed + e.what());
        return 0;
    }

    // Set before the wait, so the reader's archive copy of the reply carries this exchange's name.
    set_reply_archive_name(base_name);
    if (exchange_logging()) {
        exchange_log("流水号=[" + std::string(ADDLSH0) + "] 住院号=[" + admission_number() +
                     "] 病人姓名=[" + TBrxx.BRXM00 + "]" + " 接口名称=[" + name + code +
                     "]  操作员=[" + TYbjk.CZYXM0 + "]");
        for (const std::string& item : request.readable) exchange_log(item);
        // Here the request is archived only while logging is on.
        Backup_RequestFile(request.lines, TYbjk.log_title, base_name);
    }

    if (wait_for_reply(code, name, WaitingTimer::new_style) != ui::mrOk) {
        exchange_log("-->" + failed);
        AResult.write(failed);
        return 0;
    }
    try {
        // No code filter: every slot that received a value is written.
        write_back(AQuery, ADDLSH0);
    } catch (const std::exception& e) {
        exchange_log("-->" + failed + e.what());
        AResult.write(failed + e.what());
        return 0;
    }
    // A reply to another interface, or one that withdrew its flag, is no
    // answer to this request.
    if (!TYbjk.error_message.empty()) {
        AResult.write(TYbjk.error_message);
        return 0;
    }
    // The flag is trimmed and upper-cased, so " true " counts as "TRUE".
    if (text::UpperCase(text::Trim(TYbjk.reply_flag)) != "TRUE") {
        AResult.write(failed + "返回标志:[" + TYbjk.reply_flag + "]");
        return 0;
    }
    return 1;
}

}  // namespace medtide::file_exchange
