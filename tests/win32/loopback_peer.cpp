/*
 * Serves one HTTP exchange on loopback for a test. The constructor binds a Winsock listener to a
 * port the system picks and starts a thread that accepts a single connection. The thread reads
 * until the headers and the Content-Length body are in, sends the canned reply whole, then closes.
 * The destructor closes the listener so a pending accept returns, then joins. Only the thread
 * writes request_.
 */
#include "loopback_peer.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdlib>

namespace win32_host {
namespace {

// Where the request's headers end and how long its body is.
bool complete(const std::string& request) {
    const std::size_t end = request.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    std::size_t length = 0;
    const std::size_t at = request.find("Content-Length:");
    // 15 is the length of "Content-Length:", and strtoul skips the spaces after it; the field
    // counts only before the blank line. Example: headers ending at 100 with length 21 are
    // complete at 125 bytes.
    if (at != std::string::npos && at < end) length = std::strtoul(request.c_str() + at + 15, nullptr, 10);
    return request.size() >= end + 4 + length;
}

}  // namespace

LoopbackPeer::LoopbackPeer(std::string reply) : reply_(std::move(reply)) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets bind choose a free port, which getsockname reads back.
    address.sin_port = 0;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int size = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    listen(s, 1);
    listener_ = static_cast<unsigned int>(s);
    thread_ = std::thread([this, s] {
        SOCKET c = accept(s, nullptr, nullptr);
        if (c == INVALID_SOCKET) return;
        char buffer[4096];
        while (!complete(request_)) {
            const int n = recv(c, buffer, sizeof buffer, 0);
            // A closed or failed connection stops reading, yet the reply is still sent.
            if (n <= 0) break;
            request_.append(buffer, static_cast<std::size_t>(n));
        }
        send(c, reply_.data(), static_cast<int>(reply_.size()), 0);
        shutdown(c, SD_SEND);
        closesocket(c);
    });
}

LoopbackPeer::~LoopbackPeer() {
    closesocket(static_cast<SOCKET>(listener_));  // ends an accept still waiting
    if (thread_.joinable()) thread_.join();
    WSACleanup();
}

}  // namespace win32_host
