// The JPEG decoder and encoder: header sniffing, pixels in every layout,
// resolution, ICC profiles, hostile files, and metadata carried into the
// written file.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "codec_test_support.h"
#include "imagecodec/exivmetadata.h"
#include "imagecodec/formatutil.h"
#include "imagecodec/jpgcodec/jpgcodec.h"
#include "imagecodec/jpgcodec/jpgdecoder.h"
#include "imagecodec/jpgcodec/jpgencoder.h"
#include "imagecodec/memorybudget.h"
#include "imagecodec/metadata.h"
#include "imagecodec/reportsink.h"
#include "jpeg_test_support.h"
#include "metadata_lookup.h"
#include "support/test_helpers.h"
#include "vex/memfile.h"
#include "vex/wxvexfile.h"

namespace {

using jpeg_test::JpegSpec;
using jpeg_test::MakeJpeg;
using metadata_test::DatumText;

// Registered once as a global environment, so metadata support is set up before the first test and
// shut down after the last, around the whole program rather than around each test.
class MetadataEnvironment : public ::testing::Environment {
public:
    void SetUp() override { InitMetadataSupport(); }
    void TearDown() override { ShutdownMetadataSupport(); }
};
// Storing the returned pointer in a namespace-scope constant makes the registration run during
// static initialisation, before any test; the test framework takes ownership of the environment
// object.
const auto* const metadataEnvironment = ::testing::AddGlobalTestEnvironment(new MetadataEnvironment);

// ---- decoding helpers ----

struct Decoded {
    // False when Open failed; then only message is filled and the other fields keep their
    // defaults.
    bool opened = false;
    // The last report message seen right after Open, so errors reported later while rows are read
    // are not in it.
    std::string message;
    ImageInfo info;
    // May be invalid, in which case Decode reads rows in the format of info instead.
    vex::PixelFormat nativeFormat;
    // One entry per row of the picture, appended even when that row's read failed, so after a
    // successful open its size always equals the height.
    std::vector<std::vector<uint8_t>> rows;  // in rowFormat
    // Counts only rows whose read returned true; comparing it with the height is how the tests see
    // a decode that stopped early.
    int rowsRead = 0;
};

// Opens the bytes with the JPEG decoder and reads every row: into lines of
// the reported format, or with `native` straight from the codec in its own
// format (as the frame does before converting).
Decoded Decode(const std::vector<uint8_t>& bytes, bool native = false)
{
    Decoded result;
    // The memory file points into this copy, and locals are destroyed in reverse order, so the
    // decoder and the file go before the bytes they read.
    std::vector<uint8_t> copy = bytes;
    vex::VexFilePtr file(vex::NewMemFile(copy.data(), static_cast<int64_t>(copy.size())));
    JpgDecoder decoder;
    decoder.AttachFile(file.get());
    // Cleared first so the message captured after Open belongs to this file and not to an earlier
    // test.
    ClearLastReportMessage();
    result.opened = decoder.Open();
    result.message = GetLastReportMessage();
    if (!result.opened)
        return result;
    result.info = *decoder.GetInfo();
    result.nativeFormat = decoder.GetNativeFormat();
    // With native set, rows come straight from ReadRow in the codec's own layout, for example B,
    // G, R for colour; otherwise ReadLine converts into the reported format.
    const vex::PixelFormat format =
        native && result.nativeFormat.IsValid() ? result.nativeFormat : result.info.GetFormat();
    for (int y = 0; y < result.info.GetHeight(); ++y) {
        LineBuffer line(result.info.GetWidth(), format);
        // ReadRow is given the row index, while ReadLine takes the next row in sequence, so both
        // paths walk y from 0 upward.
        if (native ? decoder.ReadRow(y, line) : decoder.ReadLine(line))
            ++result.rowsRead;
        // Copies exactly GetBytesPerLine bytes, so a 16-pixel BGR row gives 48 bytes.
        result.rows.emplace_back(line.GetData(), line.GetData() + line.GetBytesPerLine());
    }
    decoder.Close();
    return result;
}

// Decodes into lines of the caller's format, converted by the frame.
Decoded DecodeAs(const std::vector<uint8_t>& bytes, vex::PixelFormat rowFormat)
{
    // Unlike Decode, the report message is neither cleared nor captured here, so result.message
    // stays empty and callers read GetLastReportMessage themselves if they need it.
    Decoded result;
    std::vector<uint8_t> copy = bytes;
    vex::VexFilePtr file(vex::NewMemFile(copy.data(), static_cast<int64_t>(copy.size())));
    JpgDecoder decoder;
    decoder.AttachFile(file.get());
    result.opened = decoder.Open();
    if (!result.opened)
        return result;
    result.info = *decoder.GetInfo();
    for (int y = 0; y < result.info.GetHeight(); ++y) {
        LineBuffer line(result.info.GetWidth(), rowFormat);
        // ReadLine converts from the codec's layout into rowFormat, so a colour file can be read
        // back as R, G, B when rowFormat asks for it.
        if (decoder.ReadLine(line))
            ++result.rowsRead;
        result.rows.emplace_back(line.GetData(), line.GetData() + line.GetBytesPerLine());
    }
    decoder.Close();
    return result;
}

// Reads only the description, as source loading does before choosing a cache.
bool ReadInfo(const std::vector<uint8_t>& bytes, int level, ImageInfo& info)
{
    // The same copy-then-file order as in Decode keeps the bytes alive until the file is gone.
    std::vector<uint8_t> copy = bytes;
    vex::VexFilePtr file(vex::NewMemFile(copy.data(), static_cast<int64_t>(copy.size())));
    JpgDecoder decoder;
    decoder.AttachFile(file.get());
    // ResetInfo comes before ReadHeader so the description starts empty; Open is never called, so
    // no pixels are decompressed and level alone decides how much of the header is read.
    decoder.ResetInfo();
    const bool ok = decoder.ReadHeader(level);
    // info is left untouched when the header cannot be read.
    if (ok)
        info = *decoder.GetInfo();
    decoder.Close();
    return ok;
}

bool Near(int a, int b, int tolerance)
{
    // Inclusive tolerance: Near(77, 79, 2) holds and Near(77, 80, 2) does not, which absorbs the
    // small errors lossy compression adds.
    return std::abs(a - b) <= tolerance;
}

// ---- encoding helpers ----

ImageInfo Description(int width, int height, vex::PixelFormat format, double xDpi = 72.0, double yDpi = 72.0)
{
    // Set takes size, format and both resolutions at once; the resolutions default to 72 dpi when
    // the caller gives none.
    ImageInfo info;
    info.Set(width, height, format, xDpi, yDpi);
    return info;
}

using RowFiller = std::function<void(int y, uint8_t* row)>;

struct Encoded {
    bool opened = false;
    // Starts true, so a failed open, where no row is tried, still leaves it true; callers check
    // opened as well.
    bool allRowsWritten = true;
    // The result of Close, the only sign here that the file was finished.
    bool closed = false;
    std::string message;
};

// Writes `rows` rows (all when negative) of the description to a file at path.
Encoded Encode(const std::string& path, const ImageInfo& info, const RowFiller& fill, int rows = -1)
{
    Encoded result;
    JpgEncoder encoder;
    ClearLastReportMessage();
    // When the path cannot be opened for writing, the encoder is never opened, no message is taken
    // and every flag but allRowsWritten stays false.
    vex::VexFile* file = vex::wxVexFile::Open(vex::string(path.c_str()), vex::VexFile::kModeWrite, 0, 0);
    if (file == nullptr)
        return result;
    result.opened = encoder.Open(file, info);
    // A negative count means every row; the half-way test passes 512 for a 1024-row picture so
    // that Close meets an unfinished image.
    const int count = rows < 0 ? info.GetHeight() : rows;
    // Writing stops at the first refused row, and no row is tried at all when Open failed.
    for (int y = 0; result.opened && y < count; ++y) {
        LineBuffer line(info.GetWidth(), info.GetFormat());
        fill(y, line.GetData());
        if (!encoder.WriteLine(line)) {
            result.allRowsWritten = false;
            break;
        }
    }
    // Close is called whenever the file itself opened, even after a failed encoder Open or a
    // refused row.
    result.closed = encoder.Close();
    // Read after Close so that errors raised while finishing the file are included.
    result.message = GetLastReportMessage();
    return result;
}

RowFiller FlatRow(int width, std::vector<uint8_t> pixel)
{
    // The pixel is captured by value, so the filler stays usable after the caller's vector is
    // gone; with width 24 and 3 bytes per pixel it fills bytes 0 to 71 of each row.
    return [width, pixel](int, uint8_t* row) {
        for (int x = 0; x < width; ++x)
            std::copy(pixel.begin(), pixel.end(), row + static_cast<size_t>(x) * pixel.size());
    };
}

// Switches CMYK and Lab layouts on for one test.
class CmykEnabled {
public:
    CmykEnabled() : previous_(IsCmykLabEnabled()) { SetCmykLabEnabled(true); }
    ~CmykEnabled() { SetCmykLabEnabled(previous_); }

private:
    bool previous_;
};

std::string Today()
{
    // The local date as YYYY-MM-DD, ten characters, which fit the 16-byte buffer with room for the
    // terminator; the CMYK test compares it with the digitisation date the encoder writes.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// An RGB profile grown past what one APP2 marker holds.
std::vector<uint8_t> LargeRgbProfile()
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    const std::string filler(150000, 'x');
    cmsMLUsetASCII(text, "en", "US", filler.c_str());
    cmsWriteTag(profile, cmsSigCopyrightTag, text);
    // The text object is freed once it has been written into the profile tag.
    cmsMLUfree(text);
    return codectest::SaveProfile(profile);
}

int CountApp2IccMarkers(const std::vector<uint8_t>& bytes)
{
    int count = 0;
    const std::string tag = "ICC_PROFILE";
    // An ICC chunk begins with FF E2, two length bytes, then the tag text at offset 4; the loop
    // bound keeps the comparison inside the buffer, and each chunk of a split profile counts once.
    for (size_t i = 0; i + 4 + tag.size() < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xE2 &&
            std::equal(tag.begin(), tag.end(), bytes.begin() + static_cast<long>(i) + 4))
            ++count;
    }
    return count;
}

// ---- header sniffing ----

TEST(JpgDecoderTest, IdentifiesBySignature)
{
    // Each case gives the bytes, whether identification accepts them and the exact report message
    // expected, empty when accepted.
    struct Case {
        std::vector<uint8_t> bytes;
        bool answer;
        const char* message;
    };
    // Three bytes decide: FF D8 followed by FF, the start of the next marker; shorter input
    // reports a missing end, while a wrong third byte or another signature reports an unknown
    // header.
    const Case cases[] = {
        {{0xFF, 0xD8}, false, "The end of the file is missing."},
        {{}, false, "The end of the file is missing."},
        {{0xFF, 0xD8, 0x00}, false, "Unknown header"},
        {{0x89, 'P', 'N', 'G'}, false, "Unknown header"},
        {{0xFF, 0xD8, 0xFF}, true, ""},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> copy = c.bytes;
        vex::VexFilePtr file(vex::NewMemFile(copy.data(), static_cast<int64_t>(copy.size())));
        JpgDecoder decoder;
        decoder.AttachFile(file.get());
        ClearLastReportMessage();
        // Report errors is switched on so that refused cases leave the message the case expects.
        decoder.SetReportErrors(true);
        EXPECT_EQ(decoder.ReadHeader(HeaderLevelIdentify), c.answer) << c.message;
        EXPECT_EQ(GetLastReportMessage(), c.message);
    }
}

// ---- pixels ----

TEST(JpgDecoderTest, DecodesGreyColourAndInvertedCmyk)
{
    struct Case {
        int components;
        // The sample lambda returns this for every pixel, so the picture is flat and any pixel can
        // be checked.
        std::vector<uint8_t> stored;        // one flat pixel as stored in the file
        vex::PixelFormat native;            // what the decoder produces itself
        std::vector<uint8_t> expectNative;  // that pixel in the native layout
    };
    // CMYK trace: stored 0, 64, 128, 255 become 255 minus each value, that is 255, 191, 127, 0.
    const Case cases[] = {
        {1, {77}, vex::kPixelGrey8, {77}},
        // Colour arrives as bytes B, G, R.
        {3, {200, 100, 30}, vex::kPixelBGR8, {30, 100, 200}},
        // CMYK is stored inverted: a stored 0 is full ink.
        {4, {0, 64, 128, 255}, vex::kPixelCMYK8, {255, 191, 127, 0}},
    };
    for (const Case& c : cases) {
        JpegSpec spec;
        spec.components = c.components;
        spec.quality = 100;
        // Captures c by reference; MakeJpeg runs within the same loop pass, while c is still in
        // scope.
        spec.sample = [&c](int, int, int component) { return c.stored[static_cast<size_t>(component)]; };
        const Decoded decoded = Decode(MakeJpeg(spec), true);
        ASSERT_TRUE(decoded.opened) << c.components << " components";
        // When the decoder has no separate native format, the reported format is taken as the one
        // it produced.
        EXPECT_EQ(decoded.nativeFormat.IsValid() ? decoded.nativeFormat.GetId()
                                                 : decoded.info.GetFormat().GetId(),
                  c.native.GetId());
        EXPECT_EQ(decoded.rowsRead, spec.height);
        EXPECT_EQ(decoded.info.GetWidth(), spec.width);
        EXPECT_EQ(decoded.info.GetHeight(), spec.height);
        for (size_t i = 0; i < c.expectNative.size(); ++i) {
            for (const auto& row : decoded.rows) {
                // Picks the pixel in the middle of the row: with width w and n bytes per pixel,
                // byte i of pixel w / 2 is at (w / 2) * n + i.
                const int got = row[static_cast<size_t>(spec.width / 2) * c.expectNative.size() + i];
                ASSERT_TRUE(Near(got, c.expectNative[i], 2))
                    << c.components << " components, byte " << i << ": " << got;
            }
        }
    }
}

// A CMYK file keeps CMYK8 as its native layout but describes itself as 8-bit RGB, so ReadLine
// converts each row.
TEST(JpgDecoderTest, CmykIsReportedAsRgbAndConvertedOnReading)
{
    JpegSpec spec;
    spec.components = 4;
    spec.quality = 100;
    spec.sample = [](int, int, int) { return uint8_t(0); };  // stored 0 everywhere: full ink, black
    const Decoded decoded = Decode(MakeJpeg(spec));
    ASSERT_TRUE(decoded.opened);
    EXPECT_EQ(decoded.nativeFormat.GetId(), vex::kPixelCMYK8);
    EXPECT_EQ(decoded.info.GetFormat().GetColorModel(), vex::kModelRGB);
    EXPECT_EQ(decoded.info.GetFormat().GetBitsPerChannel(), 8);
    // Row 3 is one row of the flat picture; every byte of the converted black may be off by up to
    // 8 after compression and conversion.
    for (uint8_t value : decoded.rows[3])
        EXPECT_LE(value, 8) << "full ink reads as black";
}

// Two-component files are refused both by Open and by a header read at the info level.
TEST(JpgDecoderTest, TwoComponentFilesAreRefused)
{
    JpegSpec spec;
    spec.components = 2;
    const Decoded decoded = Decode(MakeJpeg(spec));
    EXPECT_FALSE(decoded.opened);
    EXPECT_EQ(decoded.message, "Unknown image type");
    ImageInfo info;
    EXPECT_FALSE(ReadInfo(MakeJpeg(spec), HeaderLevelInfo, info));
}

TEST(JpgDecoderTest, ProgressiveFilesDecodeLikeBaselineFiles)
{
    JpegSpec spec;
    spec.width = 40;
    spec.height = 24;
    spec.quality = 100;
    // The same spec is encoded twice with only progressive changed, so the two decodes differ only
    // by the scan layout.
    const Decoded baseline = Decode(MakeJpeg(spec));
    spec.progressive = true;
    const Decoded progressive = Decode(MakeJpeg(spec));
    ASSERT_TRUE(baseline.opened);
    ASSERT_TRUE(progressive.opened);
    ASSERT_EQ(progressive.rowsRead, 24);
    // Each byte of every row must agree within 3, which allows for the different coefficient paths
    // of the two modes.
    for (size_t y = 0; y < baseline.rows.size(); ++y)
        for (size_t i = 0; i < baseline.rows[y].size(); ++i)
            ASSERT_TRUE(Near(baseline.rows[y][i], progressive.rows[y][i], 3)) << "row " << y << " byte " << i;
}

TEST(JpgDecoderTest, AFileWhoseEndIsMissingIsRefusedHarmlessDamageIsNot)
{
    // A cut file must not pass for a picture whose missing rows are grey;
    // damage the library can skip without losing picture data stays silent.
    using Edit = std::function<std::vector<uint8_t>(std::vector<uint8_t>)>;
    // Cutting at 60% of the bytes removes coded rows or, for progressive, part of a later scan,
    // not just the final marker.
    const Edit cutAt60Percent = [](std::vector<uint8_t> bytes) {
        bytes.erase(bytes.begin() + static_cast<long>(bytes.size() * 6 / 10), bytes.end());
        return bytes;
    };
    const Edit withoutEndMarker = [](std::vector<uint8_t> bytes) {
        // Drops only the final FF D9 pair, leaving all coded data intact.
        bytes.erase(bytes.end() - 2, bytes.end());
        return bytes;
    };
    const Edit strayBytesBeforeEndMarker = [](std::vector<uint8_t> bytes) {
        // Inserts three bytes between the last coded data and the FF D9 pair.
        bytes.insert(bytes.end() - 2, {0x00, 0x11, 0x22});
        return bytes;
    };
    struct Case {
        const char* what;
        bool progressive;
        Edit edit;
        bool refused;
    };
    const Case cases[] = {
        {"baseline cut in its rows", false, cutAt60Percent, true},
        {"progressive cut in a scan", true, cutAt60Percent, true},
        {"baseline without its end marker", false, withoutEndMarker, false},
        {"progressive without its end marker", true, withoutEndMarker, false},
        {"stray bytes before the end marker", false, strayBytesBeforeEndMarker, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JpegSpec spec;
        spec.width = 64;
        spec.height = 64;
        spec.quality = 100;
        spec.progressive = c.progressive;
        const std::vector<uint8_t> whole = MakeJpeg(spec);
        const Decoded full = Decode(whole);
        // The undamaged file must first decode fully, so a short damaged decode can be laid on the
        // edit.
        ASSERT_EQ(full.rowsRead, 64);

        const Decoded damaged = Decode(c.edit(whole));
        // Read after all rows, because the missing end shows only while rows are read, after
        // Decode has taken its message from Open.
        const std::string message = GetLastReportMessage();
        if (c.refused) {
            EXPECT_LT(damaged.rowsRead, 64);
            EXPECT_EQ(message, "The end of the file is missing.");
        } else {
            ASSERT_TRUE(damaged.opened) << damaged.message;
            EXPECT_EQ(damaged.rowsRead, 64);
            // Harmless damage must give exactly the same bytes as the whole file, not merely close
            // ones.
            EXPECT_EQ(damaged.rows, full.rows);
            EXPECT_EQ(message, "");
        }
    }
}

// The decoder reads its file in pieces: a file of many pieces decodes to
// exactly the library's own pixels, and one cut in a later piece is still
// refused.
TEST(JpgDecoderTest, FilesOfSeveralReadsDecodeAsTheLibraryDecodesThem)
{
    struct Case {
        const char* what;
        bool progressive;
        int restartInterval;
    };
    const Case cases[] = {
        {"baseline", false, 0},
        {"progressive", true, 0},
        {"baseline with restart markers", false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JpegSpec spec;
        spec.width = 331;
        spec.height = 400;
        spec.quality = 100;
        spec.progressive = c.progressive;
        spec.restartInterval = c.restartInterval;
        // Noise compresses badly, so the file spans several of the decoder's reads.
        spec.sample = [](int x, int y, int component) {
            // The unsigned products wrap and the shift keeps the top byte of the 32-bit result, so
            // neighbouring pixels get unrelated values.
            return static_cast<uint8_t>((x * 7919u + y * 104729u + component * 31u) * 2654435761u >> 24);
        };
        const std::vector<uint8_t> bytes = MakeJpeg(spec);
        // 2 << 16 is 131072 bytes; below that the file would not span the several reads the test
        // is about.
        ASSERT_GT(bytes.size(), size_t{2} << 16);

        // RawDecode gives R, G, B straight from the library at 3 bytes per pixel, the reference
        // the decoder must match exactly.
        const jpeg_test::RawImage expected = jpeg_test::RawDecode(bytes);
        const Decoded decoded = Decode(bytes, true);
        ASSERT_TRUE(decoded.opened) << decoded.message;
        ASSERT_EQ(decoded.rowsRead, spec.height);
        for (int y = 0; y < spec.height; ++y) {
            const uint8_t* rgb = expected.pixels.data() + size_t(y) * size_t(spec.width) * 3;
            std::vector<uint8_t> bgr(size_t(spec.width) * 3);
            // Reverses each pixel: rgb bytes R, G, B at x * 3 go to bgr as B, G, R, the decoder's
            // native colour layout.
            for (int x = 0; x < spec.width; ++x)
                for (int i = 0; i < 3; ++i)
                    bgr[size_t(x) * 3 + size_t(i)] = rgb[size_t(x) * 3 + size_t(2 - i)];
            ASSERT_EQ(decoded.rows[size_t(y)], bgr) << "row " << y;
        }

        std::vector<uint8_t> cut = bytes;
        // Keeping 80% leaves the cut inside a later piece, well after the first read succeeded.
        cut.resize(cut.size() * 8 / 10);
        const Decoded damaged = Decode(cut, true);
        EXPECT_LT(damaged.rowsRead, spec.height);
        EXPECT_EQ(GetLastReportMessage(), "The end of the file is missing.");
    }
}

TEST(JpgDecoderTest, SizesAreKnownBeforeDecompressing)
{
    JpegSpec spec;
    // 33 by 17 are not multiples of 8, and the file is progressive, so the sizes must come from
    // the header without any scan being decoded.
    spec.width = 33;
    spec.height = 17;
    spec.progressive = true;
    // Both header levels must report the sizes.
    for (int level : {HeaderLevelInfo, HeaderLevelExtras}) {
        ImageInfo info;
        ASSERT_TRUE(ReadInfo(MakeJpeg(spec), level, info)) << level;
        EXPECT_EQ(info.GetWidth(), 33) << level;
        EXPECT_EQ(info.GetHeight(), 17) << level;
    }
}

// ---- hostile files ----

TEST(JpgDecoderTest, MultiScanFilesBeyondTheMemoryBudgetAreRefusedBaselineFilesStillOpen)
{
    JpegSpec spec;
    spec.width = 512;
    spec.height = 512;
    spec.quality = 50;
    // Both files are built before the budget is set, so making them is outside its scope.
    const std::vector<uint8_t> baseline = MakeJpeg(spec);
    spec.progressive = true;
    const std::vector<uint8_t> progressive = MakeJpeg(spec);

    // A 256 KiB limit on decoder memory for the rest of the test: a progressive 512 by 512 file
    // needs whole coefficient arrays, at least 512 * 512 * 2 bytes = 512 KiB for one full-size
    // component, while a baseline file is decoded a few rows at a time.
    ScopedDecoderMemoryBudget budget(256 * 1024);
    const Decoded refused = Decode(progressive);
    EXPECT_FALSE(refused.opened);
    EXPECT_EQ(refused.message, "Not enough memory");

    const Decoded rowByRow = Decode(baseline);
    EXPECT_TRUE(rowByRow.opened);
    EXPECT_EQ(rowByRow.rowsRead, 512);
}

TEST(JpgDecoderTest, FilesWithTooManyScansAreRefused)
{
    // A legal progression script: the DC scan, then every AC coefficient on
    // its own, first at the coarsest precision and refined bit by bit.
    auto script = [](int refinements) {
        // Each entry is a libjpeg jpeg_scan_info: component count, component indices, spectral
        // start and end, then the successive-approximation high and low bits.
        std::vector<jpeg_scan_info> scans;
        // The DC scan, coefficients 0 to 0 at full precision.
        scans.push_back({1, {0, 0, 0, 0}, 0, 0, 0, 0});
        for (int k = 1; k < 64; ++k) {
            // First pass over coefficient k, dropping its low refinements bits.
            scans.push_back({1, {0, 0, 0, 0}, k, k, 0, refinements});
            // Each refinement moves the low bit down by one, from Ah = al + 1 to Al = al, ending
            // at full precision with Al = 0.
            for (int al = refinements - 1; al >= 0; --al)
                scans.push_back({1, {0, 0, 0, 0}, k, k, al + 1, al});
        }
        return scans;
    };
    JpegSpec spec;
    spec.components = 1;
    spec.width = 8;
    spec.height = 8;

    // 1 + 63 * (1 + 0) = 64 scans.
    spec.scans = script(0);  // 64 scans
    EXPECT_TRUE(Decode(MakeJpeg(spec)).opened);

    // 1 + 63 * (1 + 10) = 694 scans, above the decoder's limit as the next line checks.
    spec.scans = script(10);  // 694 scans
    ASSERT_GT(spec.scans.size(), size_t(JpgMaxScans));
    const Decoded refused = Decode(MakeJpeg(spec));
    EXPECT_FALSE(refused.opened);
    EXPECT_EQ(refused.message, "Too many scans in progressive JPEG file");
}

TEST(JpgDecoderTest, GarbageAfterTheSignatureFailsCleanly)
{
    std::vector<std::vector<uint8_t>> files;
    // The bare signature with nothing after it.
    files.push_back({0xFF, 0xD8, 0xFF});
    // An APP0 marker whose length 2 covers only the length field itself, then the file ends.
    files.push_back({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02});
    std::vector<uint8_t> noise = {0xFF, 0xD8, 0xFF};
    // A fixed pattern rather than random bytes, so every run feeds the decoder the same file.
    for (int i = 0; i < 300; ++i)
        noise.push_back(static_cast<uint8_t>((i * 73 + 11) & 0xFF));
    files.push_back(noise);
    for (size_t i = 0; i < files.size(); ++i) {
        const Decoded decoded = Decode(files[i]);
        EXPECT_FALSE(decoded.opened) << "file " << i;
        // A non-empty message shows the failure was reported rather than silent.
        EXPECT_FALSE(decoded.message.empty()) << "file " << i << ": the library's reason is reported";
    }
}

// ---- resolution ----

TEST(JpgDecoderTest, ResolutionFromJfifOrExif)
{
    struct Case {
        const char* name;
        bool jfif;
        int unit, xDensity, yDensity;
        // Exif resolution: unit 0 means no Exif data.
        int exifUnit;
        double exifX, exifY;  // 0: tag absent
        double expectX, expectY;
    };
    // Traces: JFIF unit 2 is dots per cm, so 118 * 2.54 = 299.72 dpi; Exif unit 3 is also cm, so
    // 100 becomes 254 dpi; JFIF unit 0 or an Exif unit such as 5 gives 96, and JFIF in dpi beats
    // the Exif values.
    const Case cases[] = {
        {"aspect ratio only", true, 0, 1, 1, 0, 0, 0, 96.0, 96.0},
        {"aspect 1 x 300", true, 0, 1, 300, 0, 0, 0, 96.0, 300.0},
        {"dpi", true, 1, 300, 150, 0, 0, 0, 300.0, 150.0},
        {"dpi, x missing", true, 1, 0, 300, 0, 0, 0, 300.0, 300.0},
        {"dpi, both missing", true, 1, 0, 0, 0, 0, 0, 96.0, 96.0},
        {"dots per cm", true, 2, 118, 118, 0, 0, 0, 299.72, 299.72},
        {"Exif in cm, y absent", true, 0, 1, 1, 3, 100, 0, 254.0, 96.0},
        {"Exif in inches", true, 0, 1, 1, 2, 180, 240, 180.0, 240.0},
        {"Exif without JFIF", false, 0, 0, 0, 2, 72, 72, 72.0, 72.0},
        {"Exif unit without meaning", true, 0, 1, 1, 5, 300, 300, 96.0, 96.0},
        {"JFIF dpi wins over Exif", true, 1, 200, 200, 2, 72, 72, 200.0, 200.0},
    };
    for (const Case& c : cases) {
        JpegSpec spec;
        spec.jfif = c.jfif;
        spec.densityUnit = c.unit;
        spec.xDensity = c.xDensity;
        spec.yDensity = c.yDensity;
        std::vector<uint8_t> bytes = MakeJpeg(spec);
        // Exif is added only when the case gives a unit.
        if (c.exifUnit != 0) {
            bytes = jpeg_test::WithMetadata(bytes, [&c](Exiv2::Image& image) {
                image.exifData()["Exif.Image.ResolutionUnit"] = uint16_t(c.exifUnit);
                // Stored as tenths, so 180 becomes 1800/10.
                if (c.exifX > 0)
                    image.exifData()["Exif.Image.XResolution"] = Exiv2::URational(uint32_t(c.exifX * 10), 10);
                if (c.exifY > 0)
                    image.exifData()["Exif.Image.YResolution"] = Exiv2::URational(uint32_t(c.exifY * 10), 10);
            });
        }
        ImageInfo info;
        // HeaderLevelExtras reads past the frame header into the Exif data.
        ASSERT_TRUE(ReadInfo(bytes, HeaderLevelExtras, info)) << c.name;
        EXPECT_NEAR(info.GetXResolution(), c.expectX, 1e-9) << c.name;
        EXPECT_NEAR(info.GetYResolution(), c.expectY, 1e-9) << c.name;
    }
}

TEST(JpgDecoderTest, ANegativeExifResolutionCountsAsMissing)
{
    // XResolution is unsigned in the standard; a damaged file may still store
    // a signed value.
    const std::vector<uint8_t> bytes = jpeg_test::WithMetadata(MakeJpeg(JpegSpec{}), [](Exiv2::Image& image) {
        image.exifData()["Exif.Image.ResolutionUnit"] = uint16_t(2);
        // Written as a signed rational so the value can be negative.
        image.exifData()["Exif.Image.XResolution"] = Exiv2::Rational(-300, 1);
        image.exifData()["Exif.Image.YResolution"] = Exiv2::URational(200, 1);
    });
    ImageInfo info;
    ASSERT_TRUE(ReadInfo(bytes, HeaderLevelInfo, info));
    // The negative x is dropped and x takes the y value, 200, as with JFIF dpi when only one
    // density is set.
    EXPECT_EQ(info.GetXResolution(), 200.0);
    EXPECT_EQ(info.GetYResolution(), 200.0);
}

// ---- metadata and profile on reading ----

TEST(JpgDecoderTest, KeepsMetadataIncludingXmpAlone)
{
    const std::vector<uint8_t> plain = MakeJpeg(JpegSpec{});
    struct Case {
        const char* name;
        std::function<void(Exiv2::Image&)> edit;
        bool expectMetadata;
    };
    // AddSampleMetadata fills the file with metadata; the third case shows XMP alone is enough for
    // HasMetadata.
    const Case cases[] = {
        {"none", [](Exiv2::Image&) {}, false},
        {"sample", jpeg_test::AddSampleMetadata, true},
        {"XMP alone", [](Exiv2::Image& image) { image.xmpData()["Xmp.dc.creator"] = "Only"; }, true},
    };
    for (const Case& c : cases) {
        ImageInfo info;
        ASSERT_TRUE(ReadInfo(jpeg_test::WithMetadata(plain, c.edit), HeaderLevelExtras, info)) << c.name;
        EXPECT_EQ(info.HasMetadata(), c.expectMetadata) << c.name;
    }
}

// ---- writing ----

class JpgEncoderTest : public ::testing::Test {
protected:
    // Builds a path inside dir_; the fixture, and with it the directory, is created anew for each
    // test.
    std::string Path(const char* name) const { return dir_.file(name); }
    testing_support::TempDir dir_;
};

TEST_F(JpgEncoderTest, RoundTripsGreyAndColour)
{
    struct Case {
        vex::PixelFormat format;
        std::vector<uint8_t> pixel;
    };
    // The same path is reused, so each case overwrites the previous file.
    const Case cases[] = {
        {vex::kPixelGrey8, {90}}, {vex::kPixelRGB8, {200, 100, 30}},  // bytes R, G, B
    };
    for (const Case& c : cases) {
        const std::string path = Path("roundtrip.jpg");
        const Encoded encoded = Encode(path, Description(24, 10, c.format), FlatRow(24, c.pixel));
        ASSERT_TRUE(encoded.opened && encoded.allRowsWritten && encoded.closed) << encoded.message;
        // Read back in the written format, so the RGB case compares R, G, B rather than the native
        // B, G, R.
        const Decoded decoded = DecodeAs(jpeg_test::ReadFile(path), c.format);
        ASSERT_TRUE(decoded.opened);
        EXPECT_EQ(decoded.info.GetWidth(), 24);
        EXPECT_EQ(decoded.info.GetHeight(), 10);
        // Compares pixel 12 of row 5, inside the flat picture, within 2 per byte.
        for (size_t i = 0; i < c.pixel.size(); ++i)
            EXPECT_TRUE(Near(decoded.rows[5][12 * c.pixel.size() + i], c.pixel[i], 2)) << "byte " << i;
    }
}

TEST_F(JpgEncoderTest, WritesTheDensityInDotsPerInchRoundedAndClamped)
{
    struct Case {
        double xDpi, yDpi;
        int expectX, expectY;
    };
    // 300.4 and 299.6 round to 300, 0.2 rounds to 0, and 100000 and 65535.4 clamp to 65535, the
    // most the 16-bit density fields hold.
    const Case cases[] = {
        {300.4, 299.6, 300, 300}, {72.0, 0.2, 72, 0}, {100000.0, 65535.4, 65535, 65535},  // 16-bit fields
    };
    for (const Case& c : cases) {
        const std::string path = Path("density.jpg");
        ASSERT_TRUE(
            Encode(path, Description(8, 8, vex::kPixelGrey8, c.xDpi, c.yDpi), FlatRow(8, {1})).closed);
        const std::vector<uint8_t> bytes = jpeg_test::ReadFile(path);
        ASSERT_GT(bytes.size(), 18u);
        // The JFIF APP0 segment follows FF D8, FF E0 and its 2-byte length, so the identifier
        // starts at byte 6; the unit is at 13 and the densities at 14 and 16, big-endian.
        ASSERT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 10), "JFIF");
        EXPECT_EQ(bytes[13], 1) << "dots per inch";
        EXPECT_EQ(bytes[14] * 256 + bytes[15], c.expectX) << c.xDpi;
        EXPECT_EQ(bytes[16] * 256 + bytes[17], c.expectY) << c.yDpi;
    }
}

TEST_F(JpgEncoderTest, LargeIccProfileSpansSeveralMarkersAndRoundTrips)
{
    const std::vector<uint8_t> profile = LargeRgbProfile();
    // Larger than one marker can carry, so the profile must be split.
    ASSERT_GT(profile.size(), 65519u);
    ImageInfo info = Description(16, 16, vex::kPixelRGB8);
    ASSERT_TRUE(info.SetIccProfile(profile.data(), profile.size(), "big"));

    const std::string path = Path("icc.jpg");
    ASSERT_TRUE(Encode(path, info, FlatRow(16, {10, 20, 30})).closed);
    const std::vector<uint8_t> bytes = jpeg_test::ReadFile(path);
    EXPECT_GE(CountApp2IccMarkers(bytes), 2);

    const Decoded decoded = Decode(bytes);
    ASSERT_TRUE(decoded.opened);
    ASSERT_TRUE(decoded.info.HasIccProfile());
    // The decoder names the profile "ICC Profile" whatever name it was written with.
    EXPECT_EQ(decoded.info.GetIccName(), "ICC Profile");
    ASSERT_EQ(decoded.info.GetIccSize(), profile.size());
    // The bytes must match exactly once the chunks are joined.
    EXPECT_TRUE(std::equal(profile.begin(), profile.end(), decoded.info.GetIccData()));
}

TEST_F(JpgEncoderTest, CmykIsStoredInvertedAndDatedWhenTheSourceHadNoIptc)
{
    CmykEnabled cmyk;
    const std::string path = Path("cmyk.jpg");
    const Encoded encoded =
        Encode(path, Description(16, 8, vex::kPixelCMYK8, 300.0, 300.0), FlatRow(16, {10, 20, 30, 40}));
    ASSERT_TRUE(encoded.closed) << encoded.message;

    const std::vector<uint8_t> bytes = jpeg_test::ReadFile(path);
    const jpeg_test::RawImage raw = jpeg_test::RawDecode(bytes);
    ASSERT_EQ(raw.components, 4);
    // 255 minus each written value: 10, 20, 30, 40 are stored as 245, 235, 225, 215.
    const uint8_t expectStored[] = {245, 235, 225, 215};
    // Byte 40 is the first component of pixel 10 in row 0, at 4 bytes per pixel.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(raw.pixels[static_cast<size_t>(40 + i)], expectStored[i], 2)) << "component " << i;

    // No JFIF marker in a CMYK file: the resolution travels in the metadata.
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    const auto date = image->iptcData().findKey(Exiv2::IptcKey("Iptc.Application2.DigitizationDate"));
    ASSERT_NE(date, image->iptcData().end());
    // The encoder dates the file today because the source had no IPTC.
    EXPECT_EQ(date->toString(), Today());
    const auto x = image->exifData().findKey(Exiv2::ExifKey("Exif.Image.XResolution"));
    ASSERT_NE(x, image->exifData().end());
    // 3000000/10000 is 300 dpi.
    EXPECT_EQ(x->toString(), "3000000/10000");
}

TEST_F(JpgEncoderTest, RgbWithoutSourceMetadataGetsNoMetadataWrite)
{
    const std::string path = Path("plain.jpg");
    ASSERT_TRUE(Encode(path, Description(16, 8, vex::kPixelRGB8), FlatRow(16, {1, 2, 3})).closed);
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    // With no source metadata and a colour image, the file carries no Exif, IPTC or XMP.
    EXPECT_TRUE(image->exifData().empty());
    EXPECT_TRUE(image->iptcData().empty());
    EXPECT_TRUE(image->xmpData().empty());
}

TEST_F(JpgEncoderTest, StoppingHalfWayLeavesNoEndMarkerAndNoMetadata)
{
    const Decoded source =
        Decode(jpeg_test::WithMetadata(MakeJpeg(JpegSpec{}), jpeg_test::AddSampleMetadata));
    ASSERT_TRUE(source.opened);
    // The source's metadata must be present, so its absence from the output below means something.
    ASSERT_TRUE(source.info.HasMetadata());

    // Large and busy enough that the library has written part of the file:
    // its first half is many times the encoder's output buffer.
    constexpr int kSide = 1024;
    ImageInfo info = source.info;
    // Set replaces size, format and resolution, while the description keeps the source metadata.
    info.Set(kSide, kSide, vex::kPixelRGB8, 96.0, 96.0);
    const std::string path = Path("half.jpg");
    const Encoded encoded = Encode(
        path, info,
        [](int y, uint8_t* row) {
            for (int i = 0; i < kSide * 3; ++i)
                row[i] = static_cast<uint8_t>((i * 31 + y * 17) & 0xFF);
        },
        kSide / 2);
    EXPECT_TRUE(encoded.allRowsWritten);
    // Close fails because rows are still missing.
    EXPECT_FALSE(encoded.closed) << "an unfinished file is not a success";
    const std::vector<uint8_t> bytes = jpeg_test::ReadFile(path);
    ASSERT_GE(bytes.size(), 2u);
    // The file must not end in the FF D9 end marker.
    EXPECT_FALSE(bytes[bytes.size() - 2] == 0xFF && bytes[bytes.size() - 1] == 0xD9);
    const std::string text(bytes.begin(), bytes.end());
    // The sample metadata's text is absent from the raw bytes: no metadata goes into an unfinished
    // image.
    EXPECT_EQ(text.find("TestMaker"), std::string::npos);
}

// A file that takes the first `capacity` bytes and then nothing more; how
// far it got is also counted in `*written`, which outlives the file.
class FullDiskFile : public vex::VexFile {
public:
    // With written given, the furthest position reached is stored there, so callers can read it
    // after the encoder has finished with the file.
    explicit FullDiskFile(int64_t capacity, int64_t* written = nullptr)
        : VexFile(kModeWrite), capacity_(capacity), written_(written)
    {}
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void*, int64_t count) override
    {
        // Takes what still fits: capacity 100 at position 90 with 30 bytes offered takes 10, and
        // later writes take 0; a position already past capacity also gives 0.
        const int64_t taken = std::max<int64_t>(0, std::min(count, capacity_ - position_));
        position_ += taken;
        // Keeps the maximum, so a seek back does not shrink the recorded size.
        if (written_ != nullptr)
            *written_ = std::max(*written_, position_);
        return taken;
    }
    int64_t Tell() override { return position_; }
    // Moves to the given offset, whatever the second argument.
    int64_t Seek(int64_t offset, int) override { return position_ = offset; }

private:
    int64_t capacity_;
    int64_t* written_;
    int64_t position_ = 0;
};

// Writes a busy picture (so the file is large) to `file`: how many rows it
// took, and whether the close succeeded after them.
struct FullDiskOutcome {
    int rows = 0;
    bool closed = false;
};

FullDiskOutcome EncodeBusyPicture(int size, FullDiskFile* file)
{
    JpgEncoder encoder;
    FullDiskOutcome outcome;
    // The picture is size by size RGB at the default resolution.
    bool ok = encoder.Open(file, Description(size, size, vex::kPixelRGB8));
    for (int y = 0; ok && y < size; ++y) {
        LineBuffer line(size, vex::kPixelRGB8);
        // A busy pattern so that the coded file is large and fills the disk while rows are still
        // coming.
        for (int i = 0; i < size * 3; ++i)
            line.GetData()[i] = static_cast<uint8_t>((i * 31 + y * 17) & 0xFF);
        ok = encoder.WriteLine(line);
        // Counts only rows the encoder accepted; the loop stops at the first refusal.
        outcome.rows += ok ? 1 : 0;
    }
    // Close is tried only when every row was accepted, so a refused row leaves closed false.
    outcome.closed = ok && encoder.Close();
    return outcome;
}

TEST_F(JpgEncoderTest, AFullDiskFailsWithTheLibraryMessage)
{
    // The small picture's whole size, from a disk with room for it.
    int64_t smallSize = 0;
    // A capacity of 2^40 bytes never fills, so this run records the whole size of the 256-pixel
    // file in smallSize.
    ASSERT_TRUE(EncodeBusyPicture(256, new FullDiskFile(int64_t{1} << 40, &smallSize)).closed);

    // Case two leaves the disk 100 bytes short, so the failure comes only at the end; case three
    // fills 900000 bytes with most rows of a 1024 by 1024 picture still to come.
    struct Case {
        int size;
        int64_t capacity;
        bool midway;  // the disk fills while many rows are still to come
    };
    // Full from the start; full only for the last bytes; and full after
    // several whole pieces of the coded rows have gone out.
    for (const auto [size, capacity, midway] :
         {Case{256, 0, false}, Case{256, smallSize - 100, false}, Case{1024, 900000, true}}) {
        ClearLastReportMessage();
        const FullDiskOutcome outcome = EncodeBusyPicture(size, new FullDiskFile(capacity));
        EXPECT_FALSE(outcome.closed) << "capacity " << capacity;
        if (midway) {
            // The failure must show before 1024 * 9 / 10 = 921 rows, so a write error is passed on
            // while rows are still being written.
            EXPECT_LT(outcome.rows, size * 9 / 10) << "capacity " << capacity;
        }
        // Whatever stage failed, the reported message must mention writing.
        EXPECT_NE(GetLastReportMessage().find("write"), std::string::npos) << GetLastReportMessage();
    }
}

// ---- metadata carried from a source file into the written file ----

std::string ValueText(const Exiv2::Metadatum& datum)
{
    // Data are compared by their text form, so values of different types with the same text count
    // as equal.
    return datum.toString();
}

TEST_F(JpgEncoderTest, SourceMetadataReachesTheOutputWithUpdatedSizeAndResolution)
{
    const std::vector<uint8_t> sourceBytes =
        jpeg_test::WithMetadata(MakeJpeg(JpegSpec{}), jpeg_test::AddSampleMetadata);
    const Decoded source = Decode(sourceBytes);
    ASSERT_TRUE(source.opened);

    // The output is twice the size at 150 dpi, as a resize job would write it.
    ImageInfo output = source.info;
    // The output keeps the source's metadata with the new size and resolution.
    output.Set(32, 16, vex::kPixelRGB8, 150.0, 150.0);
    const std::string path = Path("resized.jpg");
    ASSERT_TRUE(Encode(path, output, FlatRow(32, {50, 60, 70})).closed);

    // The source is reopened from memory to list its original data.
    Exiv2::Image::AutoPtr before = Exiv2::ImageFactory::open(sourceBytes.data(), long(sourceBytes.size()));
    before->readMetadata();
    Exiv2::Image::AutoPtr after = Exiv2::ImageFactory::open(path);
    after->readMetadata();

    // Keys whose values the encoder rewrites for the new size and resolution.
    const std::set<std::string> updatedExif = {"Exif.Image.XResolution", "Exif.Image.YResolution",
                                               "Exif.Image.ResolutionUnit", "Exif.Photo.PixelXDimension",
                                               "Exif.Photo.PixelYDimension"};
    // Offsets of sub-directories change with the layout of the file.
    const std::set<std::string> layout = {"Exif.Image.ExifTag", "Exif.Image.GPSTag"};
    int gpsTags = 0;
    for (const Exiv2::Exifdatum& datum : before->exifData()) {
        const auto found = after->exifData().findKey(Exiv2::ExifKey(datum.key()));
        ASSERT_NE(found, after->exifData().end()) << datum.key();
        if (datum.groupName() == "GPSInfo")
            ++gpsTags;
        // Every other key must keep its value.
        if (!updatedExif.count(datum.key()) && !layout.count(datum.key())) {
            EXPECT_EQ(ValueText(*found), ValueText(datum)) << datum.key();
        }
    }
    // Both GPS data of the sample survive.
    EXPECT_EQ(gpsTags, 2);
    const Exiv2::ExifData& exif = after->exifData();
    // 1500000/10000 is 150 dpi; unit 2 is inches.
    EXPECT_EQ(DatumText(exif, "Exif.Image.XResolution"), "1500000/10000");
    EXPECT_EQ(DatumText(exif, "Exif.Image.ResolutionUnit"), "2");
    EXPECT_EQ(DatumText(exif, "Exif.Photo.PixelXDimension"), "32");
    EXPECT_EQ(DatumText(exif, "Exif.Photo.PixelYDimension"), "16");

    // Every IPTC datum survives with the same value.
    ASSERT_EQ(after->iptcData().count(), before->iptcData().count());
    for (const Exiv2::Iptcdatum& datum : before->iptcData()) {
        const auto found = after->iptcData().findKey(Exiv2::IptcKey(datum.key()));
        ASSERT_NE(found, after->iptcData().end()) << datum.key();
        EXPECT_EQ(ValueText(*found), ValueText(datum)) << datum.key();
    }

    // XMP keys rewritten like their Exif counterparts.
    const std::set<std::string> updatedXmp = {"Xmp.tiff.XResolution", "Xmp.exif.PixelXDimension"};
    for (const Exiv2::Xmpdatum& datum : before->xmpData()) {
        const auto found = after->xmpData().findKey(Exiv2::XmpKey(datum.key()));
        ASSERT_NE(found, after->xmpData().end()) << datum.key();
        if (!updatedXmp.count(datum.key())) {
            EXPECT_EQ(ValueText(*found), ValueText(datum)) << datum.key();
        }
    }
    EXPECT_EQ(DatumText(after->xmpData(), "Xmp.tiff.XResolution"), "1500000/10000");
    EXPECT_EQ(DatumText(after->xmpData(), "Xmp.exif.PixelXDimension"), "32");
    // The JPEG comment is carried over too.
    EXPECT_EQ(after->comment(), "a comment");

    // The rewritten file is still a complete image.
    const Decoded reread = Decode(jpeg_test::ReadFile(path));
    ASSERT_TRUE(reread.opened);
    EXPECT_EQ(reread.rowsRead, 16);
    // The resolution read back from the written file must be 150.
    EXPECT_NEAR(reread.info.GetXResolution(), 150.0, 1e-9);
}

TEST_F(JpgEncoderTest, MetadataThatCannotBeWrittenLeavesTheImageAsWritten)
{
    ImageInfo output = Description(16, 8, vex::kPixelRGB8);
    std::unique_ptr<dmMetadata> metadata = CreateMetadata();
    // Only as dmExiv are its Exif and XMP containers reachable.
    auto* exiv = dynamic_cast<dmExiv*>(metadata.get());
    ASSERT_NE(exiv, nullptr);
    exiv->Exif()["Exif.Image.Make"] = "Broken";
    Exiv2::URationalValue binary;  // an XMP datum that cannot be serialised
    binary.value_.push_back({1, 2});
    exiv->Xmp().add(Exiv2::XmpKey("Xmp.tiff.YResolution"), &binary);
    // The output description carries this metadata into the encoder.
    output.SetMetadata(metadata.get());

    const std::string path = Path("kept.jpg");
    // Close must still succeed: a metadata failure does not fail the image.
    EXPECT_TRUE(Encode(path, output, FlatRow(16, {5, 6, 7})).closed) << "metadata never fails the image";
    const std::vector<uint8_t> bytes = jpeg_test::ReadFile(path);
    const Decoded decoded = Decode(bytes);
    ASSERT_TRUE(decoded.opened);
    EXPECT_EQ(decoded.rowsRead, 8);
    ASSERT_GE(bytes.size(), 2u);
    // The file still ends with the FF D9 end marker, so the image was left complete.
    EXPECT_TRUE(bytes[bytes.size() - 2] == 0xFF && bytes[bytes.size() - 1] == 0xD9);
    size_t entries = 0;
    // Only kept.jpg may remain in the directory.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path()))
        ++entries;
    EXPECT_EQ(entries, 1u) << "no temporary file is left";
}

}  // namespace
