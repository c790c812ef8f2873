#include "imagecodec/siblingtempfile.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace fs = std::filesystem;

SiblingTempFile::SiblingTempFile(const std::string& target) : target_(target)
{
    // mkstemp makes the name unique and the file ours (O_EXCL), so an
    // existing file or link of the same name can never be written through.
    std::vector<char> pattern(target.begin(), target.end());
    const char suffix[] = ".tmp-XXXXXX";
    pattern.insert(pattern.end(), suffix, suffix + sizeof suffix);
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return;
    ::close(fd);
    path_.assign(pattern.data());

    // mkstemp creates the file readable by its owner only; the rename must not
    // change who may read the finished image.
    std::error_code error;
    const fs::file_status status = fs::status(target_, error);
    if (!error)
        fs::permissions(path_, status.permissions(), fs::perm_options::replace, error);
}

SiblingTempFile::~SiblingTempFile()
{
    if (IsValid() && !committed_)
        std::remove(path_.c_str());
}

bool SiblingTempFile::CopyFromTarget()
{
    if (!IsValid())
        return false;
    std::error_code error;
    fs::copy_file(target_, path_, fs::copy_options::overwrite_existing, error);
    return !error;
}

bool SiblingTempFile::Commit()
{
    if (!IsValid() || committed_)
        return false;
    std::error_code error;
    fs::rename(path_, target_, error);
    if (error)
        return false;
    committed_ = true;
    return true;
}
