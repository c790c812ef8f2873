#pragma once
// Helpers for the codec tests: an in-memory file the test keeps hold of,
// a little-endian byte builder for hand-made files, and whole-image decode
// and encode through the codec frame.
#include <lcms2.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imagecodec/formatcodec.h"
#include "imagecodec/reportsink.h"
#include "vex/vexfile.h"

namespace codectest {

using Bytes = std::vector<uint8_t>;

// A file over a byte vector that the test owns: closing the file never frees
// the bytes, so an encoder's output can be inspected after Close. Writes can
// be made to fail after a number of bytes, to play a full disk, and the close
// itself can be made to fail, to play a final flush that did not fit.
class BytesFile : public vex::VexFile {
public:
    static BytesFile* Create(Bytes& bytes, int64_t writeLimit = -1)
    {
        return new BytesFile(bytes, writeLimit);
    }
    static BytesFile* CreateFailingClose(Bytes& bytes)
    {
        BytesFile* file = new BytesFile(bytes, -1);
        file->closeFails_ = true;
        return file;
    }

    int64_t Read(void* destination, int64_t count) override
    {
        const int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, Size() - position_));
        if (n > 0)
            std::memcpy(destination, bytes_.data() + position_, static_cast<size_t>(n));
        position_ += n;
        return n;
    }
    int64_t Write(const void* source, int64_t count) override
    {
        int64_t n = count;
        if (writeLimit_ >= 0)
            n = std::max<int64_t>(0, std::min<int64_t>(count, writeLimit_ - position_));
        if (position_ + n > Size())
            bytes_.resize(static_cast<size_t>(position_ + n));
        if (n > 0)
            std::memcpy(bytes_.data() + position_, source, static_cast<size_t>(n));
        position_ += n;
        return n;
    }
    int64_t Tell() override { return position_; }
    int64_t GetSize() override { return Size(); }
    int64_t Seek(int64_t offset, int origin) override
    {
        int64_t base = origin == kFromPosition ? position_ : origin == kFromEnd ? Size() : 0;
        position_ = std::clamp<int64_t>(base + offset, 0, Size());
        return position_;
    }
    bool Destroy() override
    {
        const bool closed = !closeFails_;
        delete this;
        return closed;
    }

private:
    BytesFile(Bytes& bytes, int64_t writeLimit)
        : vex::VexFile(kModeReadWrite), bytes_(bytes), writeLimit_(writeLimit)
    {}
    ~BytesFile() override = default;
    int64_t Size() const { return static_cast<int64_t>(bytes_.size()); }

    Bytes& bytes_;
    int64_t position_ = 0;
    int64_t writeLimit_;
    bool closeFails_ = false;
};

// Builds a file byte by byte, little-endian.
struct ByteWriter {
    Bytes bytes;

    ByteWriter& u8(unsigned v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    ByteWriter& le16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    ByteWriter& le32(uint32_t v) { return le16(v & 0xFFFF).le16(v >> 16); }
    ByteWriter& raw(const Bytes& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    ByteWriter& fill(size_t count, uint8_t value)
    {
        bytes.insert(bytes.end(), count, value);
        return *this;
    }
};

inline uint32_t ReadLE32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
           (uint32_t(b[at + 3]) << 24);
}
inline uint16_t ReadLE16(const Bytes& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// The serialised bytes of a Little CMS profile, which is closed.
inline Bytes SaveProfile(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

struct Decoded {
    bool ok = false;
    std::string message;  // the last report when it failed
    ImageInfo info;
    std::vector<Bytes> rows;
};

// Opens the bytes with the codec's decoder and reads every row, converted to
// rowFormat (an invalid format: the reported format).
inline Decoded DecodeBytes(const FormatCodec& codec, const Bytes& file,
                           vex::PixelFormat rowFormat = vex::PixelFormat())
{
    Decoded result;
    Bytes copy = file;
    vex::VexFilePtr handle(BytesFile::Create(copy));
    std::unique_ptr<FormatDecoder> decoder = codec.CreateDecoderFor(handle.get());
    ClearLastReportMessage();
    if (!decoder || !decoder->Open()) {
        result.message = GetLastReportMessage();
        return result;
    }
    result.info = *decoder->GetInfo();
    const vex::PixelFormat format = rowFormat.IsValid() ? rowFormat : result.info.GetFormat();
    LineBuffer line(result.info.GetWidth(), format, nullptr, result.info.GetPalette());
    result.ok = true;
    for (int32_t y = 0; y < result.info.GetHeight(); ++y) {
        if (!decoder->ReadLine(line)) {
            result.ok = false;
            result.message = GetLastReportMessage();
            break;
        }
        result.rows.emplace_back(line.GetData(), line.GetData() + line.GetBytesPerLine());
    }
    decoder->Close();
    return result;
}

// Writes an image whose rows are given in `rowFormat`, top row first (bottom
// first when the encoder asks for it, like the resize job does).
inline bool EncodeRows(const FormatCodec& codec, const ImageInfo& description, const std::vector<Bytes>& rows,
                       vex::PixelFormat rowFormat, Bytes& output)
{
    std::unique_ptr<FormatEncoder> encoder = codec.CreateEncoder();
    if (!encoder)
        return false;
    bool ok = encoder->Open(BytesFile::Create(output), description);
    const int32_t height = description.GetHeight();
    for (int32_t i = 0; ok && i < height; ++i) {
        const int32_t y = encoder->WantsBottomUpRows() ? height - 1 - i : i;
        Bytes row = rows[static_cast<size_t>(y)];
        LineBuffer line(description.GetWidth(), rowFormat, row.data());
        ok = encoder->WriteLine(line);
    }
    return encoder->Close() && ok;
}

}  // namespace codectest
