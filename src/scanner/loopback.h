// Whether a client connected from this machine's loopback address, the only clients that may
// read the operator's pages.
#pragma once

#include <sys/socket.h>

namespace scanner {

// 127.0.0.0/8, ::1, and 127.0.0.0/8 written as an IPv4-mapped IPv6 address (what a dual-stack
// socket reports for an IPv4 client). Null or any other family is not loopback.
bool IsLoopback(const sockaddr* address);

}  // namespace scanner
