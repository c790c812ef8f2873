#pragma once
// Small helpers shared by the tests.
#include <filesystem>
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

}  // namespace testing_support
