// The folders of the request/reply file exchange: where Login.ini says the
// insurance front ends watch, and the remote share some uploads exchange
// through. A folder is a local path or a share location ("\\server\share\dir");
// both are reached through the platform's file store.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_store.h"

namespace medtide::file_exchange {

inline constexpr std::string_view kRequestFile = "request.txt";
inline constexpr std::string_view kReplyFile = "reply.txt";

// Reads Login.ini of the host folder into TYbjk: DIR of the sections YBJK
// (also kept as YBJK_DIR2), TLJK and NHJK, an empty TLJK or NHJK falling back
// to YBJK, and the CDRG_Upload settings. A missing file or key reads as empty.
void read_login_ini();

// The folder at a directory setting: a share location through the flow's
// share connection when it is to the same machine (otherwise through a
// connection without a login, kept until drop_unconnected_shares), anything
// else a local folder. Throws platform::FileStoreError for an empty setting
// or a share location that cannot be one.
std::unique_ptr<platform::FileStore> exchange_folder(std::string_view directory);

// Ends the connections to shares the flow did not connect itself (see
// exchange_folder); the next use opens a new one.
void drop_unconnected_shares();

// Deletes reply.txt and request.txt from the folder; errors are ignored.
void clear_exchange_files(std::string_view directory);

// Reads the three directories of Login.ini, deletes request.txt and
// reply.txt from each, makes the YBJK directory the request directory of the
// exchange and returns it. Run at the start of an exchange, so that a reply
// of an earlier call is never read.
std::string Get_YBJK_Dir();

// Connects the remote machine of the CDRG_Upload settings and then the
// shared folder on it, with the user and password of the settings; true when
// both connections stand. The connection is the flow's until
// Disconnect_ShareDir; the password goes to the share client and nowhere else.
bool Connect_ShareDir();
// Ends the flow's share connection, when there is one, and every connection
// without a login; never fails.
void Disconnect_ShareDir();
// Why the last Connect_ShareDir failed (no password in it).
const std::string& share_error();
bool share_connected();

// Ends the flow's share connection when the scope ends, on every path.
class ShareDirScope {
  public:
    ShareDirScope() = default;
    ~ShareDirScope() { Disconnect_ShareDir(); }
    ShareDirScope(const ShareDirScope&) = delete;
    ShareDirScope& operator=(const ShareDirScope&) = delete;
};

}  // namespace medtide::file_exchange
