/*
 * Windows form of host_ipv4: Winsock is started for this one call and cleaned up before it
 * returns. In between it resolves the host name and takes the last IPv4 entry, as the POSIX form
 * does.
 */
#include "platform/host_address.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace platform {

std::string host_ipv4() {
    WSADATA data;
    // If Winsock cannot start, nothing else is tried and the result is empty.
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return {};
    std::string dotted_text;
    char name[64] = {};
    addrinfo* list = nullptr;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;  // one entry per address, not one per socket type
    if (gethostname(name, sizeof name - 1) == 0 &&
        getaddrinfo(name, nullptr, &hints, &list) == 0 && list != nullptr) {
        const addrinfo* last = list;
        while (last->ai_next != nullptr) last = last->ai_next;
        char dotted[INET_ADDRSTRLEN] = {};
        const auto* addr = reinterpret_cast<const sockaddr_in*>(last->ai_addr);
        if (inet_ntop(AF_INET, &addr->sin_addr, dotted, sizeof dotted) != nullptr) {
            dotted_text = dotted;
        }
        freeaddrinfo(list);
    }
    WSACleanup();
    return dotted_text;
}

}  // namespace platform
