#pragma once
// An HTTPS server for tests on 127.0.0.1 and a port the system picks, with
// certificates the test makes with the openssl command: a test authority,
// certificates it signed for "localhost" and for another name, and one that
// signed itself. The server shows the certificate it was given and answers
// every request with a canned reply; a client that refuses the certificate
// hangs up without a request and gets nothing. Nothing leaves the machine.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "loopback_listener.h"
#include "support/test_helpers.h"

namespace wizard_test {

// The certificates and keys, PEM files in a folder of their own.
class TestCertificates {
public:
    TestCertificates()
    {
        WriteConfig();
        Run("req -x509 -days 2 -extensions authority" + NewKey("authority") + " -out " + Authority() +
            " -subj '/CN=Grandix test authority'");
        Sign("localhost", "localhost");
        Sign("other", "elsewhere.invalid");
        Run("req -x509 -days 2 -extensions localhost" + NewKey("self") + " -out " + Certificate("self") +
            " -subj '/CN=localhost'");
    }

    // The authority's own certificate: the file a client trusts.
    std::string Authority() const { return Path("authority.pem"); }
    // "localhost" and "other" are signed by the authority, "self" by itself
    // (for "localhost").
    std::string Certificate(const std::string& name) const { return Path(name + ".pem"); }
    std::string Key(const std::string& name) const { return Path(name + ".key"); }

private:
    std::string Path(const std::string& name) const { return dir_.file(name); }

    // Every certificate's extensions, so that nothing depends on the
    // machine's openssl.cnf.
    void WriteConfig() const
    {
        std::ofstream config(Path("openssl.cnf"));
        config << "[req]\ndistinguished_name = dn\nprompt = no\n[dn]\nCN = unused\n"
                  "[authority]\nbasicConstraints = critical,CA:true\n"
                  "keyUsage = critical,keyCertSign,cRLSign\nsubjectKeyIdentifier = hash\n";
        for (const char* name : {"localhost", "elsewhere.invalid"}) {
            config << "[" << name << "]\nbasicConstraints = critical,CA:false\n"
                   << "keyUsage = critical,digitalSignature\nextendedKeyUsage = serverAuth\n"
                   << "subjectKeyIdentifier = hash\nauthorityKeyIdentifier = keyid\n"
                   << "subjectAltName = DNS:" << name << "\n";
        }
    }

    // A key and a certificate for `host`, signed by the authority.
    void Sign(const std::string& name, const std::string& host) const
    {
        Run("req -new" + NewKey(name) + " -out " + Path(name + ".csr") + " -subj '/CN=" + host + "'");
        Run("x509 -req -in " + Path(name + ".csr") + " -CA " + Authority() + " -CAkey " + Key("authority") +
            " -set_serial " + std::to_string(++serial_) + " -days 2 -extfile " + Path("openssl.cnf") +
            " -extensions " + host + " -out " + Certificate(name));
    }

    // The options of `openssl req` for a new elliptic-curve key without a
    // pass phrase, written to the key file of `name`, under our own config.
    std::string NewKey(const std::string& name) const
    {
        return " -config " + Path("openssl.cnf") +
               " -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout " + Key(name);
    }

    void Run(const std::string& arguments) const
    {
        const std::string command = "openssl " + arguments + " >" + Path("openssl.log") + " 2>&1";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("openssl failed: " + command);
    }

    testing_support::TempDir dir_;
    mutable int serial_ = 0;
};

class TlsTestServer {
public:
    // How long the server waits for a client that says nothing.
    static constexpr int kIdleLimitSeconds = 60;

    TlsTestServer(const std::string& certificate, const std::string& key, std::string reply)
        : reply_(std::move(reply)), context_(SSL_CTX_new(TLS_server_method()))
    {
        // A client that hangs up while the reply is written must not end the
        // test: the library writes to the socket with plain write().
        signal(SIGPIPE, SIG_IGN);
        if (!context_ || SSL_CTX_use_certificate_chain_file(context_.get(), certificate.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(context_.get(), key.c_str(), SSL_FILETYPE_PEM) != 1)
            throw std::runtime_error("test server cannot load " + certificate);
        thread_ = std::thread([this] { Serve(); });
    }

    ~TlsTestServer()
    {
        listener_.Wake();
        thread_.join();
    }

    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    // An address on this server under the name "localhost".
    std::string address(const std::string& page) const
    {
        return "https://localhost:" + std::to_string(listener_.port()) + "/" + page;
    }

    // Waits until `count` connections have been dealt with (at most a
    // minute, so that a client that never came fails the test instead of
    // hanging it); answers whether they have.
    bool WaitForConnections(int count) const
    {
        std::unique_lock lock(mutex_);
        return ended_.wait_for(lock, std::chrono::minutes(1), [&] { return connections_ >= count; });
    }

    // Requests read in full from clients, which only send one once they
    // trust the certificate.
    int requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    struct ContextDeleter {
        void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
    };
    struct SslDeleter {
        void operator()(SSL* ssl) const { SSL_free(ssl); }
    };

    void Serve()
    {
        for (;;) {
            pollfd fds[2] = {{listener_.fd(), POLLIN, 0}, {listener_.wakeSignal(), POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN))
                return;
            const int connection = accept(listener_.fd(), nullptr, nullptr);
            if (connection < 0)
                continue;
            // A client that stops talking ends its connection, not the server.
            const timeval limit{kIdleLimitSeconds, 0};
            setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            Answer(connection);
            close(connection);
            std::lock_guard lock(mutex_);
            ++connections_;
            ended_.notify_all();
        }
    }

    void Answer(int connection)
    {
        const std::unique_ptr<SSL, SslDeleter> ssl(SSL_new(context_.get()));
        // A client that refuses the certificate ends the handshake, or (for
        // a wrong name) hangs up right after it, before its request.
        if (!ssl || SSL_set_fd(ssl.get(), connection) != 1 || SSL_accept(ssl.get()) != 1) {
            ERR_clear_error();
            return;
        }
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            const int got = SSL_read(ssl.get(), buffer, sizeof buffer);
            if (got <= 0) {
                ERR_clear_error();
                return;
            }
            request.append(buffer, static_cast<size_t>(got));
        }
        {
            std::lock_guard lock(mutex_);
            ++requests_;
        }
        SSL_write(ssl.get(), reply_.data(), static_cast<int>(reply_.size()));
        SSL_shutdown(ssl.get());
        ERR_clear_error();
    }

    std::string reply_;
    std::unique_ptr<SSL_CTX, ContextDeleter> context_;
    LoopbackListener listener_;
    mutable std::mutex mutex_;
    mutable std::condition_variable ended_;
    int connections_ = 0;
    int requests_ = 0;
    std::thread thread_;
};

}  // namespace wizard_test
