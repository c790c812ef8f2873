#include "imagecodec/siblingtempfile.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "vex/siblingname.h"

namespace fs = std::filesystem;

SiblingTempFile::SiblingTempFile(const std::string& target) : target_(target)
{
    // mkstemp makes the name unique and the file ours (O_EXCL), so an
    // existing file or link of the same name can never be written through.
    // A target whose name is near the longest allowed gets a shorter one.
    const std::string name = vex::SiblingName(target, ".tmp-XXXXXX");
    std::vector<char> pattern(name.c_str(), name.c_str() + name.size() + 1);
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    path_.assign(pattern.data());
    watch_ = std::make_unique<vex::platform::RemovedOnTermination>(path_);

    // mkstemp creates the file readable by its owner only; the rename must not
    // change who may read the finished image.
    std::error_code error;
    const fs::file_status status = fs::status(target_, error);
    if (!error)
        fs::permissions(path_, status.permissions(), fs::perm_options::replace, error);
}

SiblingTempFile::~SiblingTempFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (IsValid() && !committed_)
        std::remove(path_.c_str());
}

bool SiblingTempFile::Fail(int code)
{
    if (error_ == 0)
        error_ = code != 0 ? code : EIO;
    return false;
}

bool SiblingTempFile::Write(const void* data, size_t size)
{
    if (fd_ < 0 || error_ != 0)
        return Fail(EBADF);
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail(n < 0 ? errno : ENOSPC);
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool SiblingTempFile::Commit()
{
    if (!IsValid() || committed_ || fd_ < 0 || error_ != 0)
        return Fail(EBADF);
    // A full disk or a failing device may only show when the data is synced
    // or the file closed; the target is replaced only after both went well.
    const int fd = fd_;
    fd_ = -1;
    if (::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        return Fail(code);
    }
    if (::close(fd) != 0)
        return Fail(errno);
    std::error_code error;
    fs::rename(path_, target_, error);
    if (error)
        return Fail(error.value());
    committed_ = true;
    watch_.reset();
    return true;
}
