// Where a folder of a network share lives, read from the forms a hospital's
// settings write it in: "\\server\share\folder" (the Windows form),
// "//server/share/folder" or "smb://server/share/folder". The server may carry
// a port ("server:4450"). Nothing here touches the network.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct ShareLocation {
    std::string server;
    std::uint16_t port = 0;  // 0: the standard port
    std::string share;       // empty: the machine itself
    std::string folder;      // inside the share, '/'-separated, without '/' at either end
};

// True when the text names a share rather than a local folder: it starts with
// "\\", "//" or "smb://" (any letter case).
bool is_share_location(std::string_view text);

// The location the text names, or nothing when it is not a share location or
// cannot be one safely: the server must be a host name or an IPv4 address
// (letters, digits, '.', '-', '_'), so that a setting can never smuggle a
// login ("user:password@server") or options into the address; a port must be
// 1 to 65535; no part may hold a control character, and ".." is no folder.
// Backslashes and slashes both separate; repeated separators count as one.
std::optional<ShareLocation> parse_share_location(std::string_view text);

// The libsmbclient address of the location, or of a file in it:
// "smb://server/share/folder/file". The port is not part of it (the client
// connection carries it). '%', '?', '#', '@' and bytes below 0x21 are
// percent-encoded so that a name cannot turn into options or a login.
std::string smb_url(const ShareLocation& location, std::string_view file = {});

// The location as people write it, for messages and logs:
// "\\server[:port]\share\folder".
std::string share_display(const ShareLocation& location);

// A file name as a share lists it, fit to be handed back to callers: nothing
// when it is "." or "..", empty, or holds a separator or a control
// character (a listing from a hostile server could otherwise name a path).
std::optional<std::string> listed_file_name(std::string_view name);

}  // namespace platform
