// The two helpers of the text toolkit that reach the network: the machine's
// own address and a plain GET of a UTF-8 document.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Dotted IPv4 address of this machine's host name (the last one the
// resolver lists); empty when the name does not resolve.
std::string GetHostIP();

// Body of an HTTP GET of UrlStr. FerrStr is emptied first; on any failure
// (connection, HTTP status, a body that is not UTF-8) the result is empty and
// FerrStr says why.
std::string IdHTTPGet(std::string_view UrlStr, std::string& FerrStr);

}  // namespace text
