/*
 * Keeps dated copies of file-exchange requests and replies in an archive folder under the host
 * path. The folder is named after the log folder and split by month and day, for example
 * <name>/202401/20240115. Names pass through archive_name so they are valid single file names.
 * Copy failures are swallowed so the exchange itself never stops.
 */
#include "medtide/adapters/file_exchange/archive_copies.h"

#include "medtide/adapters/file_exchange/exchange_folders.h"
#include "medtide/context/insurance_context.h"
#include "platform/clock.h"
#include "platform/host_folder.h"

namespace medtide::file_exchange {
namespace {

// The day folder of the archive, created when missing.
std::unique_ptr<platform::FileStore> day_folder(std::string_view log_folder) {
    const platform::DateTime now = platform::clock().now();
    // The log folder name goes through archive_name too, so any slash in it becomes '_' and the
    // result is one folder name, not a nested path.
    auto folder = platform::local_folder(platform::host_path(
        archive_name(log_folder) + "/" + platform::yyyymm(now) + "/" + platform::yyyymmdd(now)));
    // Called on every copy, so the first copy of a new day or month creates its folders.
    folder->make_folder();
    return folder;
}

}  // namespace

std::string archive_name(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const auto b = static_cast<unsigned char>(c);
        // ".." becomes "__" and both dots are consumed. Output length always equals input length.
        // For example, "a..b" gives "a__b", and "..." gives "__." because the third dot has no
        // partner.
        if (c == '.' && i + 1 < name.size() && name[i + 1] == '.') {
            out += "__";
            ++i;
            continue;
        }
        // Control bytes, DEL and the characters Windows forbids in file names become '_'. Bytes
        // from 0x80 up pass through unchanged, so multibyte text survives. For example, "a/b:c"
        // gives "a_b_c".
        const bool invalid = b < 0x20 || b == 0x7F || c == '\\' || c == '/' || c == ':' ||
                             c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
        out += invalid ? '_' : c;
    }
    return out;
}

void Backup_RequestFile(const RequestList& ARequest, std::string_view AFolder,
                        std::string_view ABaseName) {
    try {
        // The copy is named "<base>_request.txt" and holds the request's bytes as built by
        // request_bytes.
        day_folder(AFolder)->write(archive_name(std::string(ABaseName) + "_request.txt"),
                                   request_bytes(ARequest));
    } catch (const std::exception&) {
        // The exchange goes on without its copy.
    }
}

void Backup_ReplyFile(std::string_view ADir, std::string_view AFolder, std::string_view ABaseName) {
    try {
        // If the exchange folder has no reply file, nothing is copied.
        const auto reply = exchange_folder(ADir)->read(kReplyFile);
        if (!reply) return;
        day_folder(AFolder)->write(archive_name(std::string(ABaseName) + "_reply.txt"), *reply);
    } catch (const std::exception&) {
        // The exchange goes on without its copy.
    }
}

std::string new_style_base_name(std::string_view ADDLSH0) {
    // The name is built from the global TBrxx and TYbjk, so they must already hold the current
    // patient. For example, order "D1", name "X", number "Z9" and display name "N" give
    // "D1_X(Z9)_N". The result is not sanitized here.
    return std::string(ADDLSH0) + "_" + TBrxx.BRXM00 + "(" + TYbjk.ZYH000 + ")" + "_" +
           TYbjk.display_name;
}

}  // namespace medtide::file_exchange
