// The JPEG encoder spreading its coding over threads in strips of rows: the
// file must be the one a single thread writes, byte for byte, and a write
// that fails or an encode left unfinished must end cleanly.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <array>
#include <bitset>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <tbb/info.h>

#include "codec_test_support.h"
#include "jpeg_test_support.h"
#include "jpeg_zero_runs.h"
#include "imagecodec/jpgcodec/jpgcodec.h"
#include "imagecodec/jpgcodec/jpgencoder.h"
#include "imagecodec/reportsink.h"
#include "support/task_threads_held.h"

namespace {

using codectest::Bytes;

// Flat areas (long runs of zero coefficients), a smooth gradient, a pattern
// of the highest horizontal frequency alone (one coefficient after many
// zeros), and noise (dense data, where 0xFF bytes come up); in bands of
// whole blocks that change down the image, so that strips differ.
uint32_t Hash(int x, int y, int c)
{
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(c) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

uint8_t Sample(int x, int y, int c)
{
    const int band = (y / 16) % 4;
    const int region = (x / 16 + band) % 4;
    switch (region) {
    case 0:
        return uint8_t(band == 1 ? 255 : 40 + 50 * c);
    case 1:
        return uint8_t((x * 3 + y * 2 + c * 40) & 0xFF);
    case 2: {
        // The same in every component, so the colour difference stays flat.
        static const int kWave[8] = {148, 72, 211, 30,
                                     226, 45, 184, 108};  // 128 + 100 cos((2x + 1) 7 pi / 16)
        return uint8_t(kWave[x % 8]);
    }
    default:
        return uint8_t(Hash(x, y, c) >> 24);
    }
}

// A profile whose header names the colour space the encoder checks.
Bytes ProfileFor(vex::PixelFormat format)
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    if (format.GetId() == vex::kPixelGrey8)
        cmsSetColorSpace(profile, cmsSigGrayData);
    else if (format.GetId() == vex::kPixelCMYK8)
        cmsSetColorSpace(profile, cmsSigCmykData);
    return codectest::SaveProfile(profile);
}

struct Encoding {
    int threads = 1;
    int stripMcuRows = 0;  // 0: the encoder chooses
    int rows = -1;         // rows to write before closing; all when negative
    int64_t writeLimit = -1;
};

struct Result {
    Bytes bytes;
    bool inStrips = false;
    bool rowsWritten = true;
    bool closed = false;
    std::string message;
};

// Encodes the picture whose rows `pixels` gives, row by row.
Result Encode(const ImageInfo& info, const Encoding& how, const Bytes& pixels)
{
    Result result;
    JpgEncoder encoder;
    encoder.SetEncodeThreads(how.threads);
    encoder.SetStripMcuRows(how.stripMcuRows);
    ClearLastReportMessage();
    bool ok = encoder.Open(codectest::BytesFile::Create(result.bytes, how.writeLimit), info);
    result.inStrips = encoder.CodesInStrips();
    const size_t rowBytes = size_t(info.GetWidth()) * size_t(info.GetFormat().GetBytesPerPixel());
    const int rows = how.rows < 0 ? info.GetHeight() : how.rows;
    LineBuffer line(info.GetWidth(), info.GetFormat());
    for (int y = 0; ok && y < rows; ++y) {
        std::copy_n(pixels.begin() + std::ptrdiff_t(rowBytes * size_t(y)), rowBytes, line.GetData());
        ok = encoder.WriteLine(line);
    }
    result.rowsWritten = ok;
    result.closed = encoder.Close();
    result.message = GetLastReportMessage();
    return result;
}

// Encodes the test picture of Sample.
Result Encode(const ImageInfo& info, const Encoding& how)
{
    const int components = info.GetFormat().GetBytesPerPixel();
    Bytes pixels;
    pixels.reserve(size_t(info.GetWidth()) * size_t(info.GetHeight()) * size_t(components));
    for (int y = 0; y < info.GetHeight(); ++y)
        for (int x = 0; x < info.GetWidth(); ++x)
            for (int c = 0; c < components; ++c)
                pixels.push_back(Sample(x, y, c));
    return Encode(info, how, pixels);
}

ImageInfo Description(int width, int height, vex::PixelFormat format, bool icc)
{
    ImageInfo info;
    info.Set(width, height, format, 300.0, 300.0);
    if (icc) {
        const Bytes profile = ProfileFor(format);
        info.SetIccProfile(profile.data(), profile.size(), "ICC Profile");
    }
    return info;
}

// Restores the process-wide quality however a test ends.
class QualityScope {
public:
    explicit QualityScope(int quality) : saved_(GetJpegQuality()) { SetJpegQuality(quality); }
    ~QualityScope() { SetJpegQuality(saved_); }

private:
    int saved_;
};

bool EndsTheImage(const Bytes& bytes)
{
    return bytes.size() >= 2 && bytes[bytes.size() - 2] == 0xFF && bytes.back() == 0xD9;
}

// Whether some block of the file has a zero run of 16 or more before a
// non-zero coefficient (coded with ZRL), read back through the library.
bool HasLongZeroRunBeforeACoefficient(const Bytes& file)
{
    static const int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    bool found = false;
    if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
        jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&cinfo);
        for (int ci = 0; ci < cinfo.num_components && !found; ++ci) {
            const jpeg_component_info& component = cinfo.comp_info[ci];
            for (JDIMENSION row = 0; row < component.height_in_blocks && !found; ++row) {
                JBLOCKARRAY blocks = (*cinfo.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                                      coefficients[ci], row, 1, FALSE);
                for (JDIMENSION col = 0; col < component.width_in_blocks && !found; ++col) {
                    int run = 0;
                    for (int k = 1; k < 64 && !found; ++k) {
                        if (blocks[0][col][kZigzag[k]] == 0) {
                            ++run;
                            continue;
                        }
                        found = run >= 16;
                        run = 0;
                    }
                }
            }
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return found;
}

// Bytes 0xFF 0x00 in the entropy-coded data (after the scan header).
bool HasStuffedByte(const Bytes& file)
{
    for (size_t i = 0; i + 1 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xDA) {
            for (size_t j = i + 2; j + 1 < file.size(); ++j)
                if (file[j] == 0xFF && file[j + 1] == 0x00)
                    return true;
            return false;
        }
    }
    return false;
}

// A picture one MCU wide made of blocks rich in zero runs: with strips of
// one MCU row every MCU begins a strip, and our own coder codes each of its
// blocks. `designed` names the components whose blocks carry the runs.
struct ZeroRunPicture {
    ImageInfo info;
    Bytes pixels;
    std::vector<int> designed;
};

ZeroRunPicture MakeZeroRunPicture(vex::PixelFormat format, int quality)
{
    using zero_runs::Samples;
    const std::array<zero_runs::Zigzag, 2> steps = zero_runs::QuantStepsAt(quality);
    const std::vector<Samples> luma = zero_runs::ZeroRunBlocks(steps[0], uint32_t(quality));
    const size_t count = luma.size();
    ZeroRunPicture picture;
    if (format.GetId() != vex::kPixelRGB8) {
        // Grey, or CMYK with the blocks shifted by one from each component to
        // the next. The encoder stores CMYK inverted: handed the inverted
        // samples, the library codes the blocks as drawn.
        const int components = format.GetBytesPerPixel();
        for (size_t block = 0; block < count; ++block)
            for (size_t y = 0; y < 8; ++y)
                for (size_t x = 0; x < 8; ++x)
                    for (int c = 0; c < components; ++c) {
                        const uint8_t sample = luma[(block + size_t(c)) % count][y * 8 + x];
                        picture.pixels.push_back(components == 4 ? uint8_t(255 - sample) : sample);
                    }
        picture.info = Description(8, int(count) * 8, format, false);
        for (int c = 0; c < components; ++c)
            picture.designed.push_back(c);
        return picture;
    }
    // RGB, 4:2:0: MCUs of four luma blocks drawn in grey (Y is then the grey
    // value and the chroma is flat), then MCUs of one Cb block: R = G =
    // 256 - Cb and B = Cb over each 2 x 2 pixels give exactly that Cb (the
    // samples start at 1).
    const std::vector<Samples> chroma =
        steps[1] == steps[0] ? luma : zero_runs::ZeroRunBlocks(steps[1], uint32_t(quality) + 1000);
    const size_t lumaMcus = (count + 3) / 4;
    for (size_t mcu = 0; mcu < lumaMcus; ++mcu)
        for (size_t y = 0; y < 16; ++y)
            for (size_t x = 0; x < 16; ++x) {
                const Samples& block = luma[(mcu * 4 + (y / 8) * 2 + x / 8) % count];
                picture.pixels.insert(picture.pixels.end(), 3, block[(y % 8) * 8 + x % 8]);
            }
    for (const Samples& block : chroma)
        for (size_t y = 0; y < 16; ++y)
            for (size_t x = 0; x < 16; ++x) {
                const uint8_t cb = block[(y / 2) * 8 + x / 2];
                picture.pixels.insert(picture.pixels.end(), {uint8_t(256 - cb), uint8_t(256 - cb), cb});
            }
    picture.info = Description(16, int(lumaMcus + chroma.size()) * 16, format, false);
    picture.designed = {0, 1};
    return picture;
}

std::vector<int> Lengths(int from, int to)
{
    std::vector<int> lengths;
    for (int length = from; length <= to; ++length)
        lengths.push_back(length);
    return lengths;
}

// The lengths that `seen` lacks, for a message.
std::string Missing(const std::bitset<64>& seen, const std::vector<int>& lengths)
{
    std::string missing;
    for (const int length : lengths)
        if (!seen.test(size_t(length)))
            missing += " " + std::to_string(length);
    return missing;
}

TEST(JpgStripsTest, StripsWriteTheBytesOfOneThread)
{
    struct Size {
        int width;
        int height;
    };
    // One pixel; less than an MCU; MCU and strip edges missed by one either
    // way; wide and short.
    const Size sizes[] = {{1, 1},   {17, 9},  {33, 35}, {1000, 37}, {16, 16},
                          {15, 17}, {31, 33}, {1, 40},  {64, 47}};
    const vex::PixelFormat formats[] = {vex::kPixelGrey8, vex::kPixelRGB8, vex::kPixelCMYK8};
    const int threadCounts[] = {2, 3, 8};
    int caseIndex = 0;
    for (const int quality : {100, 75}) {
        QualityScope scope(quality);
        for (const vex::PixelFormat format : formats) {
            for (const Size& size : sizes) {
                const bool icc = caseIndex++ % 2 == 0;
                const ImageInfo info = Description(size.width, size.height, format, icc);
                const Result serial = Encode(info, Encoding{});
                ASSERT_TRUE(serial.closed) << serial.message;
                for (const int threads : threadCounts) {
                    // Strips of one MCU row and of two: every join is tried.
                    for (const int stripMcuRows : {1, 2}) {
                        const Result strips = Encode(info, Encoding{threads, stripMcuRows});
                        ASSERT_TRUE(strips.inStrips);
                        EXPECT_TRUE(strips.closed) << strips.message;
                        EXPECT_TRUE(strips.bytes == serial.bytes)
                            << "format " << format.GetId() << ", " << size.width << "x" << size.height
                            << ", quality " << quality << (icc ? ", ICC" : "") << ", " << threads
                            << " threads, strips of " << stripMcuRows << " MCU rows";
                    }
                }
            }
        }
    }
}

TEST(JpgStripsTest, TheEncodeGoesOnWhileTheTaskThreadsAreBusy)
{
    // The strips are tasks of the task library; with all its threads taken
    // the encoder's own thread codes them, and at the close it ends the
    // tasks still queued itself rather than wait for a thread to come.
    if (tbb::info::default_concurrency() < 2)
        GTEST_SKIP() << "one core: no strips";
    const ImageInfo info = Description(300, 400, vex::kPixelRGB8, false);
    const Result serial = Encode(info, Encoding{});
    Result strips;
    {
        testing_support::TaskThreadsHeld held;
        ASSERT_TRUE(held.AllHeld());
        strips = Encode(info, Encoding{8, 1});
    }
    ASSERT_TRUE(strips.inStrips);
    EXPECT_TRUE(strips.closed) << strips.message;
    EXPECT_TRUE(strips.bytes == serial.bytes);
    // Nothing of that encode is left to disturb the next one.
    const Result after = Encode(info, Encoding{8, 1});
    EXPECT_TRUE(after.closed && after.bytes == serial.bytes);
}

TEST(JpgStripsTest, TheImagesTryStuffingAndLongZeroRuns)
{
    // The identity above only means something if the data goes through
    // both rare paths of the coder. At quality 100 the rounding of the
    // pattern's pixels leaves small coefficients between, so the long runs
    // are tried at 75.
    for (const int quality : {100, 75}) {
        QualityScope scope(quality);
        const Result result = Encode(Description(1000, 37, vex::kPixelRGB8, false), Encoding{});
        ASSERT_TRUE(result.closed);
        EXPECT_TRUE(HasStuffedByte(result.bytes)) << "quality " << quality;
        if (quality == 75) {
            EXPECT_TRUE(HasLongZeroRunBeforeACoefficient(result.bytes));
        }
    }
}

TEST(JpgStripsTest, ALargeImageIsCodedInStripsOfTheEncodersChoice)
{
    // Tall enough for several strips of the size the encoder picks.
    for (const vex::PixelFormat format : {vex::kPixelRGB8, vex::kPixelGrey8}) {
        const ImageInfo info = Description(300, 1500, format, true);
        const Result serial = Encode(info, Encoding{});
        const Result strips = Encode(info, Encoding{8});
        ASSERT_FALSE(serial.inStrips);
        ASSERT_TRUE(strips.inStrips);
        ASSERT_TRUE(serial.closed && strips.closed) << strips.message;
        EXPECT_TRUE(strips.bytes == serial.bytes) << "format " << format.GetId();
    }
}

TEST(JpgStripsTest, AWriteThatFailsHalfWayFailsTheEncode)
{
    const ImageInfo info = Description(400, 400, vex::kPixelRGB8, false);
    const Result whole = Encode(info, Encoding{});
    ASSERT_TRUE(whole.closed);
    // In the headers, in the first strip, and in the middle of the data.
    for (const int64_t limit : {int64_t(100), int64_t(5000), int64_t(whole.bytes.size() / 2)}) {
        for (const int threads : {2, 8}) {
            const Result result = Encode(info, Encoding{threads, 1, -1, limit});
            ASSERT_TRUE(result.inStrips);
            EXPECT_FALSE(result.rowsWritten && result.closed)
                << "limit " << limit << ", " << threads << " threads";
            EXPECT_NE(result.message.find("write"), std::string::npos) << result.message;
            EXPECT_FALSE(EndsTheImage(result.bytes));
        }
    }
}

TEST(JpgStripsTest, AnEncodeLeftUnfinishedIsNoImage)
{
    const ImageInfo info = Description(400, 400, vex::kPixelCMYK8, false);
    // Stopped before the first strip is full, with strips queued, and one
    // row short of the end.
    for (const int rows : {0, 3, 200, 399}) {
        const Result result = Encode(info, Encoding{8, 1, rows});
        EXPECT_TRUE(result.rowsWritten);
        EXPECT_FALSE(result.closed) << rows << " rows";
        EXPECT_FALSE(EndsTheImage(result.bytes)) << rows << " rows";
    }
    // Deleted without closing, while strips are being coded.
    Bytes bytes;
    {
        JpgEncoder encoder;
        encoder.SetEncodeThreads(8);
        encoder.SetStripMcuRows(1);
        ASSERT_TRUE(encoder.Open(codectest::BytesFile::Create(bytes), info));
        LineBuffer line(info.GetWidth(), info.GetFormat());
        for (int y = 0; y < 100; ++y)
            ASSERT_TRUE(encoder.WriteLine(line));
    }
    EXPECT_FALSE(EndsTheImage(bytes));
}

// Zero runs of every length, at every quality the writer offers, in each
// layout it writes (grey, RGB with 4:2:0 chroma, CMYK).
class JpgStripsZeroRunsTest : public ::testing::TestWithParam<vex::PixelFormatId> {};

TEST_P(JpgStripsZeroRunsTest, EveryZeroRunIsCodedAsTheLibraryCodesIt)
{
    const vex::PixelFormat format(GetParam());
    for (int quality = 1; quality <= 100; ++quality) {
        QualityScope scope(quality);
        const ZeroRunPicture picture = MakeZeroRunPicture(format, quality);
        const Result serial = Encode(picture.info, Encoding{}, picture.pixels);
        ASSERT_FALSE(serial.inStrips);
        ASSERT_TRUE(serial.closed) << serial.message;
        // The comparison below means something only if the picture holds
        // every run, in the file as the library wrote it.
        for (const int component : picture.designed) {
            zero_runs::RunsSeen seen;
            for (const zero_runs::Zigzag& block : zero_runs::QuantisedBlocks(serial.bytes, component))
                seen.Add(block);
            const std::string where =
                ", component " + std::to_string(component) + ", quality " + std::to_string(quality);
            EXPECT_EQ(Missing(seen.beforeACoefficient, Lengths(0, 62)), "")
                << "runs before a coefficient" << where;
            EXPECT_EQ(Missing(seen.betweenCoefficients, {16, 32, 48}), "")
                << "runs between coefficients" << where;
            EXPECT_EQ(Missing(seen.toTheEnd, Lengths(1, 63)), "") << "runs to the end of a block" << where;
            EXPECT_TRUE(seen.lastCoefficientNonZero) << "a last coefficient" << where;
        }
        const jpeg_test::RawImage decoded = jpeg_test::RawDecode(serial.bytes);
        // Strips of one MCU row, where every MCU begins a strip, on two
        // threads and on eight; and of two and three rows, where an MCU
        // begins a strip in one and lies inside one in another.
        for (const Encoding how : {Encoding{2, 1}, Encoding{8, 1}, Encoding{3, 2}, Encoding{8, 3}}) {
            const Result strips = Encode(picture.info, how, picture.pixels);
            ASSERT_TRUE(strips.inStrips);
            EXPECT_TRUE(strips.closed) << strips.message;
            EXPECT_TRUE(strips.bytes == serial.bytes)
                << "quality " << quality << ", " << how.threads << " threads, strips of " << how.stripMcuRows
                << " MCU rows";
            EXPECT_TRUE(jpeg_test::RawDecode(strips.bytes).pixels == decoded.pixels);
        }
        if (HasFailure())
            return;  // one quality tells; a hundred would drown it
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, JpgStripsZeroRunsTest,
                         ::testing::Values(vex::kPixelGrey8, vex::kPixelRGB8, vex::kPixelCMYK8),
                         [](const ::testing::TestParamInfo<vex::PixelFormatId>& info) {
                             return info.param == vex::kPixelGrey8  ? std::string("Grey")
                                    : info.param == vex::kPixelRGB8 ? std::string("Rgb")
                                                                    : std::string("Cmyk");
                         });

}  // namespace
