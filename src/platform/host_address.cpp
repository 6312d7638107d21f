/*
 * Gives this machine's IPv4 address as text by resolving its own host name and taking the last
 * entry the resolver lists. Any failure gives an empty string.
 */
#include "platform/host_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

std::string host_ipv4() {
    char name[64] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    // Only 63 bytes are offered to gethostname, and the last byte is set to a terminator whatever
    // the call left there.
    name[sizeof name - 1] = '\0';

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;  // one entry per address, not one per socket type
    addrinfo* list = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &list) != 0 || list == nullptr) return {};

    const addrinfo* last = list;
    while (last->ai_next != nullptr) last = last->ai_next;
    char dotted[INET_ADDRSTRLEN] = {};
    const auto* addr = reinterpret_cast<const sockaddr_in*>(last->ai_addr);
    const bool ok = inet_ntop(AF_INET, &addr->sin_addr, dotted, sizeof dotted) != nullptr;
    freeaddrinfo(list);
    return ok ? std::string(dotted) : std::string();
}

}  // namespace platform
