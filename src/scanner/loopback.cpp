/*
 * Decides loopback from the raw socket address, checking the family before reading it as IPv4 or
 * IPv6.
 */
#include "loopback.h"

#include <netinet/in.h>

#include <cstring>

namespace scanner {

bool IsLoopback(const sockaddr* address) {
    if (address == nullptr) return false;
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        // After ntohl the first octet is the top byte.
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6) {
        const unsigned char* a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr.s6_addr;
        static const unsigned char kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        static const unsigned char kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
        if (std::memcmp(a, kLoopback, 16) == 0) return true;
        // Byte 12 of a mapped address is the first octet of the embedded IPv4 address.
        return std::memcmp(a, kMappedPrefix, 12) == 0 && a[12] == 127;
    }
    return false;
}

}  // namespace scanner
