// This machine's own network address, as the platforms want it in requests.
#pragma once

#include <string>

namespace platform {

// Dotted IPv4 form of the last address the resolver lists for this machine's
// host name (read up to 63 characters); empty when the name does not resolve
// to an IPv4 address.
std::string host_ipv4();

}  // namespace platform
