#pragma once
// The listening side of the tests' servers: a socket on 127.0.0.1 at a port
// the system picks, and a pipe that wakes the server's thread when the test
// is done with it. Nothing leaves the machine.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace wizard_test {

class LoopbackListener {
public:
    LoopbackListener()
    {
        socket_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(socket_, 4) != 0 ||
            getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || pipe(wake_) != 0)
            throw std::runtime_error("test server cannot listen");
        port_ = ntohs(address.sin_port);
    }

    // The server's thread must have ended.
    ~LoopbackListener()
    {
        close(socket_);
        close(wake_[0]);
        close(wake_[1]);
    }

    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int fd() const { return socket_; }
    int port() const { return port_; }
    // Readable once Wake has been called.
    int wakeSignal() const { return wake_[0]; }
    void Wake() const
    {
        const char stop = 1;
        (void)!write(wake_[1], &stop, 1);
    }

private:
    int socket_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
};

}  // namespace wizard_test
