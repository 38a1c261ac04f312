// A plain HTTP exchange with a server on 127.0.0.1 for the search server's tests and benchmark: the bytes are
// sent as given (hostile ones too) and whatever comes back is read until the server closes the connection,
// while the main thread's queue is served (the server's searches run there). Requests built by http_get ask
// for the connection to be closed after the answer.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "kernel/scheduling/service.h"

struct HttpAnswer {
    int status = -1;     // -1: no status line came back
    std::string head;    // the status line and the headers
    std::string body;
    bool timedout = false;
};

inline HttpAnswer http_exchange(long port, const std::string &raw, int timeout_ms = 15000)
{
    HttpAnswer out;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return out;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons((uint16_t)port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, (sockaddr *)&addr, sizeof addr) != 0) {
        close(fd);
        return out;
    }
    size_t sent = 0;
    while (sent < raw.size()) {
        ssize_t n = send(fd, raw.data() + sent, raw.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break; // the server may close early on a request it refuses: read what it said
        sent += (size_t)n;
    }
    std::string all;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (std::chrono::steady_clock::now() > until) {
            out.timedout = true;
            break;
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) {
            sched_dequeue();
            pollfd q{fd, POLLIN, 0};
            poll(&q, 1, 1);
            continue;
        }
        char buf[65536];
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        all.append(buf, (size_t)n);
    }
    close(fd);
    const size_t cut = all.find("\r\n\r\n");
    out.head = all.substr(0, cut);
    out.body = cut == std::string::npos ? std::string() : all.substr(cut + 4);
    if (all.compare(0, 5, "HTTP/") == 0) {
        const size_t sp = all.find(' ');
        if (sp != std::string::npos)
            out.status = std::atoi(all.c_str() + sp + 1);
    }
    return out;
}

inline std::string http_get(const std::string &target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

// The text as a query value: every byte but the unreserved ones escaped.
inline std::string http_escape(const std::string &s)
{
    static const char *hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += (char)c;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
