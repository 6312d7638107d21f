/*
 * Decides when the front end's reply.txt is complete and reads it into TYbjk, serving the waiting
 * form through the single ReplyChecks object that reply_checks returns. A reply counts as complete
 * only when two successive looks see the same location, size and modification time, and a read
 * then returns that many bytes. The last look is kept in g_seen; watch_reply resets it and takes a
 * first look at the start of a wait. The new-style reader fills the registered slots and, with
 * logging on, archives the reply under the name from set_reply_archive_name. The legacy reader
 * stores its result in TYbjk.legacy.
 */
#include "medtide/adapters/file_exchange/reply_checks.h"

#include <optional>
#include <vector>

#include "common/text_helpers.h"
#include "medtide/adapters/file_exchange/archive_copies.h"
#include "medtide/adapters/file_exchange/exchange_folders.h"
#include "medtide/adapters/file_exchange/exchange_log.h"
#include "medtide/adapters/file_exchange/reply_text.h"
#include "medtide/context/insurance_context.h"

namespace medtide::file_exchange {
namespace {

// Set as both reply_error and error_message, which makes the exchanges return 0.
constexpr std::string_view kWrongType = "医保接口请求和返回文件类型不一致!";

// One look at a reply file: where, how big, last changed when.
struct Sighting {
    std::string where;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    friend bool operator==(const Sighting&, const Sighting&) = default;
};
// The previous look; reset when the reply is missing or turns out incomplete.
std::optional<Sighting> g_seen;
std::string g_archive_name;

struct ReplyPlace {
    std::string directory;
    std::unique_ptr<platform::FileStore> folder;
};

// An empty dir means the YBJK folder when it holds reply.txt, and the NHJK folder otherwise.
// Errors opening the NHJK folder reach the caller.
ReplyPlace place_of(std::string_view dir) {
    if (!dir.empty()) return {std::string(dir), exchange_folder(dir)};
    try {
        auto main = exchange_folder(TYbjk.YBJK_DIR);
        if (main->stat(kReplyFile)) return {TYbjk.YBJK_DIR, std::move(main)};
    } catch (const platform::FileStoreError&) {
        // Not there: the rural cooperative's folder is the other place.
    }
    return {TYbjk.NHJK_DIR, exchange_folder(TYbjk.NHJK_DIR)};
}

// Looks at the reply once; true when it is there and unchanged since the
// previous look.
bool settled(platform::FileStore& folder, std::optional<platform::FileEntry>& entry) {
    entry = folder.stat(kReplyFile);
    // A missing reply, or a directory by that name, resets the last look, so the next file to
    // appear needs two looks again.
    if (!entry || entry->directory) {
        g_seen.reset();
        return false;
    }
    // For example, a first look at 120 bytes returns false and stores that look; a second look
    // with the same size and time returns true.
    const Sighting now{folder.location(), entry->size, entry->modified};
    const bool same = g_seen && *g_seen == now;
    g_seen = now;
    return same;
}

// The lines of a complete reply, or nothing yet.
std::optional<std::vector<std::string>> complete_reply(std::string_view dir) {
    ReplyPlace place = place_of(dir);
    std::optional<platform::FileEntry> entry;
    if (!settled(*place.folder, entry)) return std::nullopt;
    const auto bytes = place.folder->read(kReplyFile);
    // Grown between the look and the read: not complete after all.
    if (!bytes || bytes->size() != entry->size) {
        g_seen.reset();
        return std::nullopt;
    }
    return reply_lines(*bytes);
}

// The reply as the readers see it, and the folder it came from; no lines
// when it cannot be read.
std::vector<std::string> reply_to_read(std::string_view dir, std::string& from) {
    try {
        ReplyPlace place = place_of(dir);
        // The folder is recorded before the read, so the archive copy is taken from where the
        // reply was actually found.
        from = place.directory;
        if (const auto bytes = place.folder->read(kReplyFile)) return reply_lines(*bytes);
    } catch (const std::exception&) {
        // Read as an empty reply, which is of no interface's type.
    }
    return {};
}

// Forwards each check of the waiting form to the free functions of this file.
class FileReplyChecks final : public forms::ReplyChecks {
  public:
    void watch_reply(std::string_view ADir) override { file_exchange::watch_reply(ADir); }
    bool Check_ReplyFlag(std::string_view ADir) override {
        return file_exchange::Check_ReplyFlag(ADir);
    }
    void Read_ReplyFile(std::string_view ACode, std::string_view AName) override {
        file_exchange::Read_ReplyFile(ACode, AName);
    }
    bool Check_ReplyFlag_Old(std::string_view ATitle, std::string_view ASelector,
                             std::string_view ADir) override {
        return file_exchange::Check_ReplyFlag_Old(ATitle, ASelector, ADir);
    }
    void Read_ReplyFile_Old(std::string_view ATitle, std::string_view ASelector,
                            std::string_view ADir) override {
        file_exchange::Read_ReplyFile_Old(ATitle, ASelector, ADir);
    }
};

}  // namespace

void watch_reply(std::string_view ADir) {
    // After the reset, one look is taken, so the first check can already find the reply complete:
    // a watch seeing 80 bytes and a check seeing the same 80 bytes and time is enough.
    g_seen.reset();
    try {
        ReplyPlace place = place_of(ADir);
        std::optional<platform::FileEntry> entry;
        settled(*place.folder, entry);
    } catch (const std::exception&) {
        // Nothing to note; the first check starts afresh.
    }
}

bool Check_ReplyFlag(std::string_view ADir) {
    try {
        const auto lines = complete_reply(ADir);
        if (!lines) return false;
        TYbjk.reply_flag = reply_flag(*lines);
        // The new-style flag is compared ignoring case, while the legacy check demands exactly
        // "TRUE".
        return text::UpperCase(TYbjk.reply_flag) == "TRUE";
    } catch (const std::exception&) {
        return false;
    }
}

bool Check_ReplyFlag_Old(std::string_view /*ATitle*/, std::string_view /*ASelector*/,
                         std::string_view ADir) {
    try {
        const auto lines = complete_reply(ADir);
        return lines && reply_flag(*lines) == "TRUE";
    } catch (const std::exception&) {
        return false;
    }
}

void Read_ReplyFile(std::string_view ACode, std::string_view /*AName*/) {
    std::string from;
    // The empty directory lets place_of pick the YBJK or NHJK folder.
    const std::vector<std::string> lines = reply_to_read("", from);
    std::vector<std::string> codes;
    // The codes of the registered slots, in slot order, which read_new_style matches by position.
    for (int n = 0; n < TYbjk.slot_count; ++n) codes.push_back(TYbjk.reply_slots[n].JKFSBM);
    const NewStyleReading reading = read_new_style(lines, ACode, codes);
    // On a type mismatch the slot values are left untouched.
    if (!reading.type_matches) {
        TYbjk.reply_flag = "FALSE";
        TYbjk.reply_error = std::string(kWrongType);
        TYbjk.error_message = std::string(kWrongType);
        return;
    }
    exchange_log("-->开始读取医保返回reply文件");
    exchange_log("-->开始读取医保返回reply文件题头:" + reading.heading);
    // Only fields the reply actually holds overwrite TYbjk.
    if (reading.success) TYbjk.reply_success = *reading.success;
    if (reading.reply) TYbjk.reply_flag = *reading.reply;
    if (reading.error) TYbjk.reply_error = *reading.error;
    for (int n = 0; n < TYbjk.slot_count; ++n) {
        if (reading.values[n].empty()) continue;
        ReplySlot& slot = TYbjk.reply_slots[n];
        slot.JKFHZ0 = reading.values[n];
        exchange_log("-->循环读取文件:序号:[" + std::to_string(n + 1) + "] 编码:[" + slot.JKFSBM +
                     "]名称:[" + slot.JKFSMC + "]返回值:[" + slot.JKFHZ0 + "]");
    }
    exchange_log("-->结束读取医保返回reply文件");
    // The reply is copied from the folder it was read from, under the name the exchange set.
    if (exchange_logging()) Backup_ReplyFile(from, TYbjk.log_title, g_archive_name);
}

void Read_ReplyFile_Old(std::string_view /*ATitle*/, std::string_view /*ASelector*/,
                        std::string_view ADir) {
    std::string from;
    TYbjk.legacy = read_legacy(reply_to_read(ADir, from), TYbjk.interface_code);
}

void set_reply_archive_name(std::string name) {
    g_archive_name = std::move(name);
}

forms::ReplyChecks& reply_checks() {
    // One static instance is shared by every waiting form.
    static FileReplyChecks checks;
    return checks;
}

}  // namespace medtide::file_exchange
