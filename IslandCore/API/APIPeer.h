#pragma once

// Finding the program at the other end of a loopback connection, the pure
// half: reading the kernel's table of IPv4 TCP sockets (/proc/net/tcp) and
// naming an executable for people.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace APIPeer {

struct SocketOwner {
    uint32_t uid = 0;
    uint64_t inode = 0;
    friend bool operator==(const SocketOwner&, const SocketOwner&) = default;
};

// The uid and inode of the socket whose local end is exactly
// 127.0.0.1:`callerPort` and whose remote end is exactly 127.0.0.1:`serverPort`
// (the caller's side of a connection to us), from the text of /proc/net/tcp.
// Lines without an inode (sockets already closing) are skipped.
std::optional<SocketOwner> callerSocket(std::string_view procNetTCP, uint16_t callerPort, uint16_t serverPort);

// "socket:[<inode>]", the link target of a descriptor that holds the socket.
std::string socketLink(uint64_t inode);

// The name to show for an executable: the outermost folder ending in ".app"
// without those four letters, else the last path component, else the path.
std::string displayName(std::string_view executable);

}  // namespace APIPeer
