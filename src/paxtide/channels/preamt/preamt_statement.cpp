/*
 * Carries out all three statement downloads with one Download object; the entry points differ only
 * in Source and in the method name they log. run() draws the serial, checks the date, loads the
 * client library, sends the GBK request into a 16 MiB area and parses the reply. When the
 * statement comes in reserve1, parsing streams it straight into the day's file. from_reply or
 * from_client_file then checks the platform's code and settles which file holds the lines. store()
 * loads that file and writes the header row.
 */
#include "paxtide/channels/preamt/preamt_statement.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "common/gbk.h"
#include "common/message_dialog.h"
#include "common/text_helpers.h"
#include "paxtide.h"
#include "paxtide/channels/preamt/preamt_reply.h"
#include "paxtide/channels/statement_download.h"
#include "paxtide/channels/statement_log.h"
#include "paxtide/channels/statement_request.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/hospital/statement_file.h"
#include "paxtide/hospital/statement_store.h"

namespace paxtide {
namespace {

// The output area every caller of PreAmtTrans provides.
constexpr std::size_t kReplyArea = 16777216;
// Serves as both the log title and the name of the statement folder.
constexpr std::string_view kTitle = "区域预交金对账查询";
constexpr std::string_view kFailureCaption = "区域预交金对账失败!";

using PreAmtTrans = int32_t(PAX_CALL*)(const char* request, char* reply);

// Picked by the entry point; it decides whether a day file is written while parsing and which
// follow-up runs.
enum class Source {
    reply,        // the lines are the reply's reserve1
    client_file,  // the client writes them into the statement folder
    named_file,   // the reply names a file holding them
};

// The platform names files the Windows way: a doubled backslash stands for
// one, and a backslash separates folders.
std::string named_file_path(std::string_view name) {
    // A doubled backslash and a single backslash each become one '/'; three backslashes in a row
    // become two slashes.
    std::string path;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 1 < name.size() && name[i + 1] == '\\') ++i;
        path.push_back(name[i] == '\\' ? '/' : name[i]);
    }
    return path;
}

// The lines the platform reports: the entity's fileTotal, or a top-level one.
long long reported_lines(const PreAmtReply& reply) {
    // The entity's count wins. Its -1 means none was found, and the top-level fileTotal is used
    // instead.
    const long long in_entity = entity_file_total(reply.entity);
    return in_entity >= 0 ? in_entity : reported_line_count(reply.fileTotal);
}

// References to the caller's queries and output texts, so the object must not outlive the call
// that builds it.
struct Download {
    Source source;
    const char* method;
    db::Query& AQuery0;
    db::Query& AQuery1;
    std::string_view ADZLX00;
    text::Counted& FERRMSG;
    text::Counted& FReCode;
    text::Counted& FDZLSH0;

    // Marks the run failed with "99", keeps the message for the caller and logs it.
    void failed(const std::string& message) {
        FReCode = "99";
        FERRMSG = message;
        statement_log(message);
    }

    // Stores the statement file for the run, then its header row.
    void store(const std::string& folder, const std::string& file_name, long long lines,
               const std::string& platform_message) {
        StatementRun run;
        run.layout = StatementLayout::regional;
        run.DZLSH0 = FDZLSH0.str();
        run.DZRQ00 = TJyxx.DZKSRQ;
        run.YDWJM0 = file_name;
        run.DZLX00 = std::string(ADZLX00);
        run.DZLXMC = TJyxx.DZLXMC;
        run.DZLB00 = TJyxx.DZLB00;
        run.DZLBMC = TJyxx.DZLBMC;
        run.MZZYBZ = TJyxx.MZZYBZ;
        const StoredStatement stored =
            store_statement_file(AQuery0.database(), folder + file_name, run, lines);
        // A failed store writes no header row.
        if (!stored.error.empty()) return failed(stored.error);
        // The header row carries the number of detail rows found for this run's serial through
        // AQuery1.
        insert_statement_header(AQuery0, run, count_statement_rows(AQuery1, run.DZLSH0));
        // On success the platform's message is passed back with "00".
        FReCode = "00";
        FERRMSG = platform_message;
    }

    int32_t run() {
        // Starts as a failure, so every early return below leaves "99".
        FReCode = "99";
        FERRMSG.clear();
        const ClientArea area = client_area(kReplyArea);
        if (!area) {
            // Returns -1 before any serial is drawn.
            FERRMSG = "内存不足:" + std::string(std::strerror(ENOMEM));
            dialogs::ShowMsgBox(kFailureCaption, FERRMSG.str(), "", false);
            return -1;
        }
        TJyxx.Log_Title = std::string(kTitle);
        // Drawn before anything else that can fail, so any later failure still leaves a serial in
        // FDZLSH0.
        FDZLSH0 = next_reconciliation_serial(AQuery0);
        statement_log("◆方法:" + std::string(method) + "获取SF_SSTDZ0_DZLSH0序列号");
        const std::string folder = statement_folder(kTitle);
        StatementSection section("区域预交金对账");
        // DZKSRQ becomes part of the day file's name, so a date unusable there ends the run before
        // the client is loaded.
        if (!usable_in_file_name(TJyxx.DZKSRQ)) {
            failed("对账日期[" + TJyxx.DZKSRQ + "]不能用作对账明细文件名");
            return -1;
        }

        const std::unique_ptr<platform::Library> client =
            load_statement_client("FZ_PreAmtClient.dll", kFailureCaption, FERRMSG);
        if (!client) return -1;
        const auto entry = reinterpret_cast<PreAmtTrans>(statement_entry(*client, "PreAmtTrans"));

        // MZZYBZ "1" selects termId_ZY; any other value selects termId_MZ.
        const std::string termId = TJyxx.MZZYBZ == "1" ? TJyxx.termId_ZY : TJyxx.termId_MZ;
        const std::string request = statement_request(termId, ADZLX00);
        TJyxx.inParams = kept_statement_request(request);
        statement_log(statement_banner("保存调用接口入参"));
        statement_log(TJyxx.inParams);
        // The client takes GBK, while the request is built and logged in UTF-8.
        const std::string request_gbk = text::utf8_to_gbk(request);
        const int32_t status = entry(request_gbk.c_str(), area.get());
        statement_log("执行PreAmtTrans后,DLL返回状态=" + std::to_string(status));

        // strnlen is bounded, so a reply with no terminating zero stops at the end of the area.
        const std::size_t length = strnlen(area.get(), kReplyArea);
        const std::string_view reply_gbk(area.get(), length);
        // For example, MZZYBZ "1", date D and statement type "2" give "1_D_2.txt".
        const std::string day_file =
            TJyxx.MZZYBZ + "_" + TJyxx.DZKSRQ + "_" + std::string(ADZLX00) + ".txt";
        std::unique_ptr<StatementFileWriter> writer;
        // Only the reply source writes a file while parsing; for the other sources the sink drops
        // the statement.
        if (source == Source::reply) writer = std::make_unique<StatementFileWriter>(folder + day_file);
        const StatementTextSink sink = [&writer](std::string_view gbk) {
            if (writer) writer->write(gbk);
        };
        PreAmtReply reply = read_preamt_reply(reply_gbk, sink);
        // A reply that fills the whole area was cut off by it.
        if (length == kReplyArea) {
            reply.error = "返回数据超出" + std::to_string(kReplyArea) + "字节,已截断";
        }
        TJyxx.outParams = reply.kept;
        std::string write_error;
        // The client was already called, so a write failure answers 0, not -1.
        if (writer && !writer->finish(write_error)) {
            failed(write_error);
            return 0;
        }
        // Both follow-ups answer 0 whatever happens; the outcome is in FReCode.
        return source == Source::client_file ? from_client_file(folder, reply)
                                             : from_reply(folder, day_file, reply);
    }

    // The lines came in the reply, or in a file the reply names.
    int32_t from_reply(const std::string& folder, const std::string& day_file,
                       const PreAmtReply& reply) {
        // A reply that failed to parse stops before its code is even read.
        if (!reply.error.empty()) {
            statement_log("JSON解析出错" + reply.error);
            failed("JSON解析出错:" + reply.error);
            return 0;
        }
        // The code and message are cut to 50 before they are compared and passed back.
        const std::string errorcode = text::gbk_cut(reply.errorcode, 50);
        const std::string message = text::gbk_cut(reply.message, 50);
        // Any code other than "00" is passed through as it stands, with the platform's message.
        if (errorcode != "00") {
            FReCode = errorcode;
            FERRMSG = message;
            statement_log("平台返回errorcode:" + errorcode + " message:" + message);
            return 0;
        }
        // The named file is copied into the statement folder under the day file's name, then
        // stored just like a reserve1 statement.
        if (source == Source::named_file) {
            const std::string path = named_file_path(reply.fileName);
            statement_log("文件路径：" + path);
            std::string error;
            if (!copy_statement_file(path, folder + day_file, error)) {
                failed(error);
                return 0;
            }
        }
        store(folder, day_file, reported_lines(reply), message);
        return 0;
    }

    // The client wrote the lines into the statement folder.
    int32_t from_client_file(const std::string& folder, const PreAmtReply& reply) {
        std::string errorcode = text::gbk_cut(reply.errorcode, 50);
        std::string message = text::gbk_cut(reply.message, 50);
        // A parse error does not stop this path early: it becomes code "9999", which fails below
        // after the log line.
        if (!reply.error.empty()) {
            statement_log("JSON解析出错" + reply.error);
            errorcode = "9999";
            message = "解析返回JSON数据异常";
        }
        std::string file_name = text::Trim(reply.fileName);
        // Without a fileName from the reply, the client's file is expected under a name built from
        // deptId, the date twice and the statement type.
        if (file_name.empty()) {
            file_name = "DEBIT_" + TJyxx.deptId + "_" + TJyxx.DZKSRQ + "_" + TJyxx.DZKSRQ + "_" +
                        std::string(ADZLX00) + ".txt";
        }
        statement_log(" 返回结果 errorcode:[" + errorcode + "] message:[" + message +
                      "] fileName:[" + file_name + "] fileTotal:[" + reply.fileTotal + "]");
        if (errorcode != "00") {
            FReCode = errorcode;
            FERRMSG = "错误码(errorcode):" + errorcode + " 错误信息(message):" + message;
            return 0;
        }
        // The file must be one of the statement folder's own.
        if (!plain_file_name(file_name)) {
            failed("平台返回的文件名[" + file_name + "]不是对账目录中的文件");
            return 0;
        }
        statement_log(statement_banner("开始读取文件"));
        statement_log("文件路径：" + folder + file_name);
        store(folder, file_name, reported_lines(reply), message);
        statement_log(statement_banner("结束读取文件"));
        return 0;
    }
};

}  // namespace

int32_t Exe_Tessel_JYMXDZ(db::Query& AQuery0, db::Query& AQuery1, std::string_view ADZLX00,
                          text::Counted& FERRMSG, text::Counted& FReCode,
                          text::Counted& FDZLSH0) {
    // Each entry point builds a temporary Download and runs it once.
    return Download{Source::reply, "Exe_Tessel_JYMXDZ", AQuery0, AQuery1, ADZLX00, FERRMSG,
                    FReCode, FDZLSH0}
        .run();
}

int32_t Exe_Tessel_JYMXDZ_1(db::Query& AQuery0, db::Query& AQuery1, std::string_view ADZLX00,
                            text::Counted& FERRMSG, text::Counted& FReCode,
                            text::Counted& FDZLSH0) {
    return Download{Source::client_file, "Exe_Tessel_JYMXDZ_1", AQuery0, AQuery1, ADZLX00,
                    FERRMSG, FReCode, FDZLSH0}
        .run();
}

int32_t Exe_Tessel_JYMXDZ_FromFile(db::Query& AQuery0, db::Query& AQuery1,
                                   std::string_view ADZLX00, text::Counted& FERRMSG,
                                   text::Counted& FReCode, text::Counted& FDZLSH0) {
    return Download{Source::named_file, "Exe_Tessel_JYMXDZ_FromFile", AQuery0, AQuery1, ADZLX00,
                    FERRMSG, FReCode, FDZLSH0}
        .run();
}

}  // namespace paxtide
