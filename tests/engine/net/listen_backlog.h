#pragma once
// cpp-httplib listens with a backlog of 5: a burst of parallel connects overflows it and the
// dropped SYNs are retried only after a second. Linux lets a listening socket be given a larger
// backlog by calling listen() again, so loopback servers in tests and benchmarks widen it.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelime_test {

/// Raises the backlog of this process's listening TCP socket on `port`; returns false if none.
inline bool widenListenBacklog(int port, int backlog = 512) {
    for (int fd = 3; fd < 4096; ++fd) {
        int listening = 0;
        socklen_t optLen = sizeof listening;
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &optLen) != 0 || !listening)
            continue;
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) continue;
        int bound =
            addr.ss_family == AF_INET    ? ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port)
            : addr.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port)
                                         : -1;
        if (bound == port) return listen(fd, backlog) == 0;
    }
    return false;
}

}  // namespace kelime_test
