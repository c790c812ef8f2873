/*
 * Implements the helpers the tests share: wxWidgets assertions turned into test failures at the
 * assertion's own file and line, a scratch folder with a random name, the test data folder lookup,
 * and a watchdog that frees a call stuck opening a named pipe.
 */
#include "support/test_helpers.h"

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/string.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <random>
#include <system_error>

namespace {
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wxWidgets assertion failed in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
        << msg.utf8_str().data();
}
}  // namespace

void InstallTestAssertHandler()
{
    wxSetAssertHandler(FailOnAssert);
}

namespace testing_support {

TempDir::TempDir()
{
    std::random_device rd;
    std::filesystem::path base = std::filesystem::temp_directory_path();
    // Up to 100 random names are tried; create_directory fails on a name that already exists, and
    // the constructor throws only when every attempt failed.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = base / ("grandix-test-" + std::to_string(rd()));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TestDataDir()
{
    const char* dir = std::getenv("GRANDIX_TEST_DATA");
    return dir ? std::filesystem::path(dir) : std::filesystem::path("../data");
}

bool ReturnsWithoutAWriter(const std::string& pipe, const std::function<void()>& call)
{
    std::future<void> done = std::async(std::launch::async, call);
    // Long enough for any machine; reached only when the call hangs.
    if (done.wait_for(std::chrono::seconds(120)) == std::future_status::ready) {
        done.get();
        return true;
    }
    // If the call is still waiting, opening the pipe for writing lets its open return; with
    // O_NONBLOCK and no reader waiting, this open fails at once and nothing needs closing.
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0)
        ::close(writer);
    done.wait();
    return false;
}

}  // namespace testing_support
