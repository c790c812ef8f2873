// Writing TIFF files: tags, compression, extras, byte orders and failures.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <string>

#include "codec_test_support.h"
#include "imagecodec/tifcodec/photoshopresources.h"
#include "imagecodec/tifcodec/tifcodec.h"
#include "tif_test_files.h"
#include "vex/vexfile.h"

namespace {

using codectest::Bytes;
using codectest::BytesFile;
using codectest::TiffReader;

// Restores the writer options a test changes.
class TifOptionsGuard {
public:
    // Captures the compression, JPEG quality and byte order current at construction, so a test can
    // change them freely and the next test starts with the same settings.
    TifOptionsGuard()
        : compression_(GetTiffCompression()), quality_(GetTiffJpegQuality()), order_(GetTiffByteOrder())
    {}
    // Puts all three options back when the test's scope ends, including after a failed ASSERT
    // returns early.
    ~TifOptionsGuard()
    {
        SetTiffCompression(compression_);
        SetTiffJpegQuality(quality_);
        SetTiffByteOrder(order_);
    }

private:
    int compression_;
    int quality_;
    char order_;
};

// Builds height rows of ceil(width × bits per pixel / 8) bytes. For example, width 7 in RGB8 gives
// (168 + 7) / 8 = 21 bytes. Each byte is i·29 + y·71 + 5 truncated to 8 bits, so bytes differ
// along a row and between rows, and a swapped or shifted row shows up.
std::vector<Bytes> PatternRows(int32_t width, int32_t height, vex::PixelFormat format)
{
    std::vector<Bytes> rows;
    const size_t bytes = static_cast<size_t>((int64_t{width} * format.GetBitsPerPixel() + 7) / 8);
    for (int32_t y = 0; y < height; ++y) {
        Bytes row(bytes);
        for (size_t i = 0; i < bytes; ++i)
            row[i] = static_cast<uint8_t>(i * 29 + static_cast<size_t>(y) * 71 + 5);
        rows.push_back(row);
    }
    return rows;
}

// Resolution defaults to 300 by 150 so that X and Y differ, and a writer that swapped them would
// fail the tag checks.
ImageInfo Describe(int32_t width, int32_t height, vex::PixelFormat format, double x = 300, double y = 150)
{
    ImageInfo info;
    info.Set(width, height, format, x, y);
    return info;
}

// The rows a decoder gives back in its native format.
std::vector<Bytes> NativeRows(const FormatCodec& codec, Bytes file, vex::PixelFormat* native = nullptr)
{
    std::vector<Bytes> rows;
    vex::VexFilePtr handle(BytesFile::Create(file));
    std::unique_ptr<FormatDecoder> decoder = codec.CreateDecoderFor(handle.get());
    // An empty result stands for a file that would not open. Callers compare against the expected
    // rows, so this fails rather than crashes.
    if (!decoder->Open())
        return rows;
    // Reads in the decoder's native format when it reports one, so Lab and 16-bit samples come
    // back untouched rather than converted to the info format.
    const vex::PixelFormat format =
        decoder->GetNativeFormat().IsValid() ? decoder->GetNativeFormat() : decoder->GetInfo()->GetFormat();
    if (native != nullptr)
        *native = format;
    LineBuffer line(decoder->GetInfo()->GetWidth(), format);
    for (int32_t y = 0; y < decoder->GetInfo()->GetHeight(); ++y) {
        // Stops at the first unreadable row. The shorter vector then fails the equality check in
        // the callers.
        if (!decoder->ReadRow(y, line))
            break;
        rows.emplace_back(line.GetData(), line.GetData() + line.GetBytesPerLine());
    }
    decoder->Close();
    return rows;
}

TEST(TifEncoderTags, EveryFormatIsWrittenTagByTagAndReadsBackUnchanged)
{
    TifOptionsGuard options;
    const std::unique_ptr<FormatCodec> codec = CreateTifCodec();
    const struct {
        vex::PixelFormat format;
        uint16_t bits, photometric, samples;
    } cases[] = {
        {vex::kPixelGrey8, 8, PHOTOMETRIC_MINISBLACK, 1},   {vex::kPixelRGB8, 8, PHOTOMETRIC_RGB, 3},
        {vex::kPixelBGRA8, 8, PHOTOMETRIC_RGB, 4},          {vex::kPixelCMYK8, 8, PHOTOMETRIC_SEPARATED, 4},
        {vex::kPixelGrey16, 16, PHOTOMETRIC_MINISBLACK, 1}, {vex::kPixelRGB16, 16, PHOTOMETRIC_RGB, 3},
        {vex::kPixelBGRA16, 16, PHOTOMETRIC_RGB, 4},        {vex::kPixelCMYK16, 16, PHOTOMETRIC_SEPARATED, 4},
        {TiffLab8Format(), 8, PHOTOMETRIC_CIELAB, 3},       {TiffLab16Format(), 16, PHOTOMETRIC_CIELAB, 3},
    };
    for (const auto& c : cases) {
        // Each format is written in both byte orders: 'b' for big-endian and 'l' for
        // little-endian.
        for (const char order : {'b', 'l'}) {
            SetTiffByteOrder(order);
            const std::string label = std::to_string(c.format.GetCode()) + " " + order;
            const int32_t width = 7;
            const int32_t height = 5;
            ImageInfo info = Describe(width, height, c.format);
            // Unassociated alpha is set here so that the formats with alpha can expect
            // EXTRASAMPLE_UNASSALPHA below.
            info.SetAlphaKind(AlphaKindUnassociated);
            const std::vector<Bytes> rows = PatternRows(width, height, c.format);
            Bytes file;
            ASSERT_TRUE(codectest::EncodeRows(*codec, info, rows, c.format, file)) << label;
            ASSERT_GE(file.size(), 8u);
            // A TIFF header starts with "MM" for big-endian or "II" for little-endian, so the
            // first byte shows which order was used.
            EXPECT_EQ(file[0], order == 'b' ? 'M' : 'I') << label;

            TiffReader tiff(file);
            ASSERT_NE(tiff.get(), nullptr) << label << ": " << GetLastReportMessage();
            EXPECT_EQ(tiff.U32(TIFFTAG_IMAGEWIDTH), 7u) << label;
            EXPECT_EQ(tiff.U32(TIFFTAG_IMAGELENGTH), 5u) << label;
            EXPECT_EQ(tiff.U16(TIFFTAG_BITSPERSAMPLE), c.bits) << label;
            EXPECT_EQ(tiff.U16(TIFFTAG_PHOTOMETRIC), c.photometric) << label;
            EXPECT_EQ(tiff.U16(TIFFTAG_SAMPLESPERPIXEL), c.samples) << label;
            EXPECT_EQ(tiff.U16(TIFFTAG_COMPRESSION), COMPRESSION_NONE) << label;
            EXPECT_EQ(tiff.U16(TIFFTAG_ORIENTATION), ORIENTATION_TOPLEFT) << label;
            EXPECT_EQ(tiff.U16(TIFFTAG_PLANARCONFIG), PLANARCONFIG_CONTIG) << label;
            EXPECT_EQ(tiff.U16(TIFFTAG_RESOLUTIONUNIT), RESUNIT_INCH) << label;
            EXPECT_FLOAT_EQ(tiff.F(TIFFTAG_XRESOLUTION), 300.0f) << label;
            EXPECT_FLOAT_EQ(tiff.F(TIFFTAG_YRESOLUTION), 150.0f) << label;
            // Every format here has a whole number of bytes per pixel, so plain division is exact.
            // For example, RGB16 at width 7 gives 42 bytes, and the expected strip height is 8192
            // / 42 = 195 rows.
            const uint32_t rowBytes = static_cast<uint32_t>(width * c.format.GetBitsPerPixel() / 8);
            EXPECT_EQ(tiff.U32(TIFFTAG_ROWSPERSTRIP), 8192 / rowBytes) << label;
            uint16_t extraCount = 0;
            uint16_t* extra = nullptr;
            // TIFFGetField returns 1 only when the tag is present. An image without alpha must
            // therefore have no ExtraSamples tag at all, not an empty one.
            const bool hasExtra = TIFFGetField(tiff.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extra) == 1;
            EXPECT_EQ(hasExtra && extraCount == 1, c.format.HasAlpha()) << label;
            if (c.format.HasAlpha() && hasExtra) {
                EXPECT_EQ(extra[0], EXTRASAMPLE_UNASSALPHA) << label;
            }

            vex::PixelFormat native;
            // The uncompressed rows must come back byte for byte, and the decoder must report the
            // exact format that was written.
            EXPECT_EQ(NativeRows(*codec, file, &native), rows) << label;
            EXPECT_TRUE(native.IsEqual(c.format)) << label;
        }
    }
}

// Maps each alpha kind to the ExtraSamples value written: 0 unspecified, 1 associated, 2
// unassociated. A kind that is not stated still writes the tag, with 0.
TEST(TifEncoderTags, AlphaKindBecomesExtraSamples)
{
    const std::unique_ptr<FormatCodec> codec = CreateTifCodec();
    const struct {
        int32_t kind;
        uint16_t written;
    } cases[] = {{AlphaKindUnspecified, 0},
                 {AlphaKindAssociated, 1},
                 {AlphaKindUnassociated, 2},
                 {AlphaKindNotStated, 0}};
    for (const auto& c : cases) {
        ImageInfo info = Describe(2, 2, vex::kPixelBGRA8);
        info.SetAlphaKind(c.kind);
        Bytes file;
        ASSERT_TRUE(
            codectest::EncodeRows(*codec, info, PatternRows(2, 2, vex::kPixelBGRA8), vex::kPixelBGRA8, file));
        TiffReader tiff(file);
        ASSERT_NE(tiff.get(), nullptr) << GetLastReportMessage();
        uint16_t count = 0;
        uint16_t* values = nullptr;
        ASSERT_EQ(TIFFGetField(tiff.get(), TIFFTAG_EXTRASAMPLES, &count, &values), 1);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(values[0], c.written) << c.kind;
    }
}

TEST(TifEncoderCompression, OptionsGiveTheirCompressionAndStripHeight)
{
    TifOptionsGuard options;
    const std::unique_ptr<FormatCodec> codec = CreateTifCodec();
    const struct {
        const char* name;
        int option;
        vex::PixelFormat format;
        int32_t width;
        uint16_t compression;
        uint32_t rowsPerStrip;
        bool lossless;
    } cases[] = {
        {"none, wide rows", TiffCompressionNone, vex::kPixelRGB8, 10000, COMPRESSION_NONE, 1, true},
        {"jpeg, wide rows", TiffCompressionJpeg, vex::kPixelRGB8, 10000, COMPRESSION_JPEG, 8, false},
        {"lzw", TiffCompressionLzw, vex::kPixelRGB16, 40, COMPRESSION_LZW, 8192 / 240, true},
        {"deflate", TiffCompressionDeflate, vex::kPixelGrey8, 40, COMPRESSION_ADOBE_DEFLATE, 8192 / 40, true},
        {"jpeg grey", TiffCompressionJpeg, vex::kPixelGrey8, 40, COMPRESSION_JPEG, 208, false},
        {"jpeg with alpha is deflate", TiffCompressionJpeg, vex::kPixelBGRA8, 40, COMPRESSION_ADOBE_DEFLATE,
         51, true},
        {"jpeg at 16 bits is none", TiffCompressionJpeg, vex::kPixelRGB16, 40, COMPRESSION_NONE, 8192 / 240,
         true},
    };
    for (const auto& c : cases) {
        SetTiffCompression(c.option);
        const int32_t height = 9;
        const std::vector<Bytes> rows = PatternRows(c.width, height, c.format);
        Bytes file;
        ASSERT_TRUE(codectest::EncodeRows(*codec, Describe(c.width, height, c.format), rows, c.format, file))
            << c.name;
        {
            TiffReader tiff(file);
            EXPECT_EQ(tiff.U16(TIFFTAG_COMPRESSION), c.compression) << c.name;
            EXPECT_EQ(tiff.U32(TIFFTAG_ROWSPERSTRIP), c.rowsPerStrip) << c.name;
        }
        const std::vector<Bytes> decoded = NativeRows(*codec, file);
        ASSERT_EQ(decoded.size(), rows.size()) << c.name;
        // For lossy JPEG only the row count is checked, since sample values may differ.
        if (c.lossless) {
            EXPECT_EQ(decoded, rows) << c.name;
        }
    }
}

// Without a compression option, the uncompressed size decides. 10000² BGRA16 pixels at 8 bytes
// each are 800,000,000 bytes and stay uncompressed; 20000² pixels are 3,200,000,000 bytes, beyond
// 2³¹, and get deflate.
TEST(TifEncoderCompression, OnlyImagesBeyondTwoGigabytesGetDeflateWithoutAnOption)
{
    const std::unique_ptr<FormatCodec> codec = CreateTifCodec();
    const struct {
        int32_t side;
        uint16_t compression;
    } cases[] = {{10000, COMPRESSION_NONE}, {20000, COMPRESSION_ADOBE_DEFLATE}};
    for (const auto& c : cases) {
        // Only the header: the directory is written when it is set up.
        Bytes file;
        {
            std::unique_ptr<FormatEncoder> encoder = codec->CreateEncoder();
            ASSERT_TRUE(encoder->Open(BytesFile::Create(file), Describe(c.side, c.side, vex::kPixelBGRA16)));
            // Dropped without Close, as after an abort: nothing more is written.
        }
        // The directory is already in the header bytes, so the tags can be read without any pixel
        // data.
        TiffReader tiff(file);
        ASSERT_NE(tiff.get(), nullptr);
        EXPECT_EQ(tiff.U16(TIFFTAG_COMPRESSION), c.compression) << c.side;
    }
}

TEST(TifEncoderFailures, AFullDiskFailsTheFileWithAReport)
{
    const std::unique_ptr<FormatCodec> codec = CreateTifCodec();
    const ImageInfo info = Describe(64, 32, vex::kPixelRGB8);
    const std::vector<Bytes> rows = PatternRows(64, 32, vex::kPixelRGB8);
    Bytes complete;
    ASSERT_TRUE(codectest::EncodeRows(*codec, info, rows, vex::kPixelRGB8, complete));

    // Short of room in the header, among the strips, and for the last directory.
    for (const int64_t limit : {int64_t{4}, int64_t{400}, static_cast<int64_t>(complete.size()) / 2,
                                static_cast<int64_t>(complete.size()) - 2}) {
        Bytes file;
        std::unique_ptr<FormatEncoder> encoder = codec->CreateEncoder();
        // The report is cleared first, so a message left by an earlier test cannot satisfy the
        // check below.
        ClearLastReportMessage();
        bool ok = encoder->Open(BytesFile::Create(file, limit), info);
        for (int32_t y = 0; ok && y < info.GetHeight(); ++y) {
            Bytes row = rows[static_cast<size_t>(y)];
            LineBuffer line(info.GetWidth(), vex::kPixelRGB8, row.data());
            ok = encoder->WriteLine(line);
        }
        // Close is called first and unconditionally, so the encoder is closed even after a failed
        // line. Writing ok && Close() would skip it.
        ok = encoder->Close() && ok;
        EXPECT_FALSE(ok) << limit;
        EXPECT_EQ(GetLastReportMessage(), "File write error") << limit;
        // The limited file must never grow past its limit, whatever the encoder attempted.
        EXPECT_LE(static_cast<int64_t>(file.size()), limit);
    }
}

// A file that claims to hold nearly 4 GiB already: writes are only counted.
class NearlyFullSizeFile : public vex::VexFile {
public:
    // 0xFFFFFF00 is 2³² − 256, so a few hundred bytes appended at the end take offsets past what
    // 32-bit TIFF offsets can hold.
    static constexpr int64_t kStartSize = 0xFFFFFF00;
    NearlyFullSizeFile() : vex::VexFile(kModeWrite) {}
    int64_t Read(void*, int64_t) override { return 0; }
    // Only moves the position, and grows the size once the position passes it. No data is kept.
    int64_t Write(const void*, int64_t count) override
    {
        position_ += count;
        size_ = std::max(size_, position_);
        return count;
    }
    int64_t Tell() override { return position_; }
    int64_t GetSize() override { return size_; }
    // Seeking from the end lands at kStartSize, so appended data goes beyond 4 GiB. Positions are
    // clamped to between 0 and the current size.
    int64_t Seek(int64_t offset, int origin) override
    {
        const int64_t base = origin == kFromPosition ? position_ : origin == kFromEnd ? size_ : 0;
        position_ = std::clamp<int64_t>(base + offset, 0, size_);
        return position_;
    }
    // The file frees itself, and the private destructor leaves this as the only way to free it.
    // This lets the encoder own the object passed with new at Open.
    bool Destroy() override
    {
        delete this;
        return true;
    }

private:
    ~NearlyFullSizeFile() override = default;
    int64_t position_ = 0;
    int64_t size_ = kStartSize;
};

TEST(TifEncoderFailures, PassingTheClassicSizeLimitFailsClearly)
{
    const std::unique_ptr<FormatCodec> codec = CreateTifCodec();
    const ImageInfo info = Describe(64, 32, vex::kPixelRGB8);
    std::unique_ptr<FormatEncoder> encoder = codec->CreateEncoder();
    ClearLastReportMessage();
    // The 64×32 RGB8 image holds 6144 bytes of pixels, far more than the 256 bytes left below 2³²,
    // so writing it must hit the limit.
    bool ok = encoder->Open(new NearlyFullSizeFile, info);
    const std::vector<Bytes> rows = PatternRows(64, 32, vex::kPixelRGB8);
    for (int32_t y = 0; ok && y < info.GetHeight(); ++y) {
        Bytes row = rows[static_cast<size_t>(y)];
        LineBuffer line(info.GetWidth(), vex::kPixelRGB8, row.data());
        ok = encoder->WriteLine(line);
    }
    ok = encoder->Close() && ok;
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetLastReportMessage(), "Image is too large for image format");
}

// ---- extras ----

Bytes SrgbProfile()
{
    // Uses the usual lcms two-step: a first call with no buffer reports the size, and a second
    // call fills a buffer of that size.
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

TEST(TifEncoderExtras, ProfileIsWrittenWhenItSuitsTheFormat)
{
    const std::unique_ptr<FormatCodec> codec = CreateTifCodec();
    const Bytes profile = SrgbProfile();
    // An RGB profile is expected only with the RGB image. The grey image must leave it out, both
    // in the tag and in what the decoder reports.
    for (const auto& [format, embedded] : {std::pair{vex::PixelFormat(vex::kPixelRGB8), true},
                                           std::pair{vex::PixelFormat(vex::kPixelGrey8), false}}) {
        ImageInfo info = Describe(3, 2, format);
        info.SetIccProfile(profile.data(), profile.size(), "sRGB");
        Bytes file;
        ASSERT_TRUE(codectest::EncodeRows(*codec, info, PatternRows(3, 2, format), format, file));
        TiffReader tiff(file);
        EXPECT_EQ(tiff.Blob(TIFFTAG_ICCPROFILE), embedded ? profile : Bytes()) << format.GetCode();
        // And it comes back through the decoder.
        const codectest::Decoded decoded = codectest::DecodeBytes(*codec, file);
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.info.HasIccProfile(), embedded);
    }
}

// Builds one image-resource entry: the 8BIM signature, a big-endian 16-bit id, a name padded to
// even length (length byte plus characters), a big-endian 32-bit size, and data padded to even
// length. With an empty name the header is 4 + 2 + 2 + 4 = 12 bytes.
Bytes Resource(uint16_t id, const std::string& name, const Bytes& data)
{
    Bytes r = {'8', 'B', 'I', 'M', static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)};
    r.push_back(static_cast<uint8_t>(name.size()));
    r.insert(r.end(), name.begin(), name.end());
    if ((name.size() + 1) % 2 != 0)
        r.push_back(0);
    const uint32_t size = static_cast<uint32_t>(data.size());
    for (int i = 3; i >= 0; --i)
        r.push_back(static_cast<uint8_t>(size >> (8 * i)));
    r.insert(r.end(), data.begin(), data.end());
    if (data.size() % 2 != 0)
        r.push_back(0);
    return r;
}

// Resolution information with both units set to `unit` (1 inch, 2 centimetre).
Bytes ResolutionData(uint16_t unit, size_t size = 16)
{
    // The unit sits at bytes 5 and 13. Growing to size pads with 0x55, and a smaller size cuts the
    // data short.
    Bytes data = {0x00, 0x48, 0x00, 0x00, 0x00, static_cast<uint8_t>(unit), 0x00, 0x01,
                  0x00, 0x48, 0x00, 0x00, 0x00, static_cast<uint8_t>(unit), 0x00, 0x01};
    data.resize(size, 0x55);
    return data;
}

// Reads a big-endian 32-bit value starting at byte at.
uint32_t BE32(const Bytes& b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

TEST(TifEncoderExtras, ResolutionResourceIsBroughtUpToDate)
{
    const Bytes other = Resource(0x0404, "", {1, 2, 3});
    const size_t otherSize = other.size();
    struct Case {
        const char* name;
        Bytes block;
        // The offsets follow Resource. An empty name gives a 12-byte header. The name "res" takes
        // 1 + 3 = 4 bytes with no padding, so its header is 4 + 2 + 4 + 4 = 14 bytes.
        size_t resolutionAt;  // where the resolution data start; 0: must stay unchanged
    };
    const Bytes inches = Resource(0x03ED, "", ResolutionData(1));
    const Bytes centimetres = Resource(0x03ED, "res", ResolutionData(2));
    Bytes truncatedTail = other;
    // The last byte is dropped, so the size field promises more data than the block holds.
    truncatedTail.insert(truncatedTail.end(), inches.begin(), inches.end() - 1);
    // Twelve bytes whose first signature byte is 'x', not '8'. The update must not skip over them
    // to reach the valid entry behind them.
    Bytes afterGarbage = {'x', 'B', 'I', 'M', 0, 0, 0, 0, 0, 0, 0, 0};
    afterGarbage.insert(afterGarbage.end(), inches.begin(), inches.end());
    Case cases[] = {
        {"alone, ending at the block's end", inches, 12},
        {"after another resource",
         [&] {
             Bytes b = other;
             b.insert(b.end(), inches.begin(), inches.end());
             return b;
         }(),
         otherSize + 12},
        {"centimetre unit still stores dots per inch", centimetres, 14},
        {"too small to hold both values", Resource(0x03ED, "", ResolutionData(1, 10)), 0},
        {"cut short", truncatedTail, 0},
        {"behind a resource without a signature", afterGarbage, 0},
    };
    for (Case& c : cases) {
        Bytes block = c.block;
        // Both updated values are checked as 16.16 fixed point: 300.5 becomes 19,693,568, which is
        // 300.5 × 65536, and 72 becomes 72 × 65536.
        UpdateResolutionResource(block, 300.5, 72);
        if (c.resolutionAt == 0) {
            EXPECT_EQ(block, c.block) << c.name;
            continue;
        }
        EXPECT_EQ(BE32(block, c.resolutionAt), uint32_t(300.5 * 65536)) << c.name;
        EXPECT_EQ(BE32(block, c.resolutionAt + 8), 72u * 65536) << c.name;
        // The unit fields are kept.
        EXPECT_EQ(block[c.resolutionAt + 5], c.block[c.resolutionAt + 5]) << c.name;
        EXPECT_EQ(block.size(), c.block.size()) << c.name;
    }

    // Out-of-range values are clamped: 1e9 becomes 0x7FFFFFFF, and −3 becomes 0.
    Bytes huge = inches;
    UpdateResolutionResource(huge, 1e9, -3);
    EXPECT_EQ(BE32(huge, 12), 0x7FFFFFFFu);
    EXPECT_EQ(BE32(huge, 20), 0u);
}

TEST(TifEncoderExtras, ImageResourcesTravelWithTheNewResolution)
{
    const std::unique_ptr<FormatCodec> codec = CreateTifCodec();
    Bytes block = Resource(0x0404, "", {9, 8, 7, 6});
    const Bytes resolution = Resource(0x03ED, "", ResolutionData(1));
    block.insert(block.end(), resolution.begin(), resolution.end());
    ImageInfo info = Describe(3, 2, vex::kPixelRGB8, 240, 240);
    info.SetImageResources(block.data(), block.size());
    Bytes file;
    ASSERT_TRUE(
        codectest::EncodeRows(*codec, info, PatternRows(3, 2, vex::kPixelRGB8), vex::kPixelRGB8, file));

    const codectest::Decoded decoded = codectest::DecodeBytes(*codec, file);
    ASSERT_TRUE(decoded.ok);
    ASSERT_NE(decoded.info.GetImageResources(), nullptr);
    const Bytes& written = decoded.info.GetImageResources()->data;
    ASSERT_EQ(written.size(), block.size());
    // The first entry is a 12-byte header plus 4 data bytes, and the resolution entry's own
    // 12-byte header follows. Its values therefore start at byte 28.
    const size_t at = 12 + 4 + 12;
    EXPECT_EQ(BE32(written, at), 240u * 65536);
    EXPECT_EQ(BE32(written, at + 8), 240u * 65536);
    // The entry before the resolution must come through unchanged, and only the values must take
    // the image's 240 dots per inch.
    EXPECT_TRUE(std::equal(written.begin(), written.begin() + 16, block.begin()));
}

}  // namespace
