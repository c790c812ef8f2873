#pragma once
// Driving the built program as a user would: it runs on an X server of its
// own (so no other test's window takes the keyboard), with its own home and
// settings folder, and xdotool finds its windows and types into them.
//
// Without a window manager a new window has no keyboard focus: every window
// that is to get keys is focused first (FocusWindow). GTK buttons are no X
// windows of their own; they are reached by access keys, Return or Tab.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_helpers.h"

namespace program_test {

namespace detail {

inline std::vector<char*> CStrings(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts a program found on the PATH; stdout goes to `outputFd` when it is
// not -1, stderr stays the test's. Returns the process id or -1.
inline int Spawn(std::vector<std::string> arguments, std::vector<std::string> environment, int outputFd = -1,
                 int closeFd = -1)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (closeFd >= 0)
        posix_spawn_file_actions_addclose(&actions, closeFd);
    if (outputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, outputFd);
    }
    std::vector<char*> argv = CStrings(arguments);
    std::vector<char*> envp = CStrings(environment);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Waits for a child; its exit status, or nullopt when it is still running
// after the timeout.
inline std::optional<int> WaitFor(int pid, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0 || std::chrono::steady_clock::now() >= end)
            return done < 0 ? std::optional<int>(-1) : std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// CPU time a process has used, user and system, in clock ticks; -1 when it
// cannot be read.
inline long CpuTicks(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command name, which is in parentheses and
    // may hold blanks: utime and stime are the 12th and 13th of them.
    const size_t close = text.rfind(')');
    if (pid <= 0 || close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    long utime = -1, stime = -1;
    for (int index = 1; index <= 13 && fields >> field; ++index) {
        if (index == 12)
            utime = std::stol(field);
        if (index == 13)
            stime = std::stol(field);
    }
    return utime < 0 || stime < 0 ? -1 : utime + stime;
}

inline std::vector<std::string> CurrentEnvironment()
{
    std::vector<std::string> environment;
    for (char** entry = ::environ; *entry; ++entry)
        environment.emplace_back(*entry);
    return environment;
}

// The environment with `name` set to `value` (replaced or added).
inline void SetVariable(std::vector<std::string>& environment, const std::string& name,
                        const std::string& value)
{
    const std::string prefix = name + "=";
    for (std::string& entry : environment) {
        if (entry.rfind(prefix, 0) == 0) {
            entry = prefix + value;
            return;
        }
    }
    environment.push_back(prefix + value);
}

}  // namespace detail

// An Xvfb server on a display number it chose itself (-displayfd), so tests
// running at the same time never meet on one display. It never resets
// (-noreset): a server resets when its last client leaves, and a client that
// connects meanwhile fails to open the display.
class PrivateDisplay {
public:
    PrivateDisplay()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = detail::Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                              "-nolisten", "tcp", "-noreset"},
                             detail::CurrentEnvironment(), -1, fds[0]);
        close(fds[1]);
        std::string number;
        char c = 0;
        while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty())
            name_ = ":" + number;
    }
    ~PrivateDisplay()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            detail::WaitFor(pid_, std::chrono::seconds(10));
        }
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool ok() const { return pid_ > 0 && !name_.empty(); }
    const std::string& name() const { return name_; }
    int pid() const { return pid_; }

private:
    int pid_ = -1;
    std::string name_;
};

struct CommandResult {
    int status = -1;  // exit status; -1 when it could not run or did not end
    std::string output;
};

// The built program under test with its display and its private home.
class Program {
public:
    Program() = default;
    ~Program()
    {
        if (pid_ > 0 && !WaitForExit(0)) {
            kill(pid_, SIGKILL);
            detail::WaitFor(pid_, std::chrono::seconds(10));
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool displayOk() const { return display_.ok(); }
    // The program's X display, for a test that looks at its windows itself.
    const std::string& displayName() const { return display_.name(); }
    std::filesystem::path home() const { return home_.path(); }
    std::filesystem::path configFolder() const { return home_.path() / "config" / "Dunmere"; }
    std::filesystem::path settingsFile() const { return configFolder() / "Grandix 3 Preferences"; }
    std::filesystem::path commonSettingsFile() const { return configFolder() / "Common Preferences"; }

    bool Start(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv{GRANDIX_EXECUTABLE};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        pid_ = detail::Spawn(argv, Environment());
        return pid_ > 0;
    }

    // CPU time the program has used, user and system, in clock ticks; -1
    // when it cannot be read.
    long CpuTicks() const { return detail::CpuTicks(pid_); }

    // Waits until the program computes nothing: its CPU time and its X
    // server's stay the same (but for a tick of the GUI's own) for
    // `quietMs`. A program that works on never gets there; the answer is
    // whether it did within the timeout. A spell in which this process did
    // not run either (a busy or stalled machine) says nothing of the program
    // and starts the quiet time anew.
    bool WaitUntilIdle(int quietMs, int timeoutSeconds) const
    {
        using Clock = std::chrono::steady_clock;
        const auto end = Clock::now() + std::chrono::seconds(timeoutSeconds);
        const auto busyTicks = [this] {
            const long program = CpuTicks();
            const long server = detail::CpuTicks(display_.pid());
            return program < 0 || server < 0 ? -1 : program + server;
        };
        long before = busyTicks();
        auto quietSince = Clock::now();
        while (before >= 0 && Clock::now() < end) {
            const auto asleep = Clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const bool stalled = Clock::now() - asleep > std::chrono::milliseconds(150);
            const long now = busyTicks();
            if (now < 0)
                return false;
            if (now - before > 1 || stalled) {
                before = now;
                quietSince = Clock::now();
            } else if (Clock::now() - quietSince >= std::chrono::milliseconds(quietMs)) {
                return true;
            }
        }
        return false;
    }

    std::optional<int> WaitForExit(int timeoutSeconds)
    {
        if (pid_ <= 0)
            return -1;
        const std::optional<int> status = detail::WaitFor(pid_, std::chrono::seconds(timeoutSeconds));
        if (status)
            pid_ = -1;
        return status;
    }

    CommandResult Xdotool(const std::vector<std::string>& arguments) const
    {
        CommandResult result;
        int fds[2];
        if (pipe(fds) != 0)
            return result;
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const int pid = detail::Spawn(argv, Environment(), fds[1], fds[0]);
        close(fds[1]);
        char buffer[512];
        ssize_t got = 0;
        while (pid > 0 && (got = read(fds[0], buffer, sizeof buffer)) > 0)
            result.output.append(buffer, size_t(got));
        close(fds[0]);
        if (pid > 0)
            result.status = detail::WaitFor(pid, std::chrono::seconds(30)).value_or(-1);
        return result;
    }

    // The timeouts only end a test that failed: a program built with the
    // sanitizers starts slowly on a busy machine.
    std::string WaitForWindow(const std::string& namePattern, int timeoutSeconds = 120) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
        do {
            const CommandResult found = Xdotool({"search", "--onlyvisible", "--name", namePattern});
            if (found.status == 0 && !found.output.empty())
                return found.output.substr(0, found.output.find('\n'));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < end);
        return std::string();
    }

    bool WaitForNoWindow(const std::string& namePattern, int timeoutSeconds = 120) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
        do {
            const CommandResult found = Xdotool({"search", "--onlyvisible", "--name", namePattern});
            if (found.output.empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    bool FocusWindow(const std::string& window) const
    {
        return Xdotool({"windowfocus", "--sync", window}).status == 0;
    }

    // Keys that depend on where the focus is wait until the program has
    // handled its window's activation (when a page gives its first control
    // the keyboard) and has been idle once: until then Tab follows the
    // controls' places on screen rather than their order.
    bool FocusAndSettle(const std::string& window) const
    {
        return FocusWindow(window) && WaitUntilIdle(300, 60);
    }

    bool Keys(const std::string& window, const std::vector<std::string>& keys) const
    {
        if (!FocusWindow(window))
            return false;
        std::vector<std::string> arguments{"key", "--clearmodifiers", "--delay", "50"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        return Xdotool(arguments).status == 0;
    }

    bool Type(const std::string& window, const std::string& text) const
    {
        return FocusWindow(window) && Xdotool({"type", "--delay", "20", text}).status == 0;
    }

    std::string WindowName(const std::string& window) const
    {
        std::string name = Xdotool({"getwindowname", window}).output;
        while (!name.empty() && name.back() == '\n')
            name.pop_back();
        return name;
    }

    void Screenshot(const std::string& name) const
    {
        const char* folder = std::getenv("GRANDIX_SCREENSHOTS");
        if (folder == nullptr || *folder == '\0')
            return;
        const int pid = detail::Spawn(
            {"import", "-window", "root", (std::filesystem::path(folder) / (name + ".png")).string()},
            Environment());
        if (pid > 0)
            detail::WaitFor(pid, std::chrono::seconds(30));
    }

private:
    std::vector<std::string> Environment() const
    {
        std::vector<std::string> environment = detail::CurrentEnvironment();
        detail::SetVariable(environment, "DISPLAY", display_.name());
        detail::SetVariable(environment, "HOME", home_.path().string());
        detail::SetVariable(environment, "XDG_CONFIG_HOME", (home_.path() / "config").string());
        // GTK and fontconfig keep caches until exit.
        detail::SetVariable(environment, "ASAN_OPTIONS", "detect_leaks=0");
        // GTK would try to store its own settings through a session bus.
        detail::SetVariable(environment, "GSETTINGS_BACKEND", "memory");
        return environment;
    }

    testing_support::TempDir home_;
    PrivateDisplay display_;
    int pid_ = -1;
};

}  // namespace program_test
