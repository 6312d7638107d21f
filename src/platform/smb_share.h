// A connection to a machine that shares folders over SMB, through
// libsmbclient: the login is handed to the client library and to nothing
// else (no command line, no mount, no log), and every connection to the
// machine ends with the object. Nothing is remembered beyond it: no
// credential cache, no Kerberos ticket, no fall-back to an anonymous login
// when the login is refused.
#pragma once

#include <memory>
#include <string>

#include "platform/file_store.h"
#include "platform/share_location.h"

namespace platform {

struct ShareLogin {
    // "user", or "DOMAIN\user" / "DOMAIN/user"; empty for an anonymous
    // session.
    std::string user;
    std::string password;
};

class ShareConnection {
  public:
    // A client for the server (and port) of `machine`; nothing is connected
    // until connect_machine or connect_folder.
    ShareConnection(const ShareLocation& machine, ShareLogin login);
    // Drops every connection and wipes the password from memory.
    ~ShareConnection();
    ShareConnection(const ShareConnection&) = delete;
    ShareConnection& operator=(const ShareConnection&) = delete;

    // Connects to the machine itself (its list of shares, through IPC$) with
    // the login; false with the reason in last_error() when it does not
    // answer or refuses the login.
    bool connect_machine();
    // Connects to a shared folder of the same machine: true when it can be
    // listed with the login.
    bool connect_folder(const ShareLocation& folder);

    // A folder of the share for reading and writing files. It fails (reads
    // give nothing, writes throw) once the connection is closed.
    std::unique_ptr<FileStore> folder(const ShareLocation& folder);

    // Ends every connection now; the object stays, unusable.
    void close();
    bool is_open() const;

    const ShareLocation& machine() const;
    const std::string& last_error() const;

    struct State;

  private:
    std::shared_ptr<State> state_;
};

// A folder of a share reached over a connection of its own, which ends with
// the store.
std::unique_ptr<FileStore> open_share_folder(const ShareLocation& folder, ShareLogin login);

}  // namespace platform
