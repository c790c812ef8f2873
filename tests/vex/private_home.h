#pragma once
// A private home and configuration folder for tests that read or write the
// user's files (settings, special folders), and a way to read a file back.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "support/test_helpers.h"

namespace vex_test {

// Sets an environment variable for the lifetime of the object; afterwards
// the old value, or its absence, is back, also when a test fails midway.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            saved_ = old;
        setenv(name, value.c_str(), 1);
    }
    // Takes the variable out while it lives.
    ScopedEnv(const char* name, std::nullopt_t) : name_(name)
    {
        if (const char* old = std::getenv(name))
            saved_ = old;
        unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (saved_)
            setenv(name_.c_str(), saved_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

// HOME is a fresh temporary folder and XDG_CONFIG_HOME the sub-folder of the
// given name in it (not made), so nothing touches the real user's files.
class PrivateHome {
public:
    explicit PrivateHome(const std::string& configFolderName = "xdg")
        : home_("HOME", dir_.path().string()),
          config_("XDG_CONFIG_HOME", (dir_.path() / configFolderName).string()),
          configFolder_(dir_.path() / configFolderName)
    {}

    const std::filesystem::path& path() const { return dir_.path(); }
    const std::filesystem::path& configFolder() const { return configFolder_; }

private:
    testing_support::TempDir dir_;
    ScopedEnv home_;
    ScopedEnv config_;
    std::filesystem::path configFolder_;
};

// The whole content of a file; empty when it cannot be read.
inline std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace vex_test
