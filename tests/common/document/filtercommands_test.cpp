// Crop, flip, rotate, reset and reload as commands of the resize document:
// what they do to the source record and the sizes, undo and redo, the Edit
// menu's labels, the hints the views get, and refusal while the preview
// stops its render.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/docview.h>

#include "common/document/filtercommands.h"
#include "common/document/filterdoc.h"
#include "common/document/filterdocviews.h"
#include "common/document/previewstopguard.h"
#include "../source_test_support.h"
#include "support/test_helpers.h"

using namespace vex;
using sourcetest::SourceTest;

namespace {

// OpenImage takes a wxString, so test paths built as UTF-8 std::string are converted here.
wxString Wx(const std::string& utf8)
{
    return wxString::FromUTF8(utf8.c_str());
}

// One OnUpdate call as a view saw it: the sending view, the hint's flags and the hint's object;
// flags is -1 and object null when the hint is not a gxUpdateViewHint.
struct Received {
    wxView* sender;
    int flags;
    wxObject* object;
};

// A view that draws nothing and stores every update in arrival order, so tests can count the hints
// and check the order of their flags.
class RecordingView : public wxView {
public:
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView* sender, wxObject* hint) override
    {
        // wxDynamicCast gives null for a null hint or a hint of another class; such updates are
        // still recorded, with -1 flags, rather than dropped.
        const auto* update = wxDynamicCast(hint, gxUpdateViewHint);
        received.push_back(
            {sender, update ? update->GetFlags() : -1, update ? update->GetObject() : nullptr});
    }
    std::vector<Received> received;
};

class FilterCommandsTest : public SourceTest {
protected:
    // Writes a BMP of the given size with a distinct colour per pixel into the temp dir and opens
    // it, so every crop, flip and turn can be checked pixel by pixel.
    void Open(int width, int height)
    {
        const std::string path = dir.file("source.bmp");
        sourcetest::WriteBmp24(path, width, height, sourcetest::UniqueColour);
        ASSERT_TRUE(doc.OpenImage(Wx(path), wxString()));
    }

    ImageTransform& Transform() { return doc.GetSourceImage().GetTransform(); }
    wxCommandProcessor& Processor() { return *doc.GetCommandProcessor(); }

    // The oriented picture as 0xRRGGBB values, row by row.
    std::vector<uint32_t> Picture(uint32_t& width, uint32_t& height)
    {
        // The record is loaded as 8-bit BGR and read through its line cache; GetSize gives the
        // oriented size, so width and height already reflect the turns and the crop.
        SourceImage& record = doc.GetSourceImage();
        EXPECT_TRUE(record.Load(PixelFormat(kPixelBGR8)));
        record.ConfigureLineCache();
        width = record.GetSize().width;
        height = record.GetSize().height;
        std::vector<uint32_t> picture;
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* row =
                record.GetPixelAddress(0, static_cast<int32_t>(y), static_cast<int32_t>(width));
            EXPECT_NE(row, nullptr);
            // On a null row the partial picture is returned, which then fails any comparison with
            // a full one.
            if (!row)
                return picture;
            for (uint32_t x = 0; x < width; ++x)
                picture.push_back(row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16);
        }
        return picture;
    }

    // The whole file, mirrored (orientations 4-7) and turned (orientation
    // mod 4 quarter turns), with no history.
    void Orient(int orientation)
    {
        // History is cleared first, so the transform set below is no undoable step and a later
        // Undo reaches only commands made after this call.
        Processor().ClearCommands();
        // Init sets the transform back to the file's own geometry, then the mirror is set and the
        // turns applied: orientation 6 is mirrored with 6 & 3 = 2 quarter turns, 180 degrees.
        Transform().Init(doc.GetSourceImage().GetImageInfo());
        Transform().SetMirrored(orientation >= 4);
        Transform().Rotate(90.0f * static_cast<float>(orientation & 3));
    }

    // Holds the source file the document opens; the reload tests rewrite or delete that same file.
    testing_support::TempDir dir;
    FilterDoc doc;
};

// The pixels of region r of a picture that is width pixels wide.
std::vector<uint32_t> Region(const std::vector<uint32_t>& picture, uint32_t width, const IntRect& r)
{
    std::vector<uint32_t> region;
    // Rows r.y to r.y + r.height - 1, each read left to right; the index presumes the region lies
    // on the picture: r = (1, 1, 3, 2) in a 16-wide picture reads indices 17 to 19 and 33 to 35.
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            region.push_back(picture[static_cast<size_t>(y) * width + static_cast<size_t>(x)]);
    return region;
}

// ---- Sequences of commands

struct SequenceCase {
    // R right, L left, H flip horizontal, V flip vertical, C crop to the
    // left half of the picture as shown, u undo, r redo
    const char* steps;
    // Whether the transform ends mirrored.
    bool mirror;
    // The transform's angle in degrees, compared exactly; the cases use only 0, 90, 180 and 270.
    float angle;
    IntRect crop;  // in the file's pixels
    double width;  // pixel width field (-1 unset)
    double height;
    // The aspect mode, which a quarter turn swaps between height-follows-width and
    // width-follows-height.
    int mode;
};

// gtest prints a case by its step string alone, so a failure names the sequence that caused it.
void PrintTo(const SequenceCase& c, std::ostream* os)
{
    *os << '"' << c.steps << '"';
}

// Each case runs its step string on a fresh 40 by 20 file whose pixel width is typed as 2000 with
// the height following.
class CommandSequenceTest : public FilterCommandsTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(CommandSequenceTest, LeavesOrientationSizesAndModeAsExpected)
{
    const SequenceCase& c = GetParam();
    Open(40, 20);
    doc.SetWidth(2000, kUnitPixels);
    doc.SetAspectMode(kAspectHeightFollowsWidth);
    // Steps run left to right; a letter with no case in the switch is passed over without effect.
    for (const char* step = c.steps; *step; ++step) {
        switch (*step) {
        case 'R':
            ASSERT_TRUE(doc.RotateRight(nullptr));
            break;
        case 'L':
            ASSERT_TRUE(doc.RotateLeft(nullptr));
            break;
        case 'H':
            ASSERT_TRUE(doc.FlipHorizontal(nullptr));
            break;
        case 'V':
            ASSERT_TRUE(doc.FlipVertical(nullptr));
            break;
        case 'C':
            // The left half of the picture as shown, given relative to it, so after a turn or
            // mirror it marks another part of the file.
            ASSERT_TRUE(doc.Crop(SelectionRect::FromRelative(FloatRect(0, 0, 0.5f, 1))));
            break;
        case 'u':
            ASSERT_TRUE(Processor().Undo());
            break;
        case 'r':
            ASSERT_TRUE(Processor().Redo());
            break;
        }
    }
    EXPECT_EQ(Transform().IsMirrored(), c.mirror);
    EXPECT_EQ(Transform().GetAngle(), c.angle);
    EXPECT_EQ(Transform().GetPixelCrop(), c.crop);
    EXPECT_EQ(doc.GetSizeFields().values[kSizePixelWidth], c.width);
    EXPECT_EQ(doc.GetSizeFields().values[kSizePixelHeight], c.height);
    EXPECT_EQ(doc.GetAspectMode(), c.mode);
    // Any nonempty sequence leaves the document modified, even one that ends where it began, such
    // as "VV" or "RRuu".
    EXPECT_TRUE(doc.IsModified() || c.steps[0] == '\0');
}

// A vertical flip is held as a mirror plus a half turn ("V" gives mirror and 180). A quarter turn
// moves the typed 2000 from the width field to the height field and swaps the mode, since the
// shown width is then the file's height. Halving the shown width halves a typed width: 2000, then
// 1000, then 500. In "RC" the shown picture is 20 wide and 40 tall, so its left half is the file's
// bottom half (0, 10, 40, 10) and the typed height, 40 shown rows still, stays 2000.
const SequenceCase kSequences[] = {
    {"", false, 0, IntRect(0, 0, 40, 20), 2000, -1, kAspectHeightFollowsWidth},
    {"V", true, 180, IntRect(0, 0, 40, 20), 2000, -1, kAspectHeightFollowsWidth},
    {"VV", false, 0, IntRect(0, 0, 40, 20), 2000, -1, kAspectHeightFollowsWidth},
    {"Vu", false, 0, IntRect(0, 0, 40, 20), 2000, -1, kAspectHeightFollowsWidth},
    {"H", true, 0, IntRect(0, 0, 40, 20), 2000, -1, kAspectHeightFollowsWidth},
    {"HH", false, 0, IntRect(0, 0, 40, 20), 2000, -1, kAspectHeightFollowsWidth},
    {"R", false, 90, IntRect(0, 0, 40, 20), -1, 2000, kAspectWidthFollowsHeight},
    {"RH", true, 270, IntRect(0, 0, 40, 20), -1, 2000, kAspectWidthFollowsHeight},
    {"RHu", false, 90, IntRect(0, 0, 40, 20), -1, 2000, kAspectWidthFollowsHeight},
    {"RV", true, 90, IntRect(0, 0, 40, 20), -1, 2000, kAspectWidthFollowsHeight},
    {"L", false, 270, IntRect(0, 0, 40, 20), -1, 2000, kAspectWidthFollowsHeight},
    {"LR", false, 0, IntRect(0, 0, 40, 20), 2000, -1, kAspectHeightFollowsWidth},
    {"Lu", false, 0, IntRect(0, 0, 40, 20), 2000, -1, kAspectHeightFollowsWidth},
    {"Lur", false, 270, IntRect(0, 0, 40, 20), -1, 2000, kAspectWidthFollowsHeight},
    {"RRRR", false, 0, IntRect(0, 0, 40, 20), 2000, -1, kAspectHeightFollowsWidth},
    {"RRuu", false, 0, IntRect(0, 0, 40, 20), 2000, -1, kAspectHeightFollowsWidth},
    {"RRuurr", false, 180, IntRect(0, 0, 40, 20), 2000, -1, kAspectHeightFollowsWidth},
    {"HLuu", false, 0, IntRect(0, 0, 40, 20), 2000, -1, kAspectHeightFollowsWidth},
    {"HLuuL", false, 270, IntRect(0, 0, 40, 20), -1, 2000,
     kAspectWidthFollowsHeight},  // the undone flip is dropped
    {"C", false, 0, IntRect(0, 0, 20, 20), 1000, -1, kAspectHeightFollowsWidth},
    {"CC", false, 0, IntRect(0, 0, 10, 20), 500, -1, kAspectHeightFollowsWidth},
    {"CCu", false, 0, IntRect(0, 0, 20, 20), 1000, -1, kAspectHeightFollowsWidth},
    {"CCuu", false, 0, IntRect(0, 0, 40, 20), 2000, -1, kAspectHeightFollowsWidth},
    {"HC", true, 0, IntRect(20, 0, 20, 20), 1000, -1,
     kAspectHeightFollowsWidth},  // the right half of the file
    {"RC", false, 90, IntRect(0, 10, 40, 10), -1, 2000, kAspectWidthFollowsHeight},  // the bottom half
    {"RCu", false, 90, IntRect(0, 0, 40, 20), -1, 2000, kAspectWidthFollowsHeight},
    {"CR", false, 90, IntRect(0, 0, 20, 20), -1, 1000, kAspectWidthFollowsHeight},
};

// Names each instantiation after its steps; the empty sequence is called "None", since a test name
// cannot be empty.
INSTANTIATE_TEST_SUITE_P(Steps, CommandSequenceTest, ::testing::ValuesIn(kSequences), [](const auto& info) {
    const std::string steps = info.param.steps;
    return steps.empty() ? std::string("None") : steps;
});

// The undone flip is dropped as soon as the turn is submitted: one command remains and there is
// nothing to redo.
TEST_F(FilterCommandsTest, NewCommandDropsWhatWasUndone)
{
    Open(40, 20);
    ASSERT_TRUE(doc.FlipHorizontal(nullptr));
    ASSERT_TRUE(Processor().Undo());
    ASSERT_TRUE(doc.RotateLeft(nullptr));
    EXPECT_FALSE(Processor().CanRedo());
    EXPECT_EQ(Processor().GetCommands().GetCount(), 1u);
}

TEST_F(FilterCommandsTest, FlipsShowThePictureMirroredAsSeen)
{
    // Whatever the turns, a horizontal flip swaps the picture's columns and
    // a vertical flip its rows.
    Open(16, 12);
    for (int turns = 0; turns < 4; ++turns) {
        SCOPED_TRACE(turns);
        // The turn is set on the transform directly rather than through a command, so each pass
        // starts from a bare turn with no history to undo.
        Transform().Reset();
        Transform().Init(doc.GetSourceImage().GetImageInfo());
        Transform().Rotate(90.0f * static_cast<float>(turns));
        uint32_t w = 0, h = 0;
        const std::vector<uint32_t> before = Picture(w, h);
        for (const bool horizontal : {true, false}) {
            ASSERT_TRUE(horizontal ? doc.FlipHorizontal(nullptr) : doc.FlipVertical(nullptr));
            uint32_t fw = 0, fh = 0;
            const std::vector<uint32_t> flipped = Picture(fw, fh);
            ASSERT_EQ(fw, w);
            ASSERT_EQ(fh, h);
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) {
                    // Pixel (x, y) of a horizontal flip comes from (w - 1 - x, y) and of a
                    // vertical flip from (x, h - 1 - y); with w = 16, column 0 reads column 15.
                    // After an odd number of turns w is 12 and h is 16.
                    const uint32_t sx = horizontal ? w - 1 - x : x;
                    const uint32_t sy = horizontal ? y : h - 1 - y;
                    ASSERT_EQ(flipped[y * w + x], before[sy * w + sx]) << x << "," << y;
                }
            // Each flip is undone before the next, so both are compared with the same picture, and
            // the undo must bring that picture back exactly.
            ASSERT_TRUE(Processor().Undo());
            uint32_t uw = 0, uh = 0;
            EXPECT_EQ(Picture(uw, uh), before);
        }
    }
}

// ---- Crop

TEST_F(FilterCommandsTest, CropShowsExactlyTheMarkedRegionInEveryOrientation)
{
    Open(16, 12);
    for (int orientation = 0; orientation < 8; ++orientation) {
        SCOPED_TRACE(testing::Message() << "orientation " << orientation);
        // Covers all eight orientations, four turns unmirrored and four mirrored, each starting
        // from an empty history.
        Orient(orientation);
        uint32_t w = 0, h = 0;
        const std::vector<uint32_t> original = Picture(w, h);

        // A region in pixels of the picture as shown, then a region of that
        // given relative to it.
        ASSERT_TRUE(doc.Crop(SelectionRect::FromPixels(FloatRect(2, 1, 8, 4))));
        ASSERT_TRUE(doc.Crop(SelectionRect::FromRelative(FloatRect(0.25f, 0.5f, 0.5f, 0.5f))));
        uint32_t cw = 0, ch = 0;
        const std::vector<uint32_t> cropped = Picture(cw, ch);
        // The crops compose: the second starts at 0.25 × 8 = 2 and 0.5 × 4 = 2 inside the first,
        // which starts at (2, 1), so the result is the original's pixels from (4, 3), 4 wide and 2
        // high.
        ASSERT_EQ(cw, 4u);
        ASSERT_EQ(ch, 2u);
        for (uint32_t y = 0; y < ch; ++y)
            for (uint32_t x = 0; x < cw; ++x)
                ASSERT_EQ(cropped[y * cw + x], original[(3 + y) * w + (4 + x)]) << x << "," << y;
        EXPECT_EQ(Transform().IsMirrored(), orientation >= 4) << "a crop leaves the orientation";
        EXPECT_EQ(Transform().GetQuarterTurns(), orientation & 3);

        // One undo per crop, taking the picture back through the first crop to the original.
        ASSERT_TRUE(Processor().Undo());
        ASSERT_TRUE(Processor().Undo());
        uint32_t uw = 0, uh = 0;
        EXPECT_EQ(Picture(uw, uh), original);
        EXPECT_FALSE(Transform().GetCropSelection().valid) << "undo restores the crop selection as it was";
    }
}

TEST_F(FilterCommandsTest, CropToNothingIsRefused)
{
    Open(16, 12);
    // A default selection and one of zero width both select nothing; the refusal leaves the size
    // and an empty history.
    EXPECT_FALSE(doc.Crop(SelectionRect()));
    EXPECT_FALSE(doc.Crop(SelectionRect::FromRelative(FloatRect(0.5f, 0.5f, 0, 0.2f))));
    EXPECT_EQ(doc.GetSourceImage().GetSize(), (OrientedSize{16, 12}));
    EXPECT_EQ(Processor().GetCommands().GetCount(), 0u);

    // A selection that is no number selects nothing, however the picture
    // is turned.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN or infinite values, in pixel and in relative selections, in a position or in a width.
    const SelectionRect noNumbers[] = {
        SelectionRect::FromPixels(FloatRect(nan, 0, 4, 4)),
        SelectionRect::FromRelative(FloatRect(0, nan, 0.5f, 0.5f)),
        SelectionRect::FromRelative(FloatRect(0, 0, inf, 1)),
        SelectionRect::FromPixels(FloatRect(-inf, 0, 4, 4)),
    };
    for (int orientation = 0; orientation < 8; ++orientation) {
        Orient(orientation);
        for (const SelectionRect& selection : noNumbers) {
            SCOPED_TRACE(testing::Message() << "orientation " << orientation << ", selection " << selection.x
                                            << ", " << selection.y << ", " << selection.width);
            EXPECT_FALSE(doc.Crop(selection));
            // The crop still covers the whole 16 by 12 file, given in file pixels whatever the
            // orientation.
            EXPECT_EQ(Transform().GetPixelCrop(), IntRect(0, 0, 16, 12));
            // Orient cleared the history, so any command found here would have been stored by a
            // refused crop.
            EXPECT_EQ(Processor().GetCommands().GetCount(), 0u);
        }
    }
}

TEST_F(FilterCommandsTest, CropKeepsOnlyWhatLiesOnThePicture)
{
    // A selection reaching past the picture's edges crops to the part on the
    // picture, and a crop inside that crop still shows what was marked.
    Open(16, 12);
    for (int orientation = 0; orientation < 8; ++orientation) {
        Orient(orientation);
        uint32_t w = 0, h = 0;
        const std::vector<uint32_t> original = Picture(w, h);
        // w and h change with the orientation (16 by 12 or 12 by 16), so the kept regions are
        // built from them.
        const int wi = static_cast<int>(w);
        const int hi = static_cast<int>(h);
        struct Case {
            const char* name;
            SelectionRect selection;
            IntRect kept;  // of the picture as shown
        };
        // (-4, 6, 10, 40) spans x -4 to 6 and y 6 to 46, cut to x 0 to 6 and y 6 to the bottom.
        // Relative (0.5, -0.5, 1, 1) spans from the middle to half past the right edge and from
        // half above the top to the middle, cut to the top right quarter. The huge widths run from
        // their start to the right edge.
        const Case cases[] = {
            {"pixels past the left and bottom", SelectionRect::FromPixels(FloatRect(-4, 6, 10, 40)),
             IntRect(0, 6, 6, hi - 6)},
            {"relative past the top and right", SelectionRect::FromRelative(FloatRect(0.5f, -0.5f, 1, 1)),
             IntRect(wi / 2, 0, wi / 2, hi / 2)},
            {"relative width 1e8", SelectionRect::FromRelative(FloatRect(0.5f, 0, 1e8f, 1)),
             IntRect(wi / 2, 0, wi / 2, hi)},
            {"3e9 pixels wide", SelectionRect::FromPixels(FloatRect(2, 1, 3e9f, 3)),
             IntRect(2, 1, wi - 2, 3)},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "orientation " << orientation << ", " << c.name);
            // Each case starts from the uncropped picture, with the previous case's crops gone
            // from transform and history.
            Orient(orientation);
            ASSERT_TRUE(doc.Crop(c.selection));
            uint32_t cw = 0, ch = 0;
            std::vector<uint32_t> cropped = Picture(cw, ch);
            ASSERT_EQ(cw, static_cast<uint32_t>(c.kept.width));
            ASSERT_EQ(ch, static_cast<uint32_t>(c.kept.height));
            EXPECT_EQ(cropped, Region(original, w, c.kept));

            // A second crop in the first crop's own pixels must land at the kept region's corner
            // plus (1, 1) in the original.
            ASSERT_TRUE(doc.Crop(SelectionRect::FromPixels(FloatRect(1, 1, 3, 2))));
            cropped = Picture(cw, ch);
            EXPECT_EQ(cropped, Region(original, w, IntRect(c.kept.x + 1, c.kept.y + 1, 3, 2)));
        }
    }
    // Runs on the state the loop left; x from -10 to -5 lies wholly left of x = 0, so nothing of
    // the selection is on the picture.
    EXPECT_FALSE(doc.Crop(SelectionRect::FromPixels(FloatRect(-10, 0, 5, 5))))
        << "a selection wholly beside the picture crops to nothing";
}

TEST_F(FilterCommandsTest, MarkedRegionsThatAreNoNumbersOrHugeFollowTurnsSafely)
{
    // A marked region that is no number is dropped by the first turn; a
    // huge one is cut to the picture and stays on it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each mark is paired with whether it should still be marked after a turn and a flip: the NaN
    // and negative-infinity marks are dropped, the huge ones kept.
    const std::pair<SelectionRect, bool> marks[] = {
        {SelectionRect::FromPixels(FloatRect(nan, 0, 4, 4)), false},
        {SelectionRect::FromRelative(FloatRect(0, 0, 0.5f, -inf)), false},
        {SelectionRect::FromRelative(FloatRect(0.5f, 0, 1e8f, 1)), true},
        {SelectionRect::FromPixels(FloatRect(2, 1, 3e9f, 3)), true},
    };
    Open(16, 12);
    for (int orientation = 0; orientation < 8; ++orientation) {
        for (const auto& [mark, kept] : marks) {
            SCOPED_TRACE(testing::Message() << "orientation " << orientation << ", mark " << mark.x << ", "
                                            << mark.y << ", " << mark.width << " x " << mark.height);
            Orient(orientation);
            // Only marks a region; no crop is made, and the turn and flip that follow must move
            // the mark with the picture.
            doc.SetCropRect(mark);
            ASSERT_TRUE(doc.RotateLeft(nullptr));
            ASSERT_TRUE(doc.FlipHorizontal(nullptr));
            const SelectionRect& marked = doc.GetCropRect();
            ASSERT_EQ(marked.valid, kept);
            if (!kept)
                continue;
            const OrientedSize size = doc.GetSourceImage().GetSize();
            // Relative marks must stay within 0 to 1, pixel marks within the shown size; the
            // factor 1.000001 leaves room for float rounding.
            const float right = marked.IsRelative() ? 1.0f : static_cast<float>(size.width);
            const float bottom = marked.IsRelative() ? 1.0f : static_cast<float>(size.height);
            EXPECT_GE(marked.x, 0.0f);
            EXPECT_GE(marked.y, 0.0f);
            EXPECT_LE(marked.x + marked.width, right * 1.000001f);
            EXPECT_LE(marked.y + marked.height, bottom * 1.000001f);
        }
    }
}

TEST_F(FilterCommandsTest, NestedCropsOfOddSizesShowTheMarkedPixels)
{
    // Odd sizes do not halve into whole pixels: each crop must still show
    // exactly the pixels marked on the picture it was made from.
    Open(31, 23);
    for (int orientation = 0; orientation < 8; ++orientation) {
        SCOPED_TRACE(testing::Message() << "orientation " << orientation);
        Orient(orientation);
        // Halving 31 and 23 puts the crop's edges at half pixels, so the size of the quarter
        // depends on rounding; the marks below are all given in the pixels of whatever picture
        // that leaves.
        ASSERT_TRUE(doc.Crop(SelectionRect::FromRelative(FloatRect(0.5f, 0.5f, 0.5f, 0.5f))));
        // Each mark is in the picture left by the previous one: 9 by 7, then 5 by 5 inside it,
        // then a column one pixel wide.
        const IntRect marks[] = {IntRect(1, 2, 9, 7), IntRect(3, 1, 5, 5), IntRect(4, 0, 1, 5)};
        for (const IntRect& mark : marks) {
            uint32_t w = 0, h = 0;
            const std::vector<uint32_t> before = Picture(w, h);
            ASSERT_TRUE(doc.Crop(SelectionRect::FromPixels(
                FloatRect(static_cast<float>(mark.x), static_cast<float>(mark.y),
                          static_cast<float>(mark.width), static_cast<float>(mark.height)))));
            uint32_t cw = 0, ch = 0;
            const std::vector<uint32_t> after = Picture(cw, ch);
            ASSERT_EQ(cw, static_cast<uint32_t>(mark.width));
            ASSERT_EQ(ch, static_cast<uint32_t>(mark.height));
            EXPECT_EQ(after, Region(before, w, mark));
        }
    }
}

TEST_F(FilterCommandsTest, CropKeepsTheOutputScale)
{
    // Cropping to the left half must halve the output width, whichever way
    // the size was given, and leave the height.
    struct Case {
        const char* name;
        // Each entry is a field, its value and its unit, set in order on the cleared sizes.
        std::vector<std::tuple<int, double, MeasureUnit>> fields;
        double widthField;       // the pixel-width field after the crop (-1: unset)
        double resolutionField;  // the resolution field, never rescaled
    };
    // The 100 by 50 file is cropped to 50 by 50. A typed pixel width halves (200 to 100, 300 to
    // 150); a percent width stays 200, since a percentage of the halved source already halves the
    // output; a resolution is never rescaled, and a print width leaves the pixel-width field
    // unset.
    const Case cases[] = {
        {"nothing set", {}, -1, -1},
        {"pixel width", {{kSizePixelWidth, 200, kUnitPixels}}, 100, -1},
        {"percent width", {{kSizePixelWidth, 200, kUnitPercent}}, 200, -1},
        {"resolution alone", {{kSizeResolutionX, 192, kUnitDpi}}, -1, 192},
        {"print width and resolution",
         {{kSizePrintWidth, 2, kUnitInch}, {kSizeResolutionX, 300, kUnitDpi}},
         -1,
         300},
        {"print width alone", {{kSizePrintWidth, 50.8, kUnitMm}}, -1, -1},
        {"pixel and print width",
         {{kSizePixelWidth, 300, kUnitPixels}, {kSizePrintWidth, 3, kUnitInch}},
         150,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(100, 50);
        // Clears whatever the previous case typed, so only this case's fields are set.
        doc.ClearSizes();
        for (const auto& [field, value, unit] : c.fields)
            doc.SetSizeField(field, value, unit);
        const OutputPixelSize before = doc.GetPixelSize();
        ASSERT_TRUE(doc.Crop(SelectionRect::FromRelative(FloatRect(0, 0, 0.5f, 1))));
        EXPECT_EQ(doc.GetSourceImage().GetTransform().GetPixelCrop(), IntRect(0, 0, 50, 50));
        const OutputPixelSize after = doc.GetPixelSize();
        // Integer halving of the output width, e.g. 100 to 50 when nothing is set, with the height
        // left alone.
        EXPECT_EQ(after.width, before.width / 2);
        EXPECT_EQ(after.height, before.height);
        EXPECT_EQ(doc.GetSizeFields().values[kSizePixelWidth], c.widthField);
        EXPECT_EQ(doc.GetSizeFields().values[kSizeResolutionX], c.resolutionField);

        ASSERT_TRUE(Processor().Undo());
        // Undo brings back the whole output size the crop started from.
        EXPECT_EQ(doc.GetPixelSize(), before);
    }
}

TEST_F(FilterCommandsTest, UndoOfCropRestoresTheTypedSizesExactly)
{
    Open(300, 30);
    doc.SetWidth(2000, kUnitPixels);
    doc.SetPrintHeight(7, kUnitCm);
    const SizeFields typed = doc.GetSizeFields();
    // Cropping 300 to 100 columns scales the typed width by a third, to about 666.667.
    ASSERT_TRUE(doc.Crop(SelectionRect::FromPixels(FloatRect(0, 0, 100, 10))));
    EXPECT_NEAR(doc.GetSizeFields().values[kSizePixelWidth], 2000.0 / 3, 1e-3);
    // Scaling 666.667 back up by 3 need not give 2000 exactly in floating point, so undo must put
    // back the fields as they were typed.
    ASSERT_TRUE(Processor().Undo());
    EXPECT_EQ(doc.GetSizeFields(), typed) << "2000 must not come back as 2000.0001";
    // A redo and a second undo repeat the round trip, which must again end at the typed fields.
    ASSERT_TRUE(Processor().Redo());
    ASSERT_TRUE(Processor().Undo());
    EXPECT_EQ(doc.GetSizeFields(), typed);
}

TEST_F(FilterCommandsTest, UndoOfCropAfterATurnThereAndBackRestoresTheTypedSizes)
{
    // A turn and its undo leave the unset height with the width's unit; that
    // changes no size, so undoing the crop still restores 2000 exactly.
    Open(300, 30);
    doc.SetWidth(2000, kUnitPixels);
    const SizeFields typed = doc.GetSizeFields();
    // Crop, then turn, then two undos that take back the turn first and the crop second.
    ASSERT_TRUE(doc.Crop(SelectionRect::FromPixels(FloatRect(0, 0, 100, 10))));
    ASSERT_TRUE(doc.RotateRight(nullptr));
    ASSERT_TRUE(Processor().Undo());
    ASSERT_TRUE(Processor().Undo());
    EXPECT_EQ(doc.GetSizeFields().values[kSizePixelWidth], 2000);
    EXPECT_EQ(doc.GetSizeFields(), typed);
    // The output width is 2000 again, not a value off by rounding.
    EXPECT_EQ(doc.GetPixelSize().width, 2000u);
}

TEST_F(FilterCommandsTest, UndoOfCropRescalesSizesChangedSinceTheCrop)
{
    Open(100, 50);
    doc.SetWidth(200, kUnitPixels);
    ASSERT_TRUE(doc.Crop(SelectionRect::FromRelative(FloatRect(0, 0, 0.5f, 1))));
    EXPECT_EQ(doc.GetSizeFields().values[kSizePixelWidth], 100);
    // The width is retyped after the crop, so the fields no longer match what the crop left.
    doc.SetWidth(60, kUnitPixels);
    ASSERT_TRUE(Processor().Undo());
    // Undo scales the field now in place by 2, the inverse of the halving, giving 120 rather than
    // the 200 typed before the crop.
    EXPECT_EQ(doc.GetSizeFields().values[kSizePixelWidth], 120);
}

TEST_F(FilterCommandsTest, CropClearsTheMarkedRegionAndFlipsMoveIt)
{
    Open(16, 12);
    doc.SetCropRect(SelectionRect::FromPixels(FloatRect(1, 2, 3, 4)));
    ASSERT_TRUE(doc.FlipHorizontal(nullptr));
    // On a 16-wide picture a horizontal flip moves x to 16 - (1 + 3) = 12.
    EXPECT_EQ(doc.GetCropRect().Rect(), FloatRect(12, 2, 3, 4));
    ASSERT_TRUE(doc.RotateRight(nullptr));
    // A right turn makes the picture 12 wide and 16 high: x becomes 12 - (2 + 4) = 6, y becomes
    // the old x of 12, and width and height swap.
    EXPECT_EQ(doc.GetCropRect().Rect(), FloatRect(6, 12, 4, 3));
    ASSERT_TRUE(doc.Crop(SelectionRect::FromPixels(FloatRect(0, 0, 6, 6))));
    // The crop consumes the mark, leaving an empty pixel selection.
    EXPECT_EQ(doc.GetCropRect(), SelectionRect::EmptyInPixels());
    ASSERT_TRUE(doc.FlipVertical(nullptr));
    EXPECT_EQ(doc.GetCropRect(), SelectionRect::EmptyInPixels()) << "nothing marked: nothing to move";
}

// ---- Reset and reload

TEST_F(FilterCommandsTest, ResetDropsHistoryOrientationCropAndSizes)
{
    Open(40, 20);
    doc.SetWidth(2000, kUnitPixels);
    ASSERT_TRUE(doc.RotateRight(nullptr));
    ASSERT_TRUE(doc.FlipVertical(nullptr));
    ASSERT_TRUE(doc.Crop(SelectionRect::FromRelative(FloatRect(0, 0, 0.5f, 0.5f))));

    // Taken after a turn, a flip and a crop, with a typed width, so the reset must undo all of
    // them at once.
    ASSERT_TRUE(doc.ResetImage());
    const ImageTransform& t = Transform();
    EXPECT_FALSE(t.IsMirrored());
    EXPECT_EQ(t.GetAngle(), 0.0f);
    EXPECT_EQ(t.GetPixelCrop(), IntRect(0, 0, 40, 20));
    EXPECT_EQ(doc.GetSizeFields(), SizeFields());
    EXPECT_EQ(doc.GetPixelSize(), (OutputPixelSize{40, 20}));

    // The reset is stored as a command but cannot be undone, and the commands before it are gone.
    EXPECT_EQ(Processor().GetCommands().GetCount(), 1u) << "the reset is the only command left";
    EXPECT_FALSE(Processor().CanUndo());
    EXPECT_FALSE(Processor().Undo());
    auto& processor = *doc.GetFilterCommandProcessor();
    // The undo label names the non-undoable reset and ends with the processor's accelerator.
    EXPECT_EQ(processor.GetUndoLabel(), L"Can't Undo Reset Image" + processor.GetUndoAccelerator());
}

TEST_F(FilterCommandsTest, ReloadReadsTheFileAgainAndCannotBeUndone)
{
    Open(16, 12);
    RecordingView view;
    // A view is attached only to record the hints the reload sends.
    AttachViewToDocument(&view, &doc);
    ASSERT_TRUE(doc.RotateRight(nullptr));
    doc.SetWidth(50, kUnitPixels);
    // The file is replaced on disk.
    const std::string path = dir.file("source.bmp");
    // Rewrites the same path at 20 by 10, so a reload can be seen by the new size.
    sourcetest::WriteBmp24(path, 20, 10, sourcetest::UniqueColour);

    // Clears the hints sent so far, so only the reload's updates are counted.
    view.received.clear();
    ASSERT_TRUE(
        Processor().Submit(new gxFilterCommand(wxString(), kCommandReloadImage, &doc, nullptr, false)));
    EXPECT_EQ(doc.GetSourceImage().GetSize(), (OrientedSize{20, 10}));
    EXPECT_EQ(Transform().GetAngle(), 0.0f);
    EXPECT_EQ(doc.GetSizeFields(), SizeFields());
    // The reload sends two updates; the second carries its flags and the document as its object.
    ASSERT_EQ(view.received.size(), 2u);
    EXPECT_EQ(view.received[1].flags,
              kHintCommandApplied | kHintSourceReloaded | kHintSourceChanged | kHintOutputSizeChanged);
    EXPECT_EQ(view.received[1].object, &doc);
    // The reload cannot be undone; the turn made before it is no longer reachable.
    EXPECT_FALSE(Processor().Undo());
}

TEST_F(FilterCommandsTest, ReloadOfAChangedFileGivesANewPreviewKey)
{
    // Same size, same orientation, other pixels: only the file's time tells
    // the cached preview from the new one. Both times are fixed, so the test
    // compares the same two keys on every run.
    const std::string path = dir.file("source.bmp");
    using namespace std::chrono;
    const sys_seconds noonOfMarchFirst = sys_days{year{2024} / March / 1} + hours(12);
    const auto firstTime = file_clock::from_sys(noonOfMarchFirst);
    sourcetest::WriteBmp24(path, 16, 12, sourcetest::UniqueColour);
    std::filesystem::last_write_time(path, firstTime);
    ASSERT_TRUE(doc.OpenImage(Wx(path), wxString()));
    const FloatRect source(0, 0, 16, 12);
    const IntRect target(0, 0, 32, 24);
    const uint32_t before = doc.GetPreviewKey(source, target);
    // Same size, other colours: UniqueColour is called with x and y swapped.
    sourcetest::WriteBmp24(path, 16, 12, [](int x, int y) { return sourcetest::UniqueColour(y, x); });
    // The rewritten file gets a time two seconds after the first one.
    std::filesystem::last_write_time(path, firstTime + std::chrono::seconds(2));
    ASSERT_TRUE(
        Processor().Submit(new gxFilterCommand(wxString(), kCommandReloadImage, &doc, nullptr, false)));
    EXPECT_NE(doc.GetPreviewKey(source, target), before);
}

TEST_F(FilterCommandsTest, ReloadOfAVanishedFileKeepsThePictureAndFails)
{
    Open(16, 12);
    ASSERT_TRUE(doc.RotateRight(nullptr));
    doc.SetWidth(50, kUnitPixels);
    // Deletes the file the document opened, so the reload cannot read it.
    std::filesystem::remove(dir.file("source.bmp"));

    EXPECT_FALSE(
        Processor().Submit(new gxFilterCommand(wxString(), kCommandReloadImage, &doc, nullptr, false)));
    // Though the submit fails, the size is back to the unturned 16 by 12, the crop covers the
    // whole file and the typed width of 50 is gone.
    EXPECT_EQ(doc.GetSourceImage().GetSize(), (OrientedSize{16, 12})) << "the picture last read, whole";
    EXPECT_EQ(Transform().GetPixelCrop(), IntRect(0, 0, 16, 12));
    EXPECT_EQ(doc.GetPixelSize(), (OutputPixelSize{16, 12}));
    // The failed reload is not stored, so the earlier turn is still the one command.
    EXPECT_EQ(Processor().GetCommands().GetCount(), 1u) << "only the turn is stored";
}

// ---- Stopping guard

TEST_F(FilterCommandsTest, CommandsAreRefusedWhileThePreviewStops)
{
    Open(40, 20);
    ASSERT_TRUE(doc.RotateRight(nullptr));
    RecordingView view;
    AttachViewToDocument(&view, &doc);
    {
        // While this scope lives, every command and the undo below are refused.
        preview_guard::StoppingScope stopping;
        EXPECT_FALSE(doc.RotateRight(&view));
        EXPECT_FALSE(doc.FlipHorizontal(&view));
        EXPECT_FALSE(doc.FlipVertical(&view));
        EXPECT_FALSE(doc.Crop(SelectionRect::FromRelative(FloatRect(0, 0, 0.5f, 0.5f))));
        EXPECT_FALSE(doc.ResetImage());
        EXPECT_FALSE(Processor().Undo());
    }
    // After the scope the state is as the first turn left it: 90 degrees, shown 20 by 40.
    EXPECT_EQ(Transform().GetAngle(), 90.0f);
    EXPECT_FALSE(Transform().IsMirrored());
    EXPECT_EQ(doc.GetSourceImage().GetSize(), (OrientedSize{20, 40}));
    EXPECT_EQ(Processor().GetCommands().GetCount(), 1u) << "a refused reset keeps the history";
    EXPECT_TRUE(Processor().CanUndo());
    // The view is attached after the first turn, so an empty list shows the refused commands sent
    // no hint at all, not even a stop.
    EXPECT_TRUE(view.received.empty()) << "nothing was done, so nothing is told";
}

// ---- Hints to the views

TEST_F(FilterCommandsTest, ViewsAreStoppedFirstThenToldWhatChanged)
{
    Open(40, 20);
    FilterDoc linked;
    // The linked document's views also hear the changes made to this one.
    doc.SetLinkedDocument(&linked);
    RecordingView own, other, linkedView;
    AttachViewToDocument(&own, &doc);
    AttachViewToDocument(&other, &doc);
    AttachViewToDocument(&linkedView, &linked);

    // A turn changes the sizes: every view hears it.
    ASSERT_TRUE(doc.RotateRight(&own));
    for (RecordingView* view : {&own, &other, &linkedView}) {
        // Each view gets two updates: the stop of its render first, then what the command changed.
        ASSERT_EQ(view->received.size(), 2u);
        EXPECT_EQ(view->received[0].flags, kHintStopRender);
        EXPECT_EQ(view->received[1].flags, kHintCommandApplied | kHintSourceChanged | kHintOutputSizeChanged);
        // A sender of null means the update is meant for every view, not only the one that asked.
        EXPECT_EQ(view->received[1].sender, nullptr);
        view->received.clear();
    }
    // A turn of this document marks the linked one modified too.
    EXPECT_TRUE(linked.IsModified());

    // A flip from a view changes only the picture: that view alone is told.
    ASSERT_TRUE(doc.FlipHorizontal(&own));
    ASSERT_EQ(own.received.size(), 2u);
    EXPECT_EQ(own.received[0].flags, kHintStopRender);
    EXPECT_EQ(own.received[1].flags, kHintCommandApplied | kHintSourceChanged);
    EXPECT_EQ(own.received[1].sender, &own);
    // The other view gets only the stop, since the flip changed no size and was asked for by own.
    ASSERT_EQ(other.received.size(), 1u);
    EXPECT_EQ(other.received[0].flags, kHintStopRender) << "every render stops before the record changes";

    // Without a view, a flip goes to all views with both flags.
    for (RecordingView* view : {&own, &other, &linkedView})
        view->received.clear();
    ASSERT_TRUE(doc.FlipVertical(nullptr));
    // With no view given, even a flip goes to every view, linked ones included, with the size flag
    // set.
    EXPECT_EQ(linkedView.received.back().flags,
              kHintCommandApplied | kHintSourceChanged | kHintOutputSizeChanged);
    EXPECT_EQ(other.received.back().flags, kHintCommandApplied | kHintSourceChanged | kHintOutputSizeChanged);
    // Detaches the three stack views from their documents before the test ends.
    AttachViewToDocument(&own, nullptr);
    AttachViewToDocument(&other, nullptr);
    AttachViewToDocument(&linkedView, nullptr);
}

// ---- Edit menu labels

class NamedCommand : public wxCommand {
public:
    // Do and Undo succeed without effect; only the name and the undo flag feed the labels.
    NamedCommand(const wxString& name, bool canUndo) : wxCommand(canUndo, name) {}
    bool Do() override { return true; }
    bool Undo() override { return true; }
};

TEST(CommandLabels, NameTheCommandToUndoAndToRedo)
{
    dmCommandProcessor processor;
    // Each label ends with the processor's accelerator, so the expected strings append it.
    const wxString undoKey = processor.GetUndoAccelerator();
    const wxString redoKey = processor.GetRedoAccelerator();
    EXPECT_EQ(processor.GetUndoLabel(), L"Undo" + undoKey);
    EXPECT_EQ(processor.GetRedoLabel(), L"Redo" + redoKey);

    ASSERT_TRUE(processor.Submit(new NamedCommand(L"Rotate Left", true)));
    ASSERT_TRUE(processor.Submit(new NamedCommand(wxString(), true)));
    // A command with an empty name is labelled "Unnamed command".
    EXPECT_EQ(processor.GetUndoLabel(), L"Undo Unnamed command" + undoKey);
    // Nothing has been undone, so the redo label names no command.
    EXPECT_EQ(processor.GetRedoLabel(), L"Redo" + redoKey);

    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(processor.GetUndoLabel(), L"Undo Rotate Left" + undoKey);
    EXPECT_EQ(processor.GetRedoLabel(), L"Redo Unnamed command" + redoKey);
    ASSERT_TRUE(processor.Undo());
    // Both commands undone: nothing left to undo, and the redo label names the first command.
    EXPECT_EQ(processor.GetUndoLabel(), L"Undo" + undoKey);
    EXPECT_EQ(processor.GetRedoLabel(), L"Redo Rotate Left" + redoKey)
        << "nothing done: the first command is next";

    ASSERT_TRUE(processor.Submit(new NamedCommand(L"Reset Image", false)));
    // A non-undoable command is named in the undo label with "Can't Undo" in front.
    EXPECT_EQ(processor.GetUndoLabel(), L"Can't Undo Reset Image" + undoKey);
}

TEST(CommandLabels, ProcessorKeepsEveryCommand)
{
    dmCommandProcessor processor;
    // 300 submits must all be kept, so no history limit at or below 300 trims them.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(processor.Submit(new NamedCommand(L"Flip Horizontal", true)));
    EXPECT_EQ(processor.GetCommands().GetCount(), 300u);
}

}  // namespace
