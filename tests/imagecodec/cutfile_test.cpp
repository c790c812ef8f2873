// A source file that another program cuts short while its rows are being
// read (a copy that is overwritten, a download that starts again). Every
// decoder reads a real file on disk here, as the application does: a decoder
// that had the file mapped into memory would end the whole process with
// SIGBUS at the first row past the new end. Instead the rows that are gone
// fail with "The end of the file is missing.".
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>

#include "codec_test_support.h"
#include "gif_test_files.h"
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

// Rows that no codec compresses much, so that the file is large compared to
// the buffers the decoders read ahead into.
std::vector<Bytes> NoisyRows()
{
    std::vector<Bytes> rows(kHeight, Bytes(3 * kWidth));
    uint32_t state = 12345;
    for (Bytes& row : rows)
        for (uint8_t& value : row) {
            state = state * 1103515245u + 12345u;
            value = static_cast<uint8_t>(state >> 23);
        }
    return rows;
}

// The codec's own encoder writes the file.
Bytes Encoded(const FormatCodec& codec)
{
    ImageInfo description;
    description.Set(kWidth, kHeight, vex::PixelFormat(vex::kPixelBGR8), 72.0, 72.0);
    Bytes file;
    EXPECT_TRUE(
        codectest::EncodeRows(codec, description, NoisyRows(), vex::PixelFormat(vex::kPixelBGR8), file));
    return file;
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
    Bytes indices(size_t{kWidth} * kHeight);
    uint32_t state = 777;
    for (uint8_t& index : indices) {
        state = state * 1103515245u + 12345u;
        index = static_cast<uint8_t>(state >> 30);
    }
    codectest::GifSpec spec;
    spec.globalTable = codectest::GifFourColours();
    spec.images.push_back(codectest::GifImage(kWidth, kHeight, indices));
    return codectest::BuildGif(spec);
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

}  // namespace
