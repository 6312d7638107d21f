/*
 * Downloads one day's 健康通 reconciliation statement through MstClient.dll and records it. The
 * client is loaded and pointed at DzUrl and DzPort, then mst_downloadbilldata fills caller-owned
 * buffers that read_mst_outputs decodes. The statement is written to the day's file before any
 * status is checked; it is stored and summed into a header row only when the status, buffer size
 * and total all pass. The inputs come from TJyxx, and Log_Title, inParams and outParams are
 * written back to it. FReCode stays "99" until full success, when it becomes "00".
 */
#include "paxtide/channels/mst/mst_statement.h"

#include <array>
#include <memory>
#include <string>

#include "common/gbk.h"
#include "common/message_dialog.h"
#include "common/text_helpers.h"
#include "paxtide.h"
#include "paxtide/channels/mst/mst_reply.h"
#include "paxtide/channels/statement_download.h"
#include "paxtide/channels/statement_log.h"
#include "paxtide/channels/statement_request.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/hospital/statement_file.h"
#include "paxtide/hospital/statement_store.h"

namespace paxtide {
namespace {

constexpr std::string_view kTitle = "健康通对账明细下载日志";
constexpr std::string_view kFailureCaption = "健康通平台对账失败!";
constexpr std::string_view kAddressCaption = "健康通对账服务地址与端口设置失败!";

using SetServerAddr = int32_t(PAX_CALL*)(const char* address, int32_t port);
using DownloadBillData = int32_t(PAX_CALL*)(const char* deptId, const char* deptKey,
                                            const char* termId, const char* billType,
                                            const char* billDate, char* total, char* fileName,
                                            char* content, char* warning, char* error);

// The service port as the client takes it; -1 when the setting is not one.
int32_t service_port(std::string_view setting) {
    // The line-count reader doubles as a digit parser. For example, "8080" gives 8080, while
    // "70000", "-1" or "abc" give -1.
    const long long port = reported_line_count(setting);
    return port >= 0 && port <= 65535 ? static_cast<int32_t>(port) : -1;
}

void failed(text::Counted& FReCode, text::Counted& FERRMSG, const std::string& message) {
    // Every failure in this file carries code "99" and is logged with its message.
    FReCode = "99";
    FERRMSG = message;
    statement_log(message);
}

// Points the client at the statement service; false after telling the
// operator why it could not.
bool set_server_address(const platform::Library& client, text::Counted& FERRMSG) {
    const std::string missing = "在" + statement_client_file("MstClient.dll") +
                                "动态库中,未找到mst_SetServerAddr函数！";
    auto refuse = [&](const std::string& message) {
        FERRMSG = message;
        statement_log(message);
        // These failures are always shown in a box, whatever Msg_Open says.
        dialogs::ShowMsgBox(kAddressCaption, message, "", false);
        return false;
    };
    const auto set_address = reinterpret_cast<SetServerAddr>(client.symbol("mst_SetServerAddr"));
    if (set_address == nullptr) return refuse(missing);
    const int32_t port = service_port(TJyxx.DzPort);
    if (port < 0) return refuse("健康通对账服务端口DzPort[" + TJyxx.DzPort + "]不是有效的端口号");
    // The address is sent in GBK, matching the encoding of the client's other inputs and outputs.
    const std::string address = text::utf8_to_gbk(TJyxx.DzUrl);
    const int32_t status = set_address(address.c_str(), port);
    if (status != 0) return refuse(missing);
    return true;
}

}  // namespace

// The header's count is the client's total, so the second query the
// regional download counts with is not needed here.
int32_t Exe_JKT_JYMXDZ(db::Query& AQuery0, db::Query& /*AQuery1*/, std::string_view ADZLX00,
                       text::Counted& FERRMSG, text::Counted& FReCode, text::Counted& FDZLSH0) {
    FReCode = "99";
    FERRMSG.clear();
    TJyxx.Log_Title = std::string(kTitle);
    // The serial is taken before any check, so a run that fails still uses one up.
    FDZLSH0 = next_reconciliation_serial(AQuery0);
    statement_log("◆方法:Exe_JKT_JYMXDZ获取SF_SSTDZ0_DZLSH0序列号");
    const std::string folder = statement_folder(kTitle);
    StatementSection section("健康通平台对账");
    // The date becomes part of the file name, so it is checked before the client is loaded.
    if (!usable_in_file_name(TJyxx.DZKSRQ)) {
        failed(FReCode, FERRMSG, "对账日期[" + TJyxx.DZKSRQ + "]不能用作对账明细文件名");
        return -1;
    }

    const std::unique_ptr<platform::Library> client =
        load_statement_client("MstClient.dll", kFailureCaption, FERRMSG);
    // load_statement_client fills FERRMSG itself. Failures up to this point return -1, while
    // failures after the download call return 0.
    if (!client) return -1;
    if (!set_server_address(*client, FERRMSG)) return -1;

    const std::string request = statement_request(TJyxx.termId_MZ, ADZLX00);
    TJyxx.inParams = kept_statement_request(request);
    statement_log(statement_banner("保存调用接口入参"));
    statement_log(TJyxx.inParams);

    const auto download =
        reinterpret_cast<DownloadBillData>(statement_entry(*client, "mst_downloadbilldata"));
    // The buffers are zero-filled, so a buffer the client leaves untouched reads as empty text.
    std::array<char, kMstTotalArea> total{};
    std::array<char, kMstFileNameArea> file_name{};
    std::array<char, kMstMessageArea> warning{};
    std::array<char, kMstMessageArea> error{};
    // The 4194304-byte statement buffer comes from client_area and is null when it cannot be
    // allocated.
    const ClientArea content = client_area(kMstContentArea);
    if (!content) {
        failed(FReCode, FERRMSG, "内存不足:不能分配对账明细缓冲区");
        return -1;
    }
    // Every input is converted to GBK, the encoding the client expects.
    const std::string deptId = text::utf8_to_gbk(TJyxx.deptId);
    const std::string deptKey = text::utf8_to_gbk(TJyxx.deptKey);
    const std::string termId = text::utf8_to_gbk(TJyxx.termId_MZ);
    const std::string kind = text::utf8_to_gbk(ADZLX00);
    const std::string date = text::utf8_to_gbk(TJyxx.DZKSRQ);
    const int32_t status =
        download(deptId.c_str(), deptKey.c_str(), termId.c_str(), kind.c_str(), date.c_str(),
                 total.data(), file_name.data(), content.get(), warning.data(), error.data());
    // Each buffer is passed at its full size, so read_mst_outputs can tell a statement that filled
    // the buffer without a terminating zero.
    const MstOutputs outputs = read_mst_outputs(
        {total.data(), total.size()}, {file_name.data(), file_name.size()},
        {content.get(), kMstContentArea}, {warning.data(), warning.size()},
        {error.data(), error.size()});
    // outParams joins the four short texts with "||". The statement itself is not included.
    TJyxx.outParams = outputs.total + "||" + outputs.fileName + "||" + outputs.warning + "||" +
                      outputs.error;
    statement_log("执行mst_downloadbilldata后,DLL返回状态=" + std::to_string(status));

    // The statement stays in the folder as the day's record, whatever follows.
    const std::string day_file = TJyxx.DZKSRQ + "_" + std::string(ADZLX00) + ".txt";
    // The day's file is written from whatever the client returned, even before a failing status is
    // seen.
    StatementFileWriter writer(folder + day_file);
    writer.write(outputs.content);
    std::string write_error;
    // A write failure returns 0 with code "99", like every failure after the download call.
    if (!writer.finish(write_error)) {
        failed(FReCode, FERRMSG, write_error);
        return 0;
    }
    if (status != 0) {
        failed(FReCode, FERRMSG,
               outputs.error.empty() ? "mst_downloadbilldata返回状态" + std::to_string(status)
                                     : outputs.error);
        return 0;
    }
    if (outputs.content_cut) {
        failed(FReCode, FERRMSG,
               "对账明细超出" + std::to_string(kMstContentArea) + "字节,文件不完整");
        return 0;
    }
    // An empty total is accepted and the stored lines are counted instead; only a total that is
    // present but not a whole number is refused.
    if (outputs.lines < 0 && !outputs.total.empty()) {
        failed(FReCode, FERRMSG, "健康通返回的总笔数[" + outputs.total + "]无效");
        return 0;
    }

    StatementRun run;
    run.layout = StatementLayout::jkt;
    run.DZLSH0 = FDZLSH0.str();
    run.DZRQ00 = TJyxx.DZKSRQ;
    run.YDWJM0 = day_file;
    run.DZLX00 = std::string(ADZLX00);
    run.DZLXMC = TJyxx.DZLXMC;
    run.DZLB00 = TJyxx.DZLB00;
    run.DZLBMC = TJyxx.DZLBMC;
    // The client's count goes in as given, or -1 when the client sent no total.
    const StoredStatement stored =
        store_statement_file(AQuery0.database(), folder + day_file, run, outputs.lines);
    if (!stored.error.empty()) {
        failed(FReCode, FERRMSG, stored.error);
        return 0;
    }
    // Without a total the client reports, the lines stored are the count.
    const double reported = outputs.lines >= 0 ? static_cast<double>(outputs.lines)
                                               : static_cast<double>(stored.lines);
    // The header is written only after the lines were stored without error.
    insert_statement_header(AQuery0, run, reported);
    FReCode = "00";
    // On success FERRMSG carries the client's error text, which is normally empty.
    FERRMSG = outputs.error;
    return 0;
}

}  // namespace paxtide
