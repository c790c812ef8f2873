/*
 * Tests SourceImage: a record opened on a file written into the fixture's temporary folder is
 * cropped, mirrored and turned, loaded in a display format, and read back by row, by span, by
 * single pixel or by drawing into a VexImage. Each check rebuilds the expected value on its own.
 * SourcePosition inverts the orientation to find the source pixel. The writers' colour function
 * gives that pixel's colour, and the library's pixel converter turns it into display bytes. Other
 * tests cover records that cannot be opened or decoded and the error text they log, files that are
 * not regular files, copying and assignment, header-only geometry, and clipped, scaled and
 * alpha-blended drawing.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/source/sourceimage.h"
#include "../source_test_support.h"
#include "support/test_helpers.h"
#include "vex/pixelconvert.h"
#include "vex/systemerror.h"

namespace {

using sourcetest::SourceTest;
using sourcetest::UniqueColour;

// Where oriented pixel (X, Y) comes from, worked out from what the
// orientations mean: undo the quarter turns, then the mirror, then the crop.
void SourcePosition(const vex::IntRect& crop, bool mirror, int turns, int X, int Y, int& sx, int& sy)
{
    // w and h are the crop's size before any turn. After an odd number of turns the oriented
    // picture is h wide and w high, so X runs to h - 1 and Y to w - 1. For example, with one turn
    // and an 8 x 5 crop, the oriented pixel (0, 0) gives u = 0 and v = 4.
    const int w = crop.width, h = crop.height;  // the picture before turning
    int u = X, v = Y;
    switch (turns) {
    case 1:
        u = Y;
        v = h - 1 - X;
        break;  // (u, v) -> (h - 1 - v, u)
    case 2:
        u = w - 1 - X;
        v = h - 1 - Y;
        break;  // (u, v) -> (w - 1 - u, h - 1 - v)
    case 3:
        u = w - 1 - Y;
        v = X;
        break;  // (u, v) -> (v, w - 1 - u)
    default:
        break;
    }
    // The mirror is undone after the turns because on the way out it is applied before them, to
    // the unturned crop.
    if (mirror)
        u = w - 1 - u;
    // The crop offset goes on last. With the crop (3, 2, 8, 5), one turn and (X, Y) = (0, 0), the
    // source pixel is (3, 6).
    sx = crop.x + u;
    sy = crop.y + v;
}

// Crops a 13 x 9 record to 8 x 5 at (3, 2), mirrors and turns it as the
// orientation index says, and sets the line cache up for it.
const ImageTransform& CropAndOrient(SourceImage& record, int orientation)
{
    ImageTransform& transform = record.GetTransform();
    transform.Init(record.GetImageInfo());
    // Fractions of the 13 x 9 image: 0.2 x 13 = 2.6 and 0.25 x 9 = 2.25 give the origin (3, 2),
    // and 0.6 x 13 = 7.8 and 0.6 x 9 = 5.4 give the size 8 x 5. The test expects that rounded
    // rectangle from GetPixelCrop.
    transform.SetCrop(vex::FloatRect(0.2f, 0.25f, 0.6f, 0.6f));
    // Orientation indices 0 to 7: bit 2 chooses the mirror and the low two bits count quarter
    // turns. The test asserts that GetOrientationIndex gives the same number back.
    transform.SetMirrored(orientation >= 4);
    transform.Rotate(90.0f * static_cast<float>(orientation & 3));
    record.ConfigureLineCache();
    return transform;
}

// One source pixel in a display format.
std::vector<uint8_t> Expected(uint32_t rgb, const vex::PixelFormat& format)
{
    // The colour is taken as 0xRRGGBB and stored low byte first, which is the byte order of BGR8.
    const uint8_t bgr[3] = {static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                            static_cast<uint8_t>(rgb >> 16)};
    std::vector<uint8_t> out(static_cast<size_t>(format.GetBytesPerPixel()));
    // The expected bytes come from the library's own converter, so any rounding in a narrower
    // format such as Grey8 or RGB565 is not restated here. The test checks only which source pixel
    // lands where.
    EXPECT_TRUE(
        vex::ConvertPixels(vex::PixelFormat(vex::kPixelBGR8), bgr, out.data(), format, false, 1, true));
    return out;
}

class SourceImageTest : public SourceTest {
protected:
    // Writes a 24-bit BMP in which each pixel's colour is UniqueColour of its position. The checks
    // recompute that colour from the position they expect.
    std::string WriteUnique(const std::string& name, int width, int height)
    {
        const std::string path = dir.file(name);
        sourcetest::WriteBmp24(path, width, height, UniqueColour);
        return path;
    }

    // Holds every file a test writes; dir.file(name) gives a path inside it.
    testing_support::TempDir dir;
};

// The same record is loaded 40 times, once for each of the five display formats in each of the
// eight orientations. The transform is rebuilt from the image info before every load.
TEST_F(SourceImageTest, OrientedRowsFollowEveryOrientationAndDisplayFormat)
{
    const int W = 13, H = 9;
    SourceImage record(wxString::FromUTF8(WriteUnique("unique.bmp", W, H)), wxString());
    ASSERT_TRUE(record.HasFile());
    // A 24-bit BMP reports BGR8 as its source format, which is the first display format below.
    ASSERT_EQ(record.GetSourceFormat(), vex::PixelFormat(vex::kPixelBGR8));

    const vex::PixelFormat formats[] = {
        vex::PixelFormat(vex::kPixelBGR8),    // the file's own
        vex::PixelFormat(vex::kPixelBGRA8),   // wider
        vex::PixelFormat(vex::kPixelRGB16),   // wider, 16-bit channels
        vex::PixelFormat(vex::kPixelGrey8),   // narrower
        vex::PixelFormat(vex::kPixelRgb565),  // narrower
    };
    for (const vex::PixelFormat& format : formats) {
        for (int orientation = 0; orientation < 8; ++orientation) {
            const ImageTransform& transform = CropAndOrient(record, orientation);
            ASSERT_EQ(transform.GetOrientationIndex(), orientation);
            ASSERT_TRUE(record.Load(format));

            // The pixel crop is the same rectangle in every orientation; only the oriented size
            // changes.
            const vex::IntRect crop = transform.GetPixelCrop();
            ASSERT_EQ(crop, vex::IntRect(3, 2, 8, 5));
            // The oriented size is 8 x 5 for zero or two turns and 5 x 8 for one or three.
            const OrientedSize size = record.GetSize();
            const size_t bytes = static_cast<size_t>(format.GetBytesPerPixel());
            for (int Y = 0; Y < static_cast<int>(size.height); ++Y) {
                // Whole rows through the line cache, and a span that starts
                // inside the row written directly.
                const uint8_t* row = record.GetPixelAddress(0, Y, static_cast<int32_t>(size.width));
                // This pointer gives the whole oriented row. The span below starts one pixel in
                // and stops one pixel short of each end, so it is compared only for X from 1 to
                // width - 2.
                ASSERT_NE(row, nullptr);
                std::vector<uint8_t> span((size.width - 2) * bytes);
                record.ReadTransformedLine(1, Y, static_cast<int32_t>(size.width - 2), span.data());
                for (int X = 0; X < static_cast<int>(size.width); ++X) {
                    int sx = 0, sy = 0;
                    SourcePosition(crop, orientation >= 4, orientation & 3, X, Y, sx, sy);
                    const std::vector<uint8_t> want = Expected(UniqueColour(sx, sy), format);
                    ASSERT_EQ(0, std::memcmp(row + X * bytes, want.data(), bytes))
                        << "format " << format.GetId() << " orientation " << orientation << " X " << X
                        << " Y " << Y;
                    if (X >= 1 && X < static_cast<int>(size.width) - 1) {
                        ASSERT_EQ(0, std::memcmp(span.data() + (X - 1) * bytes, want.data(), bytes))
                            << "span: format " << format.GetId() << " orientation " << orientation << " X "
                            << X;
                    }
                }
            }
        }
    }
}

// Files of less than a byte per pixel are read bit by bit in every
// orientation and delivered in whole bytes.
TEST_F(SourceImageTest, OrientedRowsOfPixelsBelowAByte)
{
    const int W = 13, H = 9;
    // Levels run from 0 to 15. For example, (2, 1) gives 10 + 3 + 2 = 15, which a 1-bit file
    // stores as 15 & 1 = 1.
    const auto level = [](int x, int y) { return static_cast<unsigned>(x * 5 + y * 3 + x * y) % 16; };
    for (const int bits : {1, 4}) {
        const vex::PixelFormat stored(bits == 1 ? vex::kPixelGrey1 : vex::kPixelGrey4);
        const std::string path = dir.file("grey" + std::to_string(bits) + ".tif");
        sourcetest::WriteGreyTiff(path, W, H, bits, level);
        SourceImage record(wxString::FromUTF8(path), wxString());
        ASSERT_TRUE(record.HasFile()) << bits;
        // The record reports the packed format the TIFF was written in, not a byte format.
        ASSERT_EQ(record.GetSourceFormat(), stored);

        // Both display formats use whole bytes, so each packed level has to be unpacked before
        // delivery.
        for (const vex::PixelFormat& format :
             {vex::PixelFormat(vex::kPixelGrey8), vex::PixelFormat(vex::kPixelBGR8)}) {
            for (int orientation = 0; orientation < 8; ++orientation) {
                const ImageTransform& transform = CropAndOrient(record, orientation);
                ASSERT_TRUE(record.Load(format));
                const vex::IntRect crop = transform.GetPixelCrop();
                const OrientedSize size = record.GetSize();
                const size_t bytes = static_cast<size_t>(format.GetBytesPerPixel());
                for (int Y = 0; Y < static_cast<int>(size.height); ++Y) {
                    const uint8_t* row = record.GetPixelAddress(0, Y, static_cast<int32_t>(size.width));
                    ASSERT_NE(row, nullptr);
                    for (int X = 0; X < static_cast<int>(size.width); ++X) {
                        int sx = 0, sy = 0;
                        SourcePosition(crop, orientation >= 4, orientation & 3, X, Y, sx, sy);
                        // The level is masked to the stored depth, exactly as the writer stored
                        // it, and then widened to ARGB by the library. The alpha byte is dropped
                        // before conversion to the display format.
                        const uint32_t grey =
                            vex::ConvertPackedToARGB(level(sx, sy) & ((1u << bits) - 1), stored);
                        const std::vector<uint8_t> want = Expected(grey & 0xFFFFFF, format);
                        ASSERT_EQ(0, std::memcmp(row + X * bytes, want.data(), bytes))
                            << bits << " bits, format " << format.GetId() << ", orientation " << orientation
                            << ", X " << X << ", Y " << Y;
                    }
                }
            }
        }
    }
}

TEST_F(SourceImageTest, TurnedCropReadsAColumnFromTheBottomUp)
{
    // The 300 x 200 image is cropped to its right half, 150 x 200 starting at column 150. A
    // quarter turn makes that 200 x 150. The size is checked before Load, so it comes from the
    // header and the transform alone.
    SourceImage record(wxString::FromUTF8(WriteUnique("wide.bmp", 300, 200)), wxString());
    record.GetTransform().SetCrop(vex::FloatRect(0.5f, 0, 0.5f, 1));
    record.GetTransform().Rotate(90);
    EXPECT_EQ(record.GetSize(), (OrientedSize{200, 150}));
    EXPECT_EQ(record.GetInfo().GetWidth(), 200);
    EXPECT_EQ(record.GetInfo().GetHeight(), 150);
    ASSERT_TRUE(record.Load(vex::PixelFormat(vex::kPixelBGR8)));
    const uint8_t* row = record.GetPixelAddress(0, 0, 200);
    ASSERT_NE(row, nullptr);
    for (int X : {0, 1, 199}) {
        // With one turn, oriented row 0 is the crop's left column, source column 150. Oriented X
        // reads source row 199 - X, so X = 0 is the bottom pixel. Only the blue and red bytes are
        // compared.
        const uint32_t rgb = UniqueColour(150, 199 - X);
        EXPECT_EQ(row[3 * X], static_cast<uint8_t>(rgb)) << X;
        EXPECT_EQ(row[3 * X + 2], static_cast<uint8_t>(rgb >> 16)) << X;
    }
}

TEST_F(SourceImageTest, ReadsOutsideTheImageGiveZeroes)
{
    SourceImage record(wxString::FromUTF8(WriteUnique("small.bmp", 4, 3)), wxString());
    ASSERT_TRUE(record.Load(vex::PixelFormat(vex::kPixelBGR8)));
    std::vector<uint8_t> line(3 * 6, 0xEE);
    // The image is 4 pixels wide, so pixels 2 and 3 fill bytes 0 to 5. The 0xEE filler must be
    // overwritten with zeroes from byte 6 to byte 17.
    record.ReadTransformedLine(2, 1, 6, line.data());  // 2 inside, 4 past the edge
    EXPECT_EQ(line[0], static_cast<uint8_t>(UniqueColour(2, 1)));
    for (size_t i = 6; i < line.size(); ++i)
        EXPECT_EQ(line[i], 0) << i;
    std::fill(line.begin(), line.end(), 0xEE);
    // Row 3 lies past the last row of a 3-row image.
    record.ReadTransformedLine(0, 3, 4, line.data());  // below the last row
    EXPECT_EQ(line[0], 0);
    // The line cache refuses spans past the row instead of writing past it.
    EXPECT_EQ(record.GetPixelAddress(2, 0, 3), nullptr);
    EXPECT_EQ(record.GetPixelAddress(-1, 0, 2), nullptr);
}

TEST_F(SourceImageTest, PalettedFileIsDeliveredAsBgr)
{
    const std::string path = dir.file("palette.bmp");
    // Pixel indices are x + 5y, and palette entry i is i x 0x010203.
    sourcetest::WriteBmp8(
        path, 5, 2, [](int x, int y) { return static_cast<uint8_t>(x + 5 * y); },
        [](int i) { return static_cast<uint32_t>(i * 0x010203); });
    SourceImage record(wxString::FromUTF8(path), wxString());
    ASSERT_TRUE(record.HasFile());
    EXPECT_TRUE(record.GetFileFormat().IsPaletted());
    EXPECT_EQ(record.GetSourceFormat(), vex::PixelFormat(vex::kPixelBGR8));
    // The palette does not survive into the image info, because the source format is already
    // expanded to BGR8.
    EXPECT_EQ(record.GetImageInfo().GetPalette(), nullptr);
    // A default PixelFormat asks for the description's own format, which is BGR8 here.
    ASSERT_TRUE(record.Load(vex::PixelFormat()));  // the description's format
    EXPECT_EQ(record.GetCurrentDisplayFormat(), vex::PixelFormat(vex::kPixelBGR8));
    const uint8_t* row = record.GetPixelAddress(0, 1, 5);
    ASSERT_NE(row, nullptr);
    // Pixel (3, 1) has index 3 + 5 = 8. Its colour 0x081018 is expected at bytes 9 to 11 of row 1,
    // low byte first.
    const uint32_t colour = 8 * 0x010203;  // index of (3, 1)
    EXPECT_EQ(row[9], static_cast<uint8_t>(colour));
    EXPECT_EQ(row[10], static_cast<uint8_t>(colour >> 8));
    EXPECT_EQ(row[11], static_cast<uint8_t>(colour >> 16));
}

TEST_F(SourceImageTest, FormatsBelowAByteAreDeliveredInWholeBytes)
{
    SourceImage record(wxString::FromUTF8(WriteUnique("grey.bmp", 6, 2)), wxString());
    // A request for a format of less than a byte per pixel is met with a whole-byte format: Grey1
    // gives Grey8 and Palette4 gives BGR8.
    ASSERT_TRUE(record.Load(vex::PixelFormat(vex::kPixelGrey1)));
    EXPECT_EQ(record.GetCurrentDisplayFormat(), vex::PixelFormat(vex::kPixelGrey8));
    const uint8_t* row = record.GetPixelAddress(0, 1, 6);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[5], Expected(UniqueColour(5, 1), vex::PixelFormat(vex::kPixelGrey8))[0]);
    ASSERT_TRUE(record.Load(vex::PixelFormat(vex::kPixelPalette4)));
    EXPECT_EQ(record.GetCurrentDisplayFormat(), vex::PixelFormat(vex::kPixelBGR8));
}

TEST_F(SourceImageTest, RecordsWithoutAFile)
{
    // A record without a file has an empty size, and loading it fails rather than producing an
    // empty image.
    SourceImage empty;
    EXPECT_FALSE(empty.HasFile());
    EXPECT_EQ(empty.GetSize(), (OrientedSize{0, 0}));
    EXPECT_FALSE(empty.Load(vex::PixelFormat(vex::kPixelBGR8)));
    EXPECT_FALSE(SourceImage::Empty().HasFile());

    struct Case {
        const char* name;
        // A null content means no file is written. An empty string writes a file of zero bytes, as
        // for held.bin.
        const char* content;  // null: no file at all
        // An empty format name and a named one lead to different messages for the same kind of
        // failure.
        const wchar_t* formatName;
        const wchar_t* message;
    };
    const Case cases[] = {
        {"missing.bmp", nullptr, L"", L"Could not open file"},
        {"text.bmp", "not an image at all", L"", L"Could not open file"},
        {"text.tga", "not an image at all", L"tga", L"Could not open document."},
        {"held.bin", "", L"plugin", L"Could not open document."},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        if (c.content)
            sourcetest::WriteFile(path, sourcetest::Bytes(c.content, c.content + std::strlen(c.content)));
        // The capture is made before the record is constructed, because the open happens in the
        // constructor and logs there.
        sourcetest::LogCapture log;
        SourceImage record(wxString::FromUTF8(path), wxString(c.formatName));
        EXPECT_FALSE(record.HasFile()) << c.name;
        EXPECT_FALSE(record.IsOpened()) << c.name;
        EXPECT_TRUE(sourcetest::AnyContains(log.errors, c.message)) << c.name;
        EXPECT_FALSE(record.Load(vex::PixelFormat(vex::kPixelBGR8))) << c.name;
    }
}

TEST_F(SourceImageTest, AFileThatCannotBeOpenedSaysWhyOnItsSecondLine)
{
    // "Could not open file '<path>'." and, below it, the reason: the system's
    // for a file that cannot be read, ours for an empty or unknown file, the
    // codec's for a file of its format that it cannot read.
    struct Case {
        const char* name;
        std::optional<std::string> content;  // none: no file at all
        wxString reason;                     // empty: the codec's own words
    };
    const Case cases[] = {
        {"missing.png", std::nullopt, vex::SystemErrorText(ENOENT)},
        {"empty.png", std::string(), L"The file is empty"},
        {"words.png", std::string("not an image at all"), L"Unrecognized file format"},
        {"cut.tif", std::string("II*\0", 4), L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        if (c.content)
            sourcetest::WriteFile(path, sourcetest::Bytes(c.content->begin(), c.content->end()));
        sourcetest::LogCapture log;
        SourceImage record(wxString::FromUTF8(path), wxString());
        EXPECT_FALSE(record.HasFile());
        ASSERT_EQ(log.errors.size(), 1u);
        // Each failure logs exactly one error, a first line naming the path followed by the
        // reason. When the codec gives the reason, the test requires only that more text follows
        // and that it is not the generic unknown-format text.
        const wxString expected = L"Could not open file '" + wxString::FromUTF8(path) + L"'.\n" + c.reason;
        if (!c.reason.empty()) {
            EXPECT_TRUE(log.errors[0].EndsWith(expected)) << log.errors[0];
        } else {
            ASSERT_NE(log.errors[0].Find(expected), wxNOT_FOUND) << log.errors[0];
            EXPECT_FALSE(log.errors[0].EndsWith(expected)) << "a reason follows";
            EXPECT_FALSE(log.errors[0].EndsWith(L"Unrecognized file format")) << log.errors[0];
        }
    }

    // A file whose header reads well and whose pixels do not says so when
    // they are decoded.
    const std::string path = WriteUnique("truncated.bmp", 8, 8);
    SourceImage record(wxString::FromUTF8(path), wxString());
    ASSERT_TRUE(record.HasFile());
    // The file is shortened after the header was read successfully, so the failure appears only
    // when Load decodes the pixels.
    std::filesystem::resize_file(path, 70);
    sourcetest::LogCapture log;
    EXPECT_FALSE(record.Load(vex::PixelFormat(vex::kPixelBGR8)));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_TRUE(log.errors[0].Find(L"Could not open file '" + wxString::FromUTF8(path) + L"'.\n") != wxNOT_FOUND)
        << log.errors[0];
    // The message does not stop at the quoted path, so a reason line follows it.
    EXPECT_FALSE(log.errors[0].EndsWith(L"'.")) << "a reason follows";
}

TEST_F(SourceImageTest, ASourceThatIsNoRegularFileIsRefusedAtOnceWithTheReason)
{
    // A named pipe would keep the open waiting for a writer for ever.
    const std::string pipe = dir.file("pipe.png");
    // A FIFO, a folder and the /dev/null device are all opened under the same check. Each must
    // return, have no file, and log one error that ends with the not-a-regular-file reason.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = dir.file("folder.png");
    std::filesystem::create_directory(folder);
    for (const std::string& path : {pipe, folder, std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        sourcetest::LogCapture log;
        bool opened = true;
        EXPECT_TRUE(testing_support::ReturnsWithoutAWriter(
            pipe, [&] { opened = SourceImage(wxString::FromUTF8(path), wxString()).HasFile(); }));
        wxLog::FlushActive();  // what the other thread logged
        EXPECT_FALSE(opened);
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_TRUE(log.errors[0].EndsWith(L"Could not open file '" + wxString::FromUTF8(path) +
                                           L"'.\nThis is not a regular file"))
            << log.errors[0];
    }
}

TEST_F(SourceImageTest, CopiesAndAssignment)
{
    SourceImage a(wxString::FromUTF8(WriteUnique("a.bmp", 4, 3)), wxString());
    SourceImage b(wxString::FromUTF8(WriteUnique("b.bmp", 5, 2)), wxString());
    a.GetTransform().Rotate(90);
    // A copy takes the file name, the transform and the image info. It also shares the image
    // cache, since both pointers compare equal.
    SourceImage copy(a);
    EXPECT_EQ(copy.GetFileName(), a.GetFileName());
    EXPECT_EQ(copy.GetTransform().GetAngle(), 90.0f);
    EXPECT_EQ(copy.GetImageCache(), a.GetImageCache());
    EXPECT_EQ(copy.GetImageInfo().GetWidth(), 4);

    // Assigning a record of the same file changes nothing (the document
    // keeps its transform when it rebuilds the record).
    SourceImage fresh(a.GetFileName(), wxString());
    // The fresh record has angle 0, yet the copy keeps 90. A different file, as in the next
    // assignment, replaces both the name and the size.
    copy = fresh;
    EXPECT_EQ(copy.GetTransform().GetAngle(), 90.0f);
    copy = b;
    EXPECT_EQ(copy.GetFileName(), b.GetFileName());
    EXPECT_EQ(copy.GetSize(), (OrientedSize{5, 2}));
}

TEST_F(SourceImageTest, FullInfoKeepsTheHeaderGeometry)
{
    SourceImage record(wxString::FromUTF8(WriteUnique("full.bmp", 7, 4)), wxString());
    record.GetTransform().Rotate(-90);
    // The record is incomplete until GetFullInfo has read the full header.
    EXPECT_FALSE(record.IsComplete());
    ImageInfo full;
    ASSERT_TRUE(record.GetFullInfo(full));
    EXPECT_TRUE(record.IsComplete());
    // The full info is given in oriented geometry, so the -90 turn makes the 7 x 4 file 4 x 7.
    // GetImageInfo keeps the stored width of 7.
    EXPECT_EQ(full.GetWidth(), 4);
    EXPECT_EQ(full.GetHeight(), 7);
    EXPECT_EQ(full.GetFormat(), vex::PixelFormat(vex::kPixelBGR8));
    EXPECT_NEAR(full.GetXResolution(), 96.0, 0.1);
    EXPECT_EQ(record.GetImageInfo().GetWidth(), 7);
}

TEST_F(SourceImageTest, SinglePixelsClampOrWrap)
{
    SourceImage record(wxString::FromUTF8(WriteUnique("pixels.bmp", 5, 3)), wxString());
    ASSERT_TRUE(record.Load(vex::PixelFormat(vex::kPixelBGR8)));
    // The BGR8 pixels have no alpha, so ARGB reads come back opaque.
    const auto argb = [](int x, int y) { return 0xFF000000u | UniqueColour(x, y); };
    EXPECT_EQ(record.GetPixelARGB(-1, 0, 0), argb(0, 0));
    // On the 5 x 3 image, column -1 clamps to 0 and wraps to 4. Position (7, 4) clamps to (4, 2)
    // and wraps to (7 mod 5, 4 mod 3) = (2, 1).
    EXPECT_EQ(record.GetPixelARGB(-1, 0, vex::kDrawWrap), argb(4, 0));
    EXPECT_EQ(record.GetPixelARGB(7, 4, 0), argb(4, 2));
    EXPECT_EQ(record.GetPixelARGB(7, 4, vex::kDrawWrap), argb(2, 1));
    // The raw value has no alpha byte; the 64-bit read gives the same number.
    EXPECT_EQ(record.GetPixelValue(1, 2, 0), UniqueColour(1, 2));
    EXPECT_EQ(record.GetPixelValue64(1, 2, 0), UniqueColour(1, 2));
    // A whole-pixel position samples the pixel itself.
    EXPECT_EQ(record.SampleBicubic(int64_t{2} << 16, int64_t{1} << 16, vex::kDrawKernelLagrange), argb(2, 1));
}

TEST_F(SourceImageTest, OneToOneDrawingIsClipped)
{
    SourceImage record(wxString::FromUTF8(WriteUnique("draw.bmp", 30, 4)), wxString());
    vex::VexImage target(20, 3, vex::PixelFormat(vex::kPixelBGR8));
    ASSERT_TRUE(target.HasPixels());
    const auto pixelAt = [&](int x, int y) {
        const uint8_t* p = target.GetRow(y) + 3 * x;
        return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
    };
    // The 0x11 filler marks pixels that no draw touched.
    std::memset(target.GetFirstRow(), 0x11, static_cast<size_t>(target.GetStride()) * 3);

    // From the region's eleventh column at target column 0.
    record.Draw(vex::IntRect(0, 0, 30, 4), target, -10, 0, 0);
    EXPECT_EQ(pixelAt(0, 0), UniqueColour(10, 0));
    EXPECT_EQ(pixelAt(19, 2), UniqueColour(29, 2));

    // A region reaching past the oriented image draws only what exists.
    std::memset(target.GetFirstRow(), 0x11, static_cast<size_t>(target.GetStride()) * 3);
    // The region starts one row above the image and ends 5 columns past its right edge. Target row
    // 1 therefore shows source row 0, and target column 5 would be source column 30, which does
    // not exist.
    record.Draw(vex::IntRect(25, -1, 10, 10), target, 0, 0, 0);
    EXPECT_EQ(pixelAt(0, 1), UniqueColour(25, 0));
    EXPECT_EQ(pixelAt(4, 2), UniqueColour(29, 1));
    EXPECT_EQ(pixelAt(5, 1), 0x111111u);

    // Through the converting path into another format.
    vex::VexImage grey(4, 1, vex::PixelFormat(vex::kPixelBGRA8));
    record.Draw(vex::IntRect(3, 2, 4, 1), grey, 0, 0, 0);
    EXPECT_EQ(grey.GetPixelARGB(1, 0) & 0xFFFFFF, UniqueColour(4, 2));

    // Entirely outside, or too transparent: nothing.
    std::memset(target.GetFirstRow(), 0x11, static_cast<size_t>(target.GetStride()) * 3);
    // An offset of 20 starts at the 20-wide target's right edge and -30 ends at its left edge.
    // Transparency 256 draws nothing either.
    record.Draw(vex::IntRect(0, 0, 30, 4), target, 20, 0, 0);
    record.Draw(vex::IntRect(0, 0, 30, 4), target, -30, 0, 0);
    record.Draw(vex::IntRect(0, 0, 30, 4), target, 0, 0, vex::DrawTransparency(256));
    EXPECT_EQ(pixelAt(0, 0), 0x111111u);
}

TEST_F(SourceImageTest, ScaledDrawingOfAVeryWideSource)
{
    // 40000 columns: positions past 32767 pixels do not fit 16.16 in 32 bits.
    const std::string path = dir.file("wide.bmp");
    // Each pixel's 24-bit value is its own column number.
    sourcetest::WriteBmp24(path, 40000, 1, [](int x, int) { return static_cast<uint32_t>(x); });
    SourceImage record(wxString::FromUTF8(path), wxString());
    ASSERT_TRUE(record.HasFile());
    vex::VexImage target(400, 2, vex::PixelFormat(vex::kPixelBGR8));
    const auto pixelAt = [&](int x, int y) {
        const uint8_t* p = target.GetRow(y) + 3 * x;
        return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
    };
    record.DrawScaled(vex::FloatRect(0, 0, 40000, 1), target, 0, 0, 400, 2, 0);
    // 40000 columns into 400 is 100 source columns per target column. Target column 328 reads
    // column 32800, the first checked column past 32767. Both target rows come from the single
    // source row.
    for (int i : {0, 1, 200, 327, 328, 399})
        EXPECT_EQ(pixelAt(i, 1), static_cast<uint32_t>(100 * i)) << i;

    // The converting per-pixel path and the interpolating one.
    vex::VexImage argb(400, 1, vex::PixelFormat(vex::kPixelBGRA8));
    record.DrawScaled(vex::FloatRect(0, 0, 40000, 1), argb, 0, 0, 400, 1, vex::kBlendAverage);
    record.DrawScaled(vex::FloatRect(0, 0, 40000, 1), argb, 0, 0, 400, 1, vex::kDrawKernelLinear);
    // The second draw overwrites the first. 39900 fits in 16 bits, so the blue and green bytes
    // hold the whole value.
    EXPECT_EQ(argb.GetPixelARGB(399, 0) & 0xFFFF, 39900u);

    // A target rectangle wholly left of the target, or beyond it: nothing.
    std::memset(target.GetFirstRow(), 0x22, static_cast<size_t>(target.GetStride()) * 2);
    // Drawn wholly left of the target, starting at its right edge, and with no width.
    record.DrawScaled(vex::FloatRect(0, 0, 40000, 1), target, -400, 0, 400, 2, 0);
    record.DrawScaled(vex::FloatRect(0, 0, 40000, 1), target, 400, 0, 400, 2, 0);
    record.DrawScaled(vex::FloatRect(0, 0, 40000, 1), target, 0, 0, 0, 2, 0);
    EXPECT_EQ(pixelAt(0, 0), 0x222222u);

    // Starting left of the target skips the source columns it covers.
    record.DrawScaled(vex::FloatRect(0, 0, 40000, 1), target, -100, 0, 400, 2, 0);
    EXPECT_EQ(pixelAt(0, 0), 10000u);
    EXPECT_EQ(pixelAt(299, 0), 39900u);
    EXPECT_EQ(pixelAt(300, 0), 0x222222u);
}

TEST_F(SourceImageTest, ScaledDrawingNeverReadsPastTheRow)
{
    SourceImage record(wxString::FromUTF8(WriteUnique("edge.bmp", 10, 2)), wxString());
    vex::VexImage target(20, 1, vex::PixelFormat(vex::kPixelBGR8));
    // A source rectangle hanging over the right edge: the rightmost pixels
    // repeat the last column instead of reading what lies beyond it.
    record.DrawScaled(vex::FloatRect(5.5f, 0, 10, 1), target, 0, 0, 20, 1, 0);
    const uint8_t* p = target.GetRow(0);
    EXPECT_EQ(p[0], static_cast<uint8_t>(UniqueColour(5, 0)));
    EXPECT_EQ(p[3 * 19], static_cast<uint8_t>(UniqueColour(9, 0)));
}

TEST_F(SourceImageTest, AlphaSourceBlendsOverRgb)
{
    const std::string path = dir.file("alpha.tga");
    // Pixel 0 is red with zero alpha; pixel 1 is opaque blue.
    sourcetest::WriteTga32(path, 2, 1, [](int x, int) { return x == 0 ? 0x00FF0000u : 0xFF0000FFu; });
    SourceImage record(wxString::FromUTF8(path), wxString());
    ASSERT_TRUE(record.HasFile());
    // A source with alpha is given a display format with alpha even when RGB8 is asked for.
    EXPECT_EQ(record.GetDisplayFormat(vex::PixelFormat(vex::kPixelRGB8)), vex::PixelFormat(vex::kPixelBGRA8));

    vex::VexImage target(2, 1, vex::PixelFormat(vex::kPixelRGB8));
    std::memset(target.GetFirstRow(), 200, 6);
    record.DrawScaled(vex::FloatRect(0, 0, 2, 1), target, 0, 0, 2, 1, vex::kDrawSourceAlpha);
    const uint8_t* p = target.GetRow(0);
    // Transparent red leaves the target; opaque blue replaces it (x 255 / 256).
    EXPECT_EQ(p[0], (200 * 255) >> 8);
    EXPECT_EQ(p[1], (200 * 255) >> 8);
    EXPECT_EQ(p[3], 0);
    EXPECT_EQ(p[5], (255 * 255) >> 8);
}

TEST_F(SourceImageTest, FailedDecodeDrawsNothing)
{
    const std::string path = WriteUnique("truncated.bmp", 8, 8);
    SourceImage record(wxString::FromUTF8(path), wxString());
    ASSERT_TRUE(record.HasFile());
    // The pixels are gone after the header was read.
    std::filesystem::resize_file(path, 70);

    vex::VexImage target(8, 8, vex::PixelFormat(vex::kPixelBGR8));
    std::memset(target.GetFirstRow(), 0x33, static_cast<size_t>(target.GetStride()) * 8);
    sourcetest::LogCapture log;
    record.Draw(vex::IntRect(0, 0, 8, 8), target, 0, 0, 0);
    record.DrawScaled(vex::FloatRect(0, 0, 8, 8), target, 0, 0, 8, 8, 0);
    // Byte 23 of row 7 is the last byte of the last target pixel. It keeps the 0x33 filler, so
    // neither draw wrote partial rows.
    EXPECT_EQ(target.GetRow(7)[23], 0x33);
    EXPECT_TRUE(sourcetest::AnyContains(log.errors, L"Could not open file"));
    EXPECT_FALSE(record.Load(vex::PixelFormat(vex::kPixelBGR8)));
}

}  // namespace
