#include "imagecodec/siblingtempfile.h"

#include <cerrno>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vex/siblingname.h"

namespace {

// Names tried before the folder is taken to be full of them.
constexpr int kNameAttempts = 100;
constexpr char kRandomPart[] = "XXXXXX";

// Six characters of the kind mkstemp uses, at random.
void FillRandomPart(std::string& name, size_t at, std::mt19937& random)
{
    static constexpr char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<size_t> pick(0, sizeof kCharacters - 2);
    for (size_t i = 0; i < sizeof kRandomPart - 1; ++i)
        name[at + i] = kCharacters[pick(random)];
}

}  // namespace

SiblingTempFile::SiblingTempFile(const std::string& target) : target_(target)
{
    if (!folder_.OpenFolderOf(target_, &error_) || !MakeUniqueFile())
        return;

    // The file was made readable by its owner only; the rename must not
    // change who may read the finished image.
    struct stat status {};
    if (::stat(target_.c_str(), &status) == 0)
        ::fchmod(fd_, status.st_mode & 07777);
}

bool SiblingTempFile::MakeUniqueFile()
{
    // A name of its own, made only where nothing is (O_EXCL), so that an
    // existing file or link of the same name can never be written through.
    // A target whose name is near the longest allowed gets a shorter one.
    const std::string pattern =
        vex::platform::FileNameOf(vex::SiblingName(target_, std::string(".tmp-") + kRandomPart));
    const size_t randomAt = pattern.size() - (sizeof kRandomPart - 1);
    std::mt19937 random(std::random_device{}());
    std::string name = pattern;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        FillRandomPart(name, randomAt, random);
        const int folder = folder_.Fd();
        const char* const made = name.c_str();
        fd_ = watch_.Create(folder, name, [folder, made] {
            return ::openat(folder, made, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        });
        if (fd_ >= 0) {
            name_ = name;
            const size_t slash = target_.rfind('/');
            path_ = (slash == std::string::npos ? std::string() : target_.substr(0, slash + 1)) + name;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    error_ = errno;
    return false;
}

SiblingTempFile::~SiblingTempFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (IsValid() && !committed_)
        ::unlinkat(folder_.Fd(), name_.c_str(), 0);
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
    const std::string targetName = vex::platform::FileNameOf(target_);
    if (::renameat(folder_.Fd(), name_.c_str(), folder_.Fd(), targetName.c_str()) != 0)
        return Fail(errno);
    committed_ = true;
    watch_.Forget();
    return true;
}
