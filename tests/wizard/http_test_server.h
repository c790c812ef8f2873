#pragma once
// A tiny HTTP server for tests, on 127.0.0.1 and a port the system picks. It
// answers every connection the same way, following an HttpTestScript (a
// canned reply, or a hostile server: silent, trickling, endless), and records
// the request lines it received and how many bytes it got out. Nothing leaves
// the machine. Every loop of it ends by itself: a trickle and a stream have
// a length, and any wait for the client ends when the client leaves, when
// the server is destroyed or after kIdleLimitMs without progress.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "loopback_listener.h"

namespace wizard_test {

// What the server does after it has read a request, in this order.
struct HttpTestScript {
    // Sent at once, as it stands.
    std::string head;
    // Then sent one byte at a time with a pause of kTrickleGapMs between
    // bytes, over and over, `trickleBytes` bytes in all.
    std::string trickle;
    size_t trickleBytes = 0;
    // Then `streamBytes` bytes of `stream` over and over, as fast as the
    // client reads them; nothing of that size is ever held in memory.
    std::string stream;
    uint64_t streamBytes = 0;
    // Then, instead of closing the connection, keep it open and say nothing
    // until the client leaves.
    bool silentAfterwards = false;
};

class HttpTestServer {
public:
    static constexpr int kTrickleGapMs = 20;
    static constexpr int kIdleLimitMs = 60000;

    explicit HttpTestServer(HttpTestScript script) : script_(std::move(script))
    {
        thread_ = std::thread([this] { Serve(); });
    }

    // `reply` is sent as it stands, status line and headers included; without
    // one the server reads the request and then keeps silent.
    explicit HttpTestServer(std::optional<std::string> reply) : HttpTestServer(CannedScript(std::move(reply)))
    {}

    ~HttpTestServer()
    {
        Stop();
        thread_.join();
    }

    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // Ends the connection being answered at once, and answers no more.
    void Stop() { listener_.Wake(); }

    int port() const { return listener_.port(); }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port()) + "/"; }

    std::vector<std::string> requestLines() const
    {
        std::lock_guard lock(mutex_);
        return requestLines_;
    }

    // Bytes sent over all connections answered so far.
    uint64_t sentBytes() const
    {
        std::lock_guard lock(mutex_);
        return sentBytes_;
    }

    // A reply with a status, a body and its length.
    static std::string Reply(int status, const std::string& body, const std::string& extraHeaders = "")
    {
        return "HTTP/1.1 " + std::to_string(status) +
               " Test\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
    }

private:
    static HttpTestScript CannedScript(std::optional<std::string> reply)
    {
        HttpTestScript script;
        script.head = reply.value_or(std::string());
        script.silentAfterwards = !reply;
        return script;
    }

    enum class Wait { kReady, kStop, kIdle };

    // Waits for the socket, the stop signal or the end of `timeoutMs`.
    Wait WaitFor(int fd, short events, int timeoutMs = kIdleLimitMs)
    {
        pollfd fds[2] = {{fd, events, 0}, {listener_.wakeSignal(), POLLIN, 0}};
        int ready;
        while ((ready = poll(fds, 2, timeoutMs)) < 0) {
        }
        if (fds[1].revents & POLLIN)
            return Wait::kStop;
        if (ready == 0)
            return Wait::kIdle;
        return Wait::kReady;
    }

    void Serve()
    {
        while (WaitFor(listener_.fd(), POLLIN, -1) == Wait::kReady) {
            const int connection = accept(listener_.fd(), nullptr, nullptr);
            if (connection < 0)
                continue;
            const bool goOn = Answer(connection);
            close(connection);
            if (!goOn)
                return;
        }
    }

    // Sends all of `data` unless the client leaves; false when it left or the
    // server was told to stop (then `stopped` is set).
    bool SendAll(int connection, const char* data, size_t size, bool& stopped)
    {
        while (size > 0) {
            const Wait wait = WaitFor(connection, POLLOUT);
            stopped = wait == Wait::kStop;
            if (wait != Wait::kReady)
                return false;
            const ssize_t put = send(connection, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (put <= 0)
                return false;  // the client left
            data += put;
            size -= static_cast<size_t>(put);
            std::lock_guard lock(mutex_);
            sentBytes_ += static_cast<uint64_t>(put);
        }
        return true;
    }

    // Waits `ms` unless the client leaves (it only ever sends the one request)
    // or the server is told to stop; false then.
    bool Pause(int connection, int ms, bool& stopped)
    {
        const Wait wait = WaitFor(connection, POLLIN, ms);
        stopped = wait == Wait::kStop;
        return wait == Wait::kIdle;
    }

    // Answers false when the server was told to stop meanwhile.
    bool Answer(int connection)
    {
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            const Wait wait = WaitFor(connection, POLLIN);
            if (wait != Wait::kReady)
                return wait != Wait::kStop;
            const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            request.append(buffer, static_cast<size_t>(got));
        }
        {
            std::lock_guard lock(mutex_);
            requestLines_.push_back(request.substr(0, request.find("\r\n")));
        }
        bool stopped = false;
        if (!SendAll(connection, script_.head.data(), script_.head.size(), stopped))
            return !stopped;
        for (size_t i = 0; i < script_.trickleBytes && !script_.trickle.empty(); ++i) {
            if (!Pause(connection, kTrickleGapMs, stopped) ||
                !SendAll(connection, &script_.trickle[i % script_.trickle.size()], 1, stopped))
                return !stopped;
        }
        if (script_.streamBytes > 0 && !script_.stream.empty()) {
            std::string block;
            while (block.size() < 65536)
                block += script_.stream;
            for (uint64_t left = script_.streamBytes; left > 0;) {
                const size_t size = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
                if (!SendAll(connection, block.data(), size, stopped))
                    return !stopped;
                left -= size;
            }
        }
        if (script_.silentAfterwards) {
            // Readable means the client left; idle means it never did.
            return WaitFor(connection, POLLIN) != Wait::kStop;
        }
        shutdown(connection, SHUT_WR);
        return true;
    }

    HttpTestScript script_;
    LoopbackListener listener_;
    mutable std::mutex mutex_;
    std::vector<std::string> requestLines_;
    uint64_t sentBytes_ = 0;
    std::thread thread_;
};

}  // namespace wizard_test
