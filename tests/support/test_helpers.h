#pragma once
// Small helpers shared by the tests.
#include <filesystem>
#include <functional>
#include <string>

#include "support/wx_assert_handler.h"

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// The folder of small checked-in test files (tests/data).
std::filesystem::path TestDataDir();

// Calls `call` on a thread of its own and waits for it to return. A call
// that is still waiting for a writer of the named pipe `pipe` after a
// generous time is let go by opening the pipe for writing, and the answer
// is false: the test fails instead of hanging.
bool ReturnsWithoutAWriter(const std::string& pipe, const std::function<void()>& call);

}  // namespace testing_support
