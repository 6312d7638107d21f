/*
 * Reads the exchange directories from Login.ini into TYbjk and turns a directory setting into a
 * file store: a local folder, or a folder on a share. Two kinds of share connection live in
 * file-scope state. g_share is the flow's login connection, made by Connect_ShareDir and ended by
 * Disconnect_ShareDir. g_unconnected holds connections without a login, one per machine, which
 * exchange_folder reuses until drop_unconnected_shares. exchange_folder prefers g_share only while
 * it is open and points to the same machine. Get_YBJK_Dir rereads the settings and deletes old
 * request and reply files before an exchange.
 */
#include "medtide/adapters/file_exchange/exchange_folders.h"

#include <cctype>
#include <vector>

#include "medtide/context/insurance_context.h"
#include "platform/host_folder.h"
#include "platform/ini_file.h"
#include "platform/share_location.h"
#include "platform/smb_share.h"

namespace medtide::file_exchange {
namespace {

// The flow's connection to the remote share: set by Connect_ShareDir, ended
// by Disconnect_ShareDir.
std::unique_ptr<platform::ShareConnection> g_share;
// Built from the address or folder setting and the share client's last error; cleared at each
// Connect_ShareDir.
std::string g_share_error;
// Shares reached without the flow's login, one connection per machine while
// an exchange polls them (a new connection every 100 ms would cost a login
// each time); dropped with the flow's connection and after each exchange.
std::vector<std::unique_ptr<platform::ShareConnection>> g_unconnected;

// A missing Login.ini or key yields the "" default of ini_read.
std::string login_ini(std::string_view section, std::string_view key) {
    return platform::ini_read(platform::host_path("Login.ini"), section, key, "");
}

// Two locations are the same machine when their ports match and their server names match ignoring
// ASCII case (for example "HOST01" and "host01"). Share and path are not compared, so one
// connection serves every folder on that machine.
bool same_machine(const platform::ShareLocation& a, const platform::ShareLocation& b) {
    // Comparing the lengths first keeps the loop from reading past the shorter name.
    if (a.port != b.port || a.server.size() != b.server.size()) return false;
    for (std::size_t i = 0; i < a.server.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a.server[i])) !=
            std::tolower(static_cast<unsigned char>(b.server[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

void read_login_ini() {
    TYbjk.YBJK_DIR = login_ini("YBJK", "DIR");
    // YBJK_DIR2 keeps a copy of the YBJK directory as it was read.
    TYbjk.YBJK_DIR2 = TYbjk.YBJK_DIR;
    TYbjk.TLJK_DIR = login_ini("TLJK", "DIR");
    if (TYbjk.TLJK_DIR.empty()) TYbjk.TLJK_DIR = TYbjk.YBJK_DIR;
    TYbjk.NHJK_DIR = login_ini("NHJK", "DIR");
    if (TYbjk.NHJK_DIR.empty()) TYbjk.NHJK_DIR = TYbjk.YBJK_DIR;
    TYbjk.CDRG_HisDir = login_ini("CDRG_Upload", "CDRG_HisDir");
    TYbjk.CDRG_ServiceIP = login_ini("CDRG_Upload", "CDRG_ServiceIP");
    TYbjk.CDRG_ServiceDir = login_ini("CDRG_Upload", "CDRG_ServiceDir");
    TYbjk.CDRG_ServiceUserName = login_ini("CDRG_Upload", "CDRG_ServiceUserName");
    TYbjk.CDRG_ServicePassWord = login_ini("CDRG_Upload", "CDRG_ServicePassWord");
}

std::unique_ptr<platform::FileStore> exchange_folder(std::string_view directory) {
    if (directory.empty()) throw platform::FileStoreError("医保接口交换目录未配置");
    // Any setting not in share form, including a relative path, is opened as a local folder.
    if (!platform::is_share_location(directory)) return platform::local_folder(directory);
    const auto location = platform::parse_share_location(directory);
    // A location without a share name, such as a bare "\\server", cannot hold an exchange folder.
    if (!location || location->share.empty()) {
        throw platform::FileStoreError("共享目录格式不正确:[" + std::string(directory) + "]");
    }
    // A closed g_share is passed over, and the request falls through to a connection without a
    // login.
    if (g_share && g_share->is_open() && same_machine(g_share->machine(), *location)) {
        return g_share->folder(*location);
    }
    // A share the flow did not connect: the session of no particular user,
    // as far as the machine allows one.
    for (const auto& connection : g_unconnected) {
        if (same_machine(connection->machine(), *location)) return connection->folder(*location);
    }
    // The new connection is kept, so later polls of the same machine reuse it instead of logging
    // on again.
    g_unconnected.push_back(
        std::make_unique<platform::ShareConnection>(*location, platform::ShareLogin{}));
    return g_unconnected.back()->folder(*location);
}

void drop_unconnected_shares() {
    for (const auto& connection : g_unconnected) connection->close();
    g_unconnected.clear();
}

void clear_exchange_files(std::string_view directory) {
    try {
        auto folder = exchange_folder(directory);
        folder->remove(kReplyFile);
        folder->remove(kRequestFile);
    } catch (const std::exception&) {
        // A folder that cannot be reached holds no stale reply to fear.
    }
}

std::string Get_YBJK_Dir() {
    read_login_ini();
    // When TLJK or NHJK fell back to YBJK, the same folder is cleared again, and the second pass
    // finds nothing to remove.
    for (const std::string* dir : {&TYbjk.YBJK_DIR, &TYbjk.TLJK_DIR, &TYbjk.NHJK_DIR}) {
        clear_exchange_files(*dir);
    }
    TYbjk.request_dir = TYbjk.YBJK_DIR;
    return TYbjk.YBJK_DIR;
}

bool Connect_ShareDir() {
    // Disconnecting first means a failed attempt leaves no earlier connection standing, and it
    // also drops the connections without a login.
    Disconnect_ShareDir();
    g_share_error.clear();
    const std::string& ip = TYbjk.CDRG_ServiceIP;
    const auto machine =
        platform::parse_share_location(platform::is_share_location(ip) ? ip : "\\\\" + ip);
    const auto folder = platform::parse_share_location(TYbjk.CDRG_ServiceDir);
    if (ip.empty() || !machine) {
        g_share_error = "远程服务地址不正确:[" + ip + "]";
        return false;
    }
    if (!folder || folder->share.empty()) {
        g_share_error = "共享目录格式不正确:[" + TYbjk.CDRG_ServiceDir + "]";
        return false;
    }
    auto connection = std::make_unique<platform::ShareConnection>(
        *machine, platform::ShareLogin{TYbjk.CDRG_ServiceUserName, TYbjk.CDRG_ServicePassWord});
    if (!connection->connect_machine()) {
        g_share_error =
            "无法连接远程服务" + platform::share_display(*machine) + ":" + connection->last_error();
        return false;
    }
    if (!connection->connect_folder(*folder)) {
        g_share_error =
            "无法访问共享目录" + platform::share_display(*folder) + ":" + connection->last_error();
        return false;
    }
    // Only a connection that reached both the machine and the folder becomes g_share; a failed one
    // is destroyed on return.
    g_share = std::move(connection);
    return true;
}

void Disconnect_ShareDir() {
    drop_unconnected_shares();
    if (!g_share) return;
    g_share->close();
    g_share.reset();
}

const std::string& share_error() {
    return g_share_error;
}

bool share_connected() {
    return g_share != nullptr;
}

}  // namespace medtide::file_exchange
