/*
 * Shared helpers for downloading a statement. The client library is looked for in the host folder
 * and loaded. If that fails, the caller gets nullptr and the reason goes into FERRMSG, the day log
 * and a dialog. The statement file is then written in pieces, or copied in 64 KiB blocks from a
 * file the platform names. Finally it is read back line by line into rows for the run, and the
 * line count is checked against the total the platform reported.
 */
#include "paxtide/channels/statement_download.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "common/message_dialog.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/hospital/host_lookups.h"
#include "paxtide/hospital/statement_file.h"
#include "platform/host_folder.h"

namespace paxtide {
namespace {

// The error_code overload makes a missing or unreachable path answer false instead of throwing.
bool present(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

}  // namespace

// Frees with std::free because client_area gets the memory from std::calloc.
void FreeClientArea::operator()(char* area) const {
    std::free(area);
}

// calloc zero-fills the area and returns null when it cannot allocate, so the ClientArea is then
// empty.
ClientArea client_area(std::size_t bytes) {
    return ClientArea(static_cast<char*>(std::calloc(bytes, 1)));
}

std::string statement_folder(std::string_view title) {
    const std::string folder = platform::host_folder() + std::string(title) + "/";
    std::error_code ignored;
    // A failure to create the folder is ignored here; it shows up later, when the statement file
    // cannot be opened or written.
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

bool usable_in_file_name(std::string_view text) {
    // Both separator kinds are refused, so "a/b" or "a\b" cannot reach a subfolder. "." and ".."
    // are refused because they name the folder itself or its parent.
    return text.find_first_of("/\\") == std::string_view::npos && text != "." && text != "..";
}

bool plain_file_name(std::string_view name) {
    // On top of the rules for a date, an empty name and any name with ':' are refused.
    return !name.empty() && usable_in_file_name(name) && name.find(':') == std::string_view::npos;
}

std::string next_reconciliation_serial(db::Query& AQuery) {
    return GetSequence(AQuery, "SF_SSTDZ0_DZLSH0");
}

std::string statement_client_file(std::string_view windows_name) {
    return platform::library_file_name(windows_name);
}

std::unique_ptr<platform::Library> load_statement_client(std::string_view windows_name,
                                                         std::string_view caption,
                                                         text::Counted& FERRMSG) {
    const std::string file = statement_client_file(windows_name);
    const std::string path = platform::host_path(file);
    // Each refusal sets FERRMSG, writes the day log and shows the dialog, then yields nullptr, so
    // every failure path reports the same three ways.
    auto refuse = [&](const std::string& message) {
        FERRMSG = message;
        WriteNonTaxLog(message, TJyxx.Log_Title);
        dialogs::ShowMsgBox(caption, message, "", false);
        return nullptr;
    };
    // The existence check comes first so a missing file gets its own message rather than the
    // loader's failure.
    if (!present(path)) return refuse("未找到" + file + "请拷贝该文件到应用程序目录下！");
    std::string why;
    std::unique_ptr<platform::Library> library = platform::Library::load(path, why);
    if (library == nullptr) {
        // The loader's own reason goes only to the log; the operator sees the general message.
        WriteNonTaxLog(why, TJyxx.Log_Title);
        return refuse("不能加载" + file + ",请确认DLL是否正确!");
    }
    return library;
}

void* statement_entry(const platform::Library& library, const char* name) {
    void* entry = library.symbol(name);
    if (entry == nullptr) {
        // The message names both the library path and the missing entry.
        throw std::runtime_error("找不到指定的程序: " + library.path() + " 没有入口点" + name);
    }
    return entry;
}

StatementFileWriter::StatementFileWriter(const std::string& path)
    : path_(path), out_(path, std::ios::binary | std::ios::trunc) {}

void StatementFileWriter::write(std::string_view gbk) {
    // After the stream fails, later pieces are skipped; the failure is reported once, by finish.
    if (out_) out_.write(gbk.data(), static_cast<std::streamsize>(gbk.size()));
}

bool StatementFileWriter::finish(std::string& error) {
    // Closing flushes the stream. A failed flush sets the stream's state, so the check after close
    // also catches late write errors and a file that never opened.
    if (out_.is_open()) out_.close();
    if (!out_) {
        error = "对账明细文件[" + path_ + "]写入失败";
        return false;
    }
    return true;
}

bool copy_statement_file(const std::string& from, const std::string& to, std::string& error) {
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        error = "对账明细文件[" + from + "]不存在或不能读取";
        return false;
    }
    StatementFileWriter out(to);
    char buffer[64 * 1024];
    // The last read may fill only part of the buffer; gcount gives the bytes actually read. End of
    // file ends the loop without being an error.
    while (in) {
        in.read(buffer, sizeof buffer);
        out.write(std::string_view(buffer, static_cast<std::size_t>(in.gcount())));
    }
    // Only bad() means a read error; the eof and fail set by the final short read are expected.
    if (in.bad()) {
        error = "对账明细文件[" + from + "]读取失败";
        return false;
    }
    return out.finish(error);
}

StoredStatement store_statement_file(hisdb* db, const std::string& path, const StatementRun& run,
                                     long long reported_lines) {
    StoredStatement stored;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        stored.error = "对账明细文件[" + path + "]不存在或不能读取";
        return stored;
    }
    StatementRows rows(db, run);
    const StatementReading reading = read_statement_lines(
        in, run.layout, run.DZLX00,
        [&rows](std::size_t, const StatementLine& line) { rows.insert(line); });
    // The count is kept even when reading fails, so the caller knows how far the file got.
    stored.lines = reading.lines;
    if (!reading.error.empty()) {
        stored.error = "对账明细" + reading.error;
        return stored;
    }
    // A reported count of -1 skips this check. For example, 98 lines against 100 reported gives
    // "文件不完整", while 102 gives "与平台返回不符".
    if (reported_lines >= 0 && static_cast<long long>(reading.lines) != reported_lines) {
        const std::string counts = "对账明细文件有" + std::to_string(reading.lines) +
                                   "笔,平台返回总笔数" + std::to_string(reported_lines) + "笔";
        stored.error = counts + (static_cast<long long>(reading.lines) < reported_lines
                                     ? ",文件不完整"
                                     : ",与平台返回不符");
    }
    return stored;
}

}  // namespace paxtide
