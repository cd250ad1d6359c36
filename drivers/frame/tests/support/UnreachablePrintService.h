#pragma once
// The print service looked for where nobody listens, for as long as the object lives: the
// printers cannot be listed (connections are refused at once). Any fake spooler is removed.

#include <cstdlib>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include <win32/SpoolerTesting.h>

class UnreachablePrintService {
public:
    UnreachablePrintService() {
        if (const char* server = std::getenv("CUPS_SERVER")) saved_ = server;
        // A port of the loopback that was free a moment ago and is closed again.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        int port = 0;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            port = ntohs(a.sin_port);
        if (fd >= 0) ::close(fd);
        address_ = "127.0.0.1:" + std::to_string(port);
        setenv("CUPS_SERVER", address_.c_str(), 1);
        SdRemoveFakeSpooler();
    }
    ~UnreachablePrintService() {
        if (saved_)
            setenv("CUPS_SERVER", saved_->c_str(), 1);
        else
            unsetenv("CUPS_SERVER");
    }
    UnreachablePrintService(const UnreachablePrintService&) = delete;
    UnreachablePrintService& operator=(const UnreachablePrintService&) = delete;

    // Where the service is looked for: "127.0.0.1:port".
    const std::string& Address() const { return address_; }

private:
    std::optional<std::string> saved_;
    std::string address_;
};
