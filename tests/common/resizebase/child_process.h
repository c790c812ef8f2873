#pragma once
// A program that a test starts and watches: its output (standard output and
// errors together) comes through a pipe, and its standard input is a pipe
// that stays open until the test closes it. Every wait is for an event (a
// line, the end of the program) and has a generous limit, so that a program
// that hangs fails the test instead of holding up the whole run.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace jobtest {

// Long enough for any machine; reached only when something hangs.
inline constexpr std::chrono::seconds kGenerousWait{120};

class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
    {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0)
            return;
        if (::pipe2(output, O_CLOEXEC) != 0) {
            ::close(input[0]);
            ::close(input[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_adddup2(&actions, output[1], 2);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        input_ = input[1];
        output_ = output[0];
    }

    ~ChildProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        CloseInput();
        if (output_ >= 0)
            ::close(output_);
    }

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }

    // The next line of output, without its end; false when the program's
    // output ended first or nothing came within the limit.
    bool ReadLine(std::string& line)
    {
        line.clear();
        char c = 0;
        while (WaitReadable(output_) && ::read(output_, &c, 1) == 1) {
            text_ += c;
            if (c == '\n')
                return true;
            line += c;
        }
        return false;
    }

    // Everything the program wrote until it closed its output.
    std::string ReadAllOutput()
    {
        char buffer[4096];
        ssize_t n = 0;
        while (WaitReadable(output_) && (n = ::read(output_, buffer, sizeof buffer)) > 0)
            text_.append(buffer, static_cast<size_t>(n));
        return text_;
    }

    void Signal(int signal) const { ::kill(pid_, signal); }

    // Lets a program that reads its input to the end go on.
    void CloseInput()
    {
        if (input_ >= 0)
            ::close(input_);
        input_ = -1;
    }

    // Waits until the program has ended; false when it did not within the
    // limit. `status` is waitpid's.
    bool WaitForExit(int& status)
    {
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
        if (pidfd < 0 || !WaitReadable(pidfd)) {
            if (pidfd >= 0)
                ::close(pidfd);
            return false;
        }
        ::close(pidfd);
        const bool ended = ::waitpid(pid_, &status, 0) == pid_;
        if (ended)
            pid_ = -1;
        return ended;
    }

private:
    static bool WaitReadable(int fd)
    {
        pollfd entry{fd, POLLIN, 0};
        const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(kGenerousWait);
        return ::poll(&entry, 1, static_cast<int>(limit.count())) == 1;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string text_;  // all output read so far
};

}  // namespace jobtest
