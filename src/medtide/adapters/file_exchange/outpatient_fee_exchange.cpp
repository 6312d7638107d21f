/*
 * Carries out the outpatient resend form's side of the exchange through forms::FeeListExchange. It
 * readies the folders, writes the legacy "[yjjzsf]" fee-list request into the YBJK directory, and
 * runs the waiting form on its legacy timer. prepare reads Login.ini into TYbjk and sets
 * request_dir, and write_request uses the YBJK_DIR that prepare read. wait_for_reply sets the
 * interface code the legacy reader compares against, and drops the shares without a login when the
 * wait ends.
 */
#include "medtide/adapters/file_exchange/outpatient_fee_exchange.h"

#include "medtide/adapters/file_exchange/exchange_folders.h"
#include "medtide/adapters/file_exchange/exchange_steps.h"
#include "medtide/adapters/file_exchange/reply_checks.h"
#include "medtide/context/insurance_context.h"
#include "medtide/forms/ybjk_splash_form.h"

namespace medtide::file_exchange {
namespace {

// The section of both the request heading and the legacy reply.
constexpr const char* kSection = "yjjzsf";

// The folder at the setting made ready; false when it cannot be.
bool ready(const std::string& directory) {
    // Any error reaching the folder, including an unconfigured setting, reads as not ready.
    try {
        auto folder = exchange_folder(directory);
        // The folder is created when it is missing, then both exchange files are removed so no
        // stale reply is read.
        if (!folder->make_folder()) return false;
        folder->remove(kReplyFile);
        folder->remove(kRequestFile);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

RequestList fee_list_request(const forms::FeeListRequest& request) {
    // Fixed fields in the front end's order: reply fields go out blank and the three payment
    // fields go out as "0".
    RequestList lines = {"[" + std::string(kSection) + "]",
                         request_item("request", "TRUE"),
                         request_item("success", ""),
                         request_item("error", ""),
                         request_item("cardno", ""),
                         request_item("id0000", ""),
                         request_item("bqbm00", ""),
                         request_item("cfxms0", request.fee_lines),
                         request_item("sfzhao", request.identity),
                         request_item("xming0", request.name),
                         request_item("xbie00", request.sex),
                         request_item("csrq00", request.birth_date),
                         request_item("zhzfe0", "0"),
                         request_item("grzfe0", "0"),
                         request_item("jjzfe0", "0"),
                         request_item("yy_djlsh0", request.settlement),
                         request_item("zyqsrq", ""),
                         request_item("zyjzrq", ""),
                         "[yjjzsfmx]"};
    // After "[yjjzsfmx]", each row's values follow one per line, row after row, with nothing
    // between rows.
    for (const auto& row : request.rows) {
        for (const std::string& value : row) lines.push_back(request_text(value));
    }
    return lines;
}

std::string OutpatientFeeExchange::prepare() {
    read_login_ini();
    if (!ready(TYbjk.YBJK_DIR)) {
        return "医保交换文件的目录" + TYbjk.YBJK_DIR + "创建不成功,请与系统管理员联系!";
    }
    // The NHJK folder is checked only when it differs from YBJK, avoiding a second pass over the
    // same folder.
    if (TYbjk.NHJK_DIR != TYbjk.YBJK_DIR && !ready(TYbjk.NHJK_DIR)) {
        return "农合医疗交换文件的目录" + TYbjk.NHJK_DIR + "创建不成功,请与系统管理员联系!";
    }
    TYbjk.request_dir = TYbjk.YBJK_DIR;
    return {};
}

void OutpatientFeeExchange::write_request(const forms::FeeListRequest& request) {
    save_request(TYbjk.YBJK_DIR, fee_list_request(request));
}

ui::ModalResult OutpatientFeeExchange::wait_for_reply() {
    struct DropShares {
        ~DropShares() { drop_unconnected_shares(); }
    } drop_shares;
    // The legacy reply answers the request's section.
    TYbjk.interface_code = kSection;
    forms::TfrmYBJK_Splash form(reply_checks());
    form.Timer_YJJZSF.set_enabled(true);
    return form.ShowModal();
}

void show_outpatient_resend(hisdb* db) {
    // The exchange lives on the stack while the form runs modally, and the form holds it by
    // reference.
    OutpatientFeeExchange exchange;
    forms::TfrmMZSF_YBZDRQFYFS form(db, exchange);
    form.ShowModal();
}

}  // namespace medtide::file_exchange
