#pragma once
// Puts a file back where it was when the scope ends, also when an exception
// passes, so probing a file never moves it for the caller.
#include <cstdint>

#include "vex/vexfile.h"

class FilePositionKeeper {
public:
    explicit FilePositionKeeper(vex::VexFile* file) : file_(file), position_(file ? file->Tell() : 0) {}
    ~FilePositionKeeper()
    {
        if (file_ != nullptr)
            file_->Seek(position_, vex::VexFile::kFromStart);
    }
    FilePositionKeeper(const FilePositionKeeper&) = delete;
    FilePositionKeeper& operator=(const FilePositionKeeper&) = delete;

private:
    vex::VexFile* file_;
    int64_t position_;
};
