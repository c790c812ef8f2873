// A source file that another program cuts short while its rows are being
// read (a copy that is overwritten, a download that starts again). Every
// decoder reads a real file on disk here, as the application does: a decoder
// that had the file mapped into memory would end the whole process with
// SIGBUS at the first row past the new end. Instead the rows that are gone
// fail with "The end of the file is missing.". A file that was cut before it
// was opened (a download that stopped) gives the same reason in every format.
#include <gtest/gtest.h>

#include <unistd.h>

#include <zlib.h>

#include <fstream>
#include <string>

#include "noisy_test_images.h"
#include "imagecodec/bmpcodec/bmpcodec.h"
#include "imagecodec/gifcodec/gifcodec.h"
#include "imagecodec/jpgcodec/jpgcodec.h"
#include "imagecodec/pngcodec/pngcodec.h"
#include "imagecodec/tgacodec/tgacodec.h"
#include "imagecodec/tifcodec/tifcodec.h"
#include "support/test_helpers.h"
#include "vex/filesys.h"

namespace {

using codectest::Bytes;

constexpr int kWidth = 96;
constexpr int kHeight = 300;
// The file is cut once this many rows have been read.
constexpr int kRowsBeforeTheCut = 150;

constexpr uint32_t kRowSeed = 12345;

// The codec's own encoder writes the file.
Bytes Encoded(const FormatCodec& codec)
{
    return codectest::EncodeNoisyImage(codec, kWidth, kHeight, kRowSeed);
}

Bytes DeflateTiff(const FormatCodec& codec)
{
    const int previous = GetTiffCompression();
    SetTiffCompression(TiffCompressionDeflate);
    Bytes file = Encoded(codec);
    SetTiffCompression(previous);
    return file;
}

Bytes NoisyGif()
{
    return codectest::NoisyGif(kWidth, kHeight, 777);
}

// A TIFF whose directory comes before its strips, as many writers store it,
// so that a cut can take strips and leave the directory whole: 8-bit RGB in
// strips of 16 rows, each compressed with Deflate or stored as it is.
Bytes DirectoryFirstTiff(bool deflate)
{
    constexpr uint32_t kRowsPerStrip = 16;
    constexpr uint32_t kStrips = (kHeight + kRowsPerStrip - 1) / kRowsPerStrip;
    constexpr uint16_t kEntries = 9;
    constexpr uint32_t kDirectoryEnd = 8 + 2 + 12 * kEntries + 4;
    constexpr uint32_t kBitsAt = kDirectoryEnd;
    constexpr uint32_t kOffsetsAt = kBitsAt + 6;
    constexpr uint32_t kCountsAt = kOffsetsAt + 4 * kStrips;
    constexpr uint32_t kDataAt = kCountsAt + 4 * kStrips;

    const std::vector<Bytes> rows = codectest::NoisyRows(kWidth, kHeight, kRowSeed);
    std::vector<Bytes> strips;
    for (uint32_t first = 0; first < kHeight; first += kRowsPerStrip) {
        Bytes strip;
        for (uint32_t y = first; y < std::min<uint32_t>(first + kRowsPerStrip, kHeight); ++y)
            strip.insert(strip.end(), rows[y].begin(), rows[y].end());
        if (deflate) {
            uLongf size = compressBound(static_cast<uLong>(strip.size()));
            Bytes packed(size);
            EXPECT_EQ(compress2(packed.data(), &size, strip.data(), static_cast<uLong>(strip.size()), 6),
                      Z_OK);
            packed.resize(size);
            strip = packed;
        }
        strips.push_back(strip);
    }

    codectest::ByteWriter w;
    w.u8('I').u8('I').le16(42).le32(8).le16(kEntries);
    auto entry = [&w](unsigned tag, unsigned type, uint32_t count, uint32_t value) {
        w.le16(tag).le16(type).le32(count).le32(value);
    };
    constexpr unsigned kShort = 3;
    constexpr unsigned kLong = 4;
    entry(256, kLong, 1, kWidth);            // width
    entry(257, kLong, 1, kHeight);           // height
    entry(258, kShort, 3, kBitsAt);          // 8 bits per sample
    entry(259, kShort, 1, deflate ? 8 : 1);  // compression
    entry(262, kShort, 1, 2);                // RGB
    entry(273, kLong, kStrips, kOffsetsAt);  // strip offsets
    entry(277, kShort, 1, 3);                // samples per pixel
    entry(278, kLong, 1, kRowsPerStrip);     // rows per strip
    entry(279, kLong, kStrips, kCountsAt);   // strip byte counts
    w.le32(0);                               // no further directory
    w.le16(8).le16(8).le16(8);
    uint32_t at = kDataAt;
    for (const Bytes& strip : strips) {
        w.le32(at);
        at += static_cast<uint32_t>(strip.size());
    }
    for (const Bytes& strip : strips)
        w.le32(static_cast<uint32_t>(strip.size()));
    for (const Bytes& strip : strips)
        w.raw(strip);
    return w.bytes;
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(CutFile, RowsPastTheNewEndFailWithTheReasonAndNothingCrashes)
{
    struct Case {
        const char* what;
        std::unique_ptr<FormatCodec> (*createCodec)();
        Bytes (*makeFile)(const FormatCodec&);
        // The decoder reads the whole image when it opens the file, so the
        // cut comes too late to take anything away.
        bool readWhenOpened;
    };
    const Case cases[] = {
        {"bmp", &CreateBmpCodec, &Encoded, false},
        {"tga", &CreateTgaCodec, &Encoded, true},
        {"jpg", &CreateJpgCodec, &Encoded, false},
        {"png", &CreatePngCodec, &Encoded, false},
        {"tif", &CreateTifCodec, &Encoded, false},
        {"tif with Deflate", &CreateTifCodec, &DeflateTiff, false},
        {"gif", &CreateGifCodec, [](const FormatCodec&) { return NoisyGif(); }, true},
    };
    testing_support::TempDir dir;
    const std::unique_ptr<vex::FileSys> fileSys = vex::NewFileSys();
    for (const Case& c : cases) {
        for (const bool toNothing : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (toNothing ? ", cut to nothing" : ", cut to a third"));
            const std::unique_ptr<FormatCodec> codec = c.createCodec();
            const Bytes bytes = c.makeFile(*codec);
            ASSERT_GT(bytes.size(), 8000u);
            const std::string path = dir.file("source");
            WriteFile(path, bytes);

            vex::VexFilePtr file = fileSys->OpenRead(vex::string(path.c_str()));
            ASSERT_TRUE(file);
            std::unique_ptr<FormatDecoder> decoder = codec->CreateDecoderFor(file.get());
            ASSERT_TRUE(decoder->Open()) << decoder->GetFailureMessage();
            LineBuffer line(kWidth, vex::PixelFormat(vex::kPixelBGR8));
            for (int y = 0; y < kRowsBeforeTheCut; ++y)
                ASSERT_TRUE(decoder->ReadLine(line)) << "row " << y;

            ASSERT_EQ(::truncate(path.c_str(), toNothing ? 0 : static_cast<off_t>(bytes.size() / 3)), 0);
            int rowsRead = kRowsBeforeTheCut;
            while (rowsRead < kHeight && decoder->ReadLine(line))
                ++rowsRead;

            if (c.readWhenOpened) {
                EXPECT_EQ(rowsRead, kHeight);
            } else {
                EXPECT_LT(rowsRead, kHeight);
                EXPECT_EQ(decoder->GetFailureMessage(), "The end of the file is missing.");
            }
            decoder->Close();
        }
    }
}

TEST(CutFile, AFileCutBeforeItIsOpenedSaysItsEndIsMissingInEveryFormat)
{
    struct Case {
        const char* what;
        std::unique_ptr<FormatCodec> (*createCodec)();
        Bytes (*makeFile)(const FormatCodec&);
        // Bytes at the end that the picture can do without (an end marker, a
        // trailer): a file cut there is still read.
        size_t unneededTail;
    };
    const Case cases[] = {
        {"bmp", &CreateBmpCodec, &Encoded, 0},
        {"tga", &CreateTgaCodec, &Encoded, 0},
        {"jpg", &CreateJpgCodec, &Encoded, 2},
        {"png", &CreatePngCodec, &Encoded, 12},
        {"tif, directory last", &CreateTifCodec, &Encoded, 0},
        {"tif with Deflate, directory last", &CreateTifCodec, &DeflateTiff, 0},
        {"tif, directory first", &CreateTifCodec,
         [](const FormatCodec&) { return DirectoryFirstTiff(false); }, 0},
        {"tif with Deflate, directory first", &CreateTifCodec,
         [](const FormatCodec&) { return DirectoryFirstTiff(true); }, 0},
        {"gif", &CreateGifCodec, [](const FormatCodec&) { return NoisyGif(); }, 2},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<FormatCodec> codec = c.createCodec();
        const Bytes bytes = c.makeFile(*codec);
        ASSERT_TRUE(codectest::DecodeBytes(*codec, bytes).ok) << c.what;
        const struct {
            const char* where;
            size_t kept;
        } cuts[] = {
            {"in the signature", 5},
            {"in the header", 12},
            {"in the middle of the pixels", bytes.size() / 2},
            {"in the last pixels", bytes.size() - c.unneededTail - 1},
        };
        for (const auto& cut : cuts) {
            SCOPED_TRACE(std::string(c.what) + ", cut " + cut.where);
            const codectest::Decoded decoded = codectest::DecodeBytes(
                *codec, Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut.kept)));
            EXPECT_FALSE(decoded.ok);
            EXPECT_EQ(decoded.message, "The end of the file is missing.");
        }
        for (size_t lost = 1; lost <= c.unneededTail; ++lost) {
            SCOPED_TRACE(std::string(c.what) + ", without its last " + std::to_string(lost) + " bytes");
            const codectest::Decoded decoded = codectest::DecodeBytes(
                *codec, Bytes(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(lost)));
            EXPECT_TRUE(decoded.ok) << decoded.message;
            EXPECT_EQ(decoded.rows, codectest::DecodeBytes(*codec, bytes).rows);
        }
    }
}

}  // namespace
