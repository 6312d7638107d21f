/*
 * Reaches network shares through libsmbclient. A ShareConnection and each ShareFolder it hands out
 * share one State: the machine address, the split login and a client context that client() creates
 * on first use. Closing the State frees the context and marks it closed, after which every folder
 * operation fails. Folders build file addresses with smb_url and check names with
 * listed_file_name. read, stat, remove and make_folder report failure with an empty or false
 * result; write, append, rename and list throw FileStoreError. The login callback hands the stored
 * credentials to the library whenever it asks.
 */
#include "platform/smb_share.h"

#include <fcntl.h>
#include <libsmbclient.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// Waiting for a machine that does not answer ends after this long.
constexpr int kTimeoutMs = 10000;

// Writes through a volatile pointer cannot be dropped as dead stores before clear; only the
// current contents, not spare capacity, are zeroed.
void wipe(std::string& secret) {
    volatile char* p = secret.data();
    for (std::size_t i = 0; i < secret.size(); ++i) p[i] = '\0';
    secret.clear();
}

// At most size-1 bytes are copied and the text is always ended: a 5-byte name into a 4-byte buffer
// keeps its first 3 bytes. A null buffer or a size of 0 or less is left alone.
void copy_into(const std::string& value, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return;
    const std::size_t n = std::min(value.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
}

// For example, 2 s and 5 ns give 2000000005.
std::int64_t nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// errno 0 means the call gave no reason, so a fixed message is used.
std::string reason(int error) {
    return error == 0 ? std::string("未知错误") : std::string(std::strerror(error));
}

}  // namespace

// closed only ever goes from false to true; once set, client() never builds a new context even
// though context is null.
struct ShareConnection::State {
    ShareLocation machine;
    std::string workgroup;
    std::string user;
    std::string password;
    SMBCCTX* context = nullptr;
    bool closed = false;
    std::string last_error;

    // The context is freed before the password it might still ask for is erased.
    ~State() {
        close();
        wipe(password);
    }

    void close() {
        if (context != nullptr) {
            // 1: end the connections to the machine even if files are open.
            smbc_free_context(context, 1);
            context = nullptr;
        }
        closed = true;
    }

    // The library calls this with the user data set in client(). Each buffer is filled through
    // copy_into, cut to the length the library gives. With no domain, the workgroup buffer keeps
    // whatever the library put there.
    static void login(SMBCCTX* c, const char* /*server*/, const char* /*share*/, char* wg,
                      int wglen, char* un, int unlen, char* pw, int pwlen) {
        const auto* self = static_cast<const State*>(smbc_getOptionUserData(c));
        if (self == nullptr) return;
        if (!self->workgroup.empty()) copy_into(self->workgroup, wg, wglen);
        copy_into(self->user, un, unlen);
        copy_into(self->password, pw, pwlen);
    }

    // The client, created on first use. Null (with last_error set) when the
    // connection is closed or the client library cannot start.
    SMBCCTX* client() {
        // last_error holds the reason behind each null result, for callers that report it.
        if (closed) {
            last_error = "共享连接已断开";
            return nullptr;
        }
        if (context != nullptr) return context;
        SMBCCTX* c = smbc_new_context();
        if (c == nullptr) {
            last_error = "无法创建共享客户端:" + reason(errno);
            return nullptr;
        }
        // Kerberos and the credential cache are off, so only the user and password from login are
        // offered.
        smbc_setDebug(c, 0);
        smbc_setOptionDebugToStderr(c, 1);
        smbc_setOptionUserData(c, this);
        smbc_setFunctionAuthDataWithContext(c, &State::login);
        smbc_setOptionUseKerberos(c, 0);
        smbc_setOptionFallbackAfterKerberos(c, 0);
        smbc_setOptionUseCCache(c, 0);
        // A refused login must fail, not quietly become a guest session.
        smbc_setOptionNoAutoAnonymousLogin(c, user.empty() ? 0 : 1);
        // machine.port is 0 unless the address named a port.
        smbc_setPort(c, machine.port);
        smbc_setTimeout(c, kTimeoutMs);
        // On failure the new context is freed and context stays null, so the next call tries
        // again.
        if (smbc_init_context(c) == nullptr) {
            last_error = "无法初始化共享客户端:" + reason(errno);
            smbc_free_context(c, 0);
            return nullptr;
        }
        context = c;
        return context;
    }

    // Lists a folder (or the machine's shares) once: true when it answers.
    bool can_list(const std::string& url) {
        // Opening and closing the directory is the whole test; no entries are read. errno is
        // cleared first so reason() reports this call only.
        SMBCCTX* c = client();
        if (c == nullptr) return false;
        errno = 0;
        SMBCFILE* dir = smbc_getFunctionOpendir(c)(c, url.c_str());
        if (dir == nullptr) {
            last_error = reason(errno);
            return false;
        }
        smbc_getFunctionClosedir(c)(c, dir);
        return true;
    }
};

namespace {

using State = ShareConnection::State;

class ShareFolder final : public FileStore {
  public:
    ShareFolder(std::shared_ptr<State> state, ShareLocation folder)
        : state_(std::move(state)), folder_(std::move(folder)), location_(share_display(folder_)) {}

    const std::string& location() const override { return location_; }

    // Names refused by listed_file_name, such as "../x", are never sent. The file is read in 16
    // KiB chunks until a zero-length read, and a negative read discards everything read so far.
    std::optional<std::string> read(std::string_view name) override {
        if (!listed_file_name(name)) return std::nullopt;
        SMBCCTX* c = state_->client();
        if (c == nullptr) return std::nullopt;
        SMBCFILE* f = smbc_getFunctionOpen(c)(c, url(name).c_str(), O_RDONLY, 0);
        if (f == nullptr) return std::nullopt;
        std::string bytes;
        char buffer[16384];
        bool ok = true;
        for (;;) {
            const ssize_t n = smbc_getFunctionRead(c)(c, f, buffer, sizeof buffer);
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        smbc_getFunctionClose(c)(c, f);
        if (!ok) return std::nullopt;
        return bytes;
    }

    std::optional<FileEntry> stat(std::string_view name) override {
        if (!listed_file_name(name)) return std::nullopt;
        SMBCCTX* c = state_->client();
        if (c == nullptr) return std::nullopt;
        struct stat st {};
        if (smbc_getFunctionStat(c)(c, url(name).c_str(), &st) != 0) return std::nullopt;
        return FileEntry{std::string(name), static_cast<std::uint64_t>(st.st_size),
                         nanoseconds(st.st_mtim), S_ISDIR(st.st_mode)};
    }

    // The bytes go first to ".name.part", truncated, and are then renamed over name, so a failed
    // write leaves the temporary rather than a half-written name. If the rename throws, the
    // temporary is removed and the error passed on; if put throws, nothing is renamed.
    void write(std::string_view name, std::string_view bytes) override {
        check_file_name(name);
        const std::string temporary = "." + std::string(name) + ".part";
        put(temporary, bytes, O_WRONLY | O_CREAT | O_TRUNC);
        try {
            rename(temporary, name);
        } catch (...) {
            remove(temporary);
            throw;
        }
    }

    void append(std::string_view name, std::string_view bytes) override {
        check_file_name(name);
        put(name, bytes, O_WRONLY | O_CREAT);
    }

    // When the first rename fails, the target is unlinked and the rename tried once more. The
    // error reported is errno from the last call, or the first rename's errno when that is 0.
    void rename(std::string_view from, std::string_view to) override {
        check_file_name(from);
        check_file_name(to);
        SMBCCTX* c = need_client(from);
        errno = 0;
        if (smbc_getFunctionRename(c)(c, url(from).c_str(), c, url(to).c_str()) != 0) {
            // Some servers refuse to rename over an existing file.
            const int first = errno;
            if (smbc_getFunctionUnlink(c)(c, url(to).c_str()) != 0 ||
                smbc_getFunctionRename(c)(c, url(from).c_str(), c, url(to).c_str()) != 0) {
                throw FileStoreError("无法改名文件[" + display(from) +
                                     "]:" + reason(errno != 0 ? errno : first));
            }
        }
    }

    // A file that is already missing (ENOENT) counts as removed, so removing twice returns true
    // both times.
    bool remove(std::string_view name) override {
        if (!listed_file_name(name)) return false;
        SMBCCTX* c = state_->client();
        if (c == nullptr) return false;
        errno = 0;
        return smbc_getFunctionUnlink(c)(c, url(name).c_str()) == 0 || errno == ENOENT;
    }

    // Entries whose names listed_file_name refuses are skipped. Size and time come from info, and
    // the folder flag from the stat that readdirplus2 fills.
    std::vector<FileEntry> list() override {
        SMBCCTX* c = state_->client();
        if (c == nullptr)
            throw FileStoreError("无法列出目录[" + location_ + "]:" + state_->last_error);
        errno = 0;
        SMBCFILE* dir = smbc_getFunctionOpendir(c)(c, smb_url(folder_).c_str());
        if (dir == nullptr)
            throw FileStoreError("无法列出目录[" + location_ + "]:" + reason(errno));
        std::vector<FileEntry> entries;
        struct stat st {};
        while (const libsmb_file_info* info = smbc_getFunctionReaddirPlus2(c)(c, dir, &st)) {
            if (info->name == nullptr) continue;
            const auto name = listed_file_name(info->name);
            if (!name) continue;
            entries.push_back(
                FileEntry{*name, info->size, nanoseconds(info->mtime_ts), S_ISDIR(st.st_mode)});
        }
        smbc_getFunctionClosedir(c)(c, dir);
        return entries;
    }

    // An existing path gives true only when it is a folder, so a file by that name gives false.
    // Only the last level is made.
    bool make_folder() override {
        SMBCCTX* c = state_->client();
        if (c == nullptr) return false;
        const std::string folder = smb_url(folder_);
        struct stat st {};
        if (smbc_getFunctionStat(c)(c, folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
        return smbc_getFunctionMkdir(c)(c, folder.c_str(), 0755) == 0;
    }

  private:
    std::string url(std::string_view name) const { return smb_url(folder_, name); }
    std::string display(std::string_view name) const {
        return location_ + "\\" + std::string(name);
    }

    // The write paths need a client, so a closed or failed connection becomes an exception naming
    // the file, unlike the methods that return null.
    SMBCCTX* need_client(std::string_view name) {
        SMBCCTX* c = state_->client();
        if (c == nullptr) {
            throw FileStoreError("无法访问文件[" + display(name) + "]:" + state_->last_error);
        }
        return c;
    }

    // With O_TRUNC the file starts empty. Without it, writing starts at the size stat reports, or
    // at 0 when stat fails.
    void put(std::string_view name, std::string_view bytes, int flags) {
        SMBCCTX* c = need_client(name);
        errno = 0;
        SMBCFILE* f = smbc_getFunctionOpen(c)(c, url(name).c_str(), flags, 0644);
        if (f == nullptr)
            throw FileStoreError("无法写入文件[" + display(name) + "]:" + reason(errno));
        bool ok = true;
        if ((flags & O_TRUNC) == 0) {
            // The client's SEEK_END asks the server in a way SMB2 servers
            // may refuse; the size by name is always answered.
            struct stat st {};
            const off_t end =
                smbc_getFunctionStat(c)(c, url(name).c_str(), &st) == 0 ? st.st_size : 0;
            ok = smbc_getFunctionLseek(c)(c, f, end, SEEK_SET) >= 0;
        }
        // The loop writes again because one write may take fewer bytes than given; a count of zero
        // or less stops it as a failure.
        while (ok && !bytes.empty()) {
            const ssize_t n = smbc_getFunctionWrite(c)(c, f, bytes.data(), bytes.size());
            if (n <= 0) {
                ok = false;
                break;
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        // errno is saved before close can change it, and a failing close also fails the write.
        const int error = errno;
        if (smbc_getFunctionClose(c)(c, f) != 0) ok = false;
        if (!ok) throw FileStoreError("无法写入文件[" + display(name) + "]:" + reason(error));
    }

    std::shared_ptr<State> state_;
    ShareLocation folder_;
    std::string location_;
};

}  // namespace

namespace {

// The stored machine keeps only server and port, so one context serves every share on it.
// "CORP\ann" or "CORP/ann" gives workgroup "CORP" and user "ann"; a name without a separator
// leaves the workgroup empty.
std::shared_ptr<State> new_state(const ShareLocation& machine, ShareLogin login) {
    auto state = std::make_shared<State>();
    state->machine = machine;
    state->machine.share.clear();
    state->machine.folder.clear();
    // "DOMAIN\user" names the user's domain as well.
    const std::size_t cut = login.user.find_first_of("\\/");
    if (cut != std::string::npos) {
        state->workgroup = login.user.substr(0, cut);
        state->user = login.user.substr(cut + 1);
    } else {
        state->user = login.user;
    }
    // login.password is wiped after the move, whatever the move left in it.
    state->password = std::move(login.password);
    wipe(login.password);
    return state;
}

}  // namespace

ShareConnection::ShareConnection(const ShareLocation& machine, ShareLogin login)
    : state_(new_state(machine, std::move(login))) {}

ShareConnection::~ShareConnection() {
    close();
}

// The machine address has no share, so this lists the machine's shares.
bool ShareConnection::connect_machine() {
    return state_->can_list(smb_url(state_->machine));
}

// An empty share would list the machine instead, so it is refused here.
bool ShareConnection::connect_folder(const ShareLocation& folder) {
    if (folder.share.empty()) {
        state_->last_error = "未指定共享目录";
        return false;
    }
    return state_->can_list(smb_url(folder));
}

// The folder shares this connection's State: closing the connection ends the folder's access too.
std::unique_ptr<FileStore> ShareConnection::folder(const ShareLocation& folder) {
    return std::make_unique<ShareFolder>(state_, folder);
}

// The password is wiped at once rather than when State is destroyed, since folders may keep the
// State alive.
void ShareConnection::close() {
    state_->close();
    wipe(state_->password);
}

bool ShareConnection::is_open() const {
    return !state_->closed;
}

const ShareLocation& ShareConnection::machine() const {
    return state_->machine;
}

const std::string& ShareConnection::last_error() const {
    return state_->last_error;
}

// This folder has a State of its own, which ends with the last copy of the returned store.
std::unique_ptr<FileStore> open_share_folder(const ShareLocation& folder, ShareLogin login) {
    return std::make_unique<ShareFolder>(new_state(folder, std::move(login)), folder);
}

}  // namespace platform
