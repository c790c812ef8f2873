#pragma once
// A tiny HTTP server for tests, on 127.0.0.1 and a port the system picks. It
// answers every connection with one canned reply (or never answers) and
// records the request lines it received. Nothing leaves the machine.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace wizard_test {

class HttpTestServer {
public:
    // `reply` is sent as it stands, status line and headers included; without
    // one the server reads the request and then keeps silent until it stops.
    explicit HttpTestServer(std::optional<std::string> reply) : reply_(std::move(reply))
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listener_, 4) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || pipe(wake_) != 0)
            throw std::runtime_error("test server cannot listen");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }

    ~HttpTestServer()
    {
        const char stop = 1;
        (void)!write(wake_[1], &stop, 1);
        thread_.join();
        close(listener_);
        close(wake_[0]);
        close(wake_[1]);
    }

    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return port_; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    std::vector<std::string> requestLines() const
    {
        std::lock_guard lock(mutex_);
        return requestLines_;
    }

    // A reply with a status, a body and its length.
    static std::string Reply(int status, const std::string& body, const std::string& extraHeaders = "")
    {
        return "HTTP/1.1 " + std::to_string(status) +
               " Test\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
    }

private:
    // Waits for the socket or the stop signal; true when the socket is ready.
    bool WaitFor(int fd, short events)
    {
        pollfd fds[2] = {{fd, events, 0}, {wake_[0], POLLIN, 0}};
        while (poll(fds, 2, -1) < 0) {
        }
        return (fds[1].revents & POLLIN) == 0 && (fds[0].revents & (events | POLLHUP | POLLERR)) != 0;
    }

    void Serve()
    {
        while (WaitFor(listener_, POLLIN)) {
            const int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0)
                continue;
            const bool goOn = Answer(connection);
            close(connection);
            if (!goOn)
                return;
        }
    }

    // Answers false when the server was told to stop meanwhile.
    bool Answer(int connection)
    {
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            if (!WaitFor(connection, POLLIN))
                return false;
            const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            request.append(buffer, static_cast<size_t>(got));
        }
        {
            std::lock_guard lock(mutex_);
            requestLines_.push_back(request.substr(0, request.find("\r\n")));
        }
        if (!reply_)
            return WaitFor(-1, POLLIN);  // only the stop signal ends the wait
        size_t sent = 0;
        while (sent < reply_->size()) {
            if (!WaitFor(connection, POLLOUT))
                return false;
            const ssize_t put = send(connection, reply_->data() + sent, reply_->size() - sent, MSG_NOSIGNAL);
            if (put <= 0)
                break;  // the client stopped reading
            sent += static_cast<size_t>(put);
        }
        shutdown(connection, SHUT_WR);
        return true;
    }

    std::optional<std::string> reply_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> requestLines_;
    std::thread thread_;
};

}  // namespace wizard_test
