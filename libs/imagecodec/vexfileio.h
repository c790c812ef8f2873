#pragma once
// Lets Exiv2 read metadata straight from the VexFile a decoder is reading.
//
// The object borrows the file: it never closes it, and when it goes away the
// file is back at the position it had when the object was made, so a decoder
// can hand its file to the metadata reader in the middle of a header read.
#include <cstdint>
#include <string>

#include <exiv2/basicio.hpp>

namespace vex {
class VexFile;
}

class VexFileIo : public Exiv2::BasicIo {
public:
    // Remembers the file's position and moves it to the start.
    explicit VexFileIo(vex::VexFile* file);
    // Gives back any mapping Exiv2 left behind and restores the position.
    ~VexFileIo() override;

    VexFileIo(const VexFileIo&) = delete;
    VexFileIo& operator=(const VexFileIo&) = delete;

    // The file is open as long as it exists; closing leaves it open.
    int open() override { return 0; }
    int close() override { return 0; }

    long write(const Exiv2::byte* data, long wcount) override;
    // Copying from another I/O object is not supported: nothing is written.
    long write(Exiv2::BasicIo& src) override;
    int putb(Exiv2::byte data) override;

    // Never allocates more than the bytes left between the position and the end.
    Exiv2::DataBuf read(long rcount) override;
    long read(Exiv2::byte* buf, long rcount) override;
    int getb() override;

    // There is no temporary file behind this object, so there is nothing to
    // take over.
    void transfer(Exiv2::BasicIo& src) override;

    // 0 on success. A seek from the start that does not land on the offset
    // answers 1; seeks from the position or the end always answer 0.
    int seek(long offset, Position pos) override;

    Exiv2::byte* mmap(bool isWriteable = false) override;
    int munmap() override;

    long tell() const override;
    size_t size() const override;
    bool isopen() const override { return true; }
    int error() const override { return file_ ? 0 : 1; }
    bool eof() const override;
    std::string path() const override;

private:
    vex::VexFile* file_;
    int64_t savedPosition_;
    uint32_t mapUses_ = 0;
};
