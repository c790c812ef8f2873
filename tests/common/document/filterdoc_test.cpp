// The resize document: its source, its sizes as read through the document,
// the preview key, the output settings and how it lives with its views.
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/cmdproc.h>
#include <wx/docview.h>

#include "common/method/filter.h"
#include "common/document/filterdoc.h"
#include "common/document/filterdocselection.h"
#include "common/document/filterdocviews.h"
#include "common/method/filtertrellis.h"
#include "common/document/filterviewhint.h"
#include "../source_test_support.h"
#include "support/test_helpers.h"
#include "vex/systemerror.h"

using namespace vex;
using sourcetest::LogCapture;
using sourcetest::SourceTest;

namespace {

namespace fs = std::filesystem;

// FromUTF8 reads the bytes of the std::string as UTF-8, so paths built with std::filesystem
// compare equal to the wxString paths the document returns.
wxString Wx(const std::string& utf8)
{
    return wxString::FromUTF8(utf8.c_str());
}

// A view that remembers the hints it was sent.
class RecordingView : public wxView {
public:
    void OnDraw(wxDC*) override {}
    // Every update appends one entry, a null hint included, so the vector's length is the number
    // of updates that reached this view.
    void OnUpdate(wxView*, wxObject* hint) override { flags.push_back(gxUpdateViewHint::FlagsOf(hint)); }
    std::vector<int> flags;
};

// Each test of this fixture gets its own temporary directory, so file names such as a.bmp can
// repeat across tests without clashing.
class FilterDocTest : public SourceTest {
protected:
    // Writes a 24-bit BMP whose pixels come from UniqueColour and returns its path; writing the
    // same name again replaces the file, which the reopen and retry tests use to change a source
    // under an open document.
    std::string WriteImage(const std::string& name, int width, int height)
    {
        const std::string path = dir.file(name);
        sourcetest::WriteBmp24(path, width, height, sourcetest::UniqueColour);
        return path;
    }

    testing_support::TempDir dir;
};

TEST_F(FilterDocTest, OpensSourceAndResolvesItsSize)
{
    FilterDoc doc;
    const std::string path = WriteImage("a.bmp", 40, 20);
    ASSERT_TRUE(doc.OpenImage(Wx(path), wxString()));

    EXPECT_EQ(doc.GetFilename(), Wx(path));
    EXPECT_EQ(doc.GetOutputFullPath(), Wx(path)) << "the output starts where the source is";
    EXPECT_TRUE(doc.GetSourceImage().HasFile());
    EXPECT_EQ(doc.GetPixelSize(), (OutputPixelSize{40, 20}));
    double dpi = 0, printWidth = 0;
    doc.GetResolution(&dpi, kUnitDpi);
    doc.GetPrintSize(&printWidth, kUnitInch, nullptr, kUnitNone);
    // The document reports 96 dpi for this source, so the 40-pixel width prints as 40/96 of an
    // inch, about 0.417.
    EXPECT_DOUBLE_EQ(dpi, 96);
    EXPECT_DOUBLE_EQ(printWidth, 40.0 / 96);
    // WriteBmp24 writes three bytes a pixel, which the document reports as kPixelBGR8.
    EXPECT_EQ(doc.GetSourceFormat().GetId(), kPixelBGR8);
}

TEST_F(FilterDocTest, PixelSizeRoundsUpAndStaysWithinLimits)
{
    FilterDoc doc;
    ASSERT_TRUE(doc.OpenImage(Wx(WriteImage("a.bmp", 40, 20)), wxString()));
    // 1000.0000004 stays 1000 because an excess under a millionth of a pixel is not rounded up,
    // 1000.1 becomes 1001, 40000 is held at the 30000 limit, and 0.2 and 0 are raised to the
    // one-pixel minimum.
    const std::pair<double, uint32_t> cases[] = {
        {1000.0000004, 1000}, {1000.1, 1001}, {40000, 30000}, {0.2, 1}, {0, 1}, {30000, 30000},
    };
    for (const auto& [typed, pixels] : cases) {
        doc.SetWidth(typed, kUnitPixels);
        EXPECT_EQ(doc.GetPixelSize().width, pixels) << typed;
    }
}

TEST_F(FilterDocTest, OutputSizeFollowsTheOrientedSource)
{
    FilterDoc doc;
    ASSERT_TRUE(doc.OpenImage(Wx(WriteImage("a.bmp", 40, 20)), wxString()));
    // Half of the 40 x 20 source is 20 pixels wide, and with the height following the width the
    // output is 20 x 10.
    doc.SetWidth(50, kUnitPercent);
    doc.SetAspectMode(kAspectHeightFollowsWidth);
    EXPECT_EQ(doc.GetPixelSize(), (OutputPixelSize{20, 10}));
    // After a quarter turn the source reads 20 x 40: half its width is 10 and the height follows
    // at 20, with no call between rotating and reading.
    doc.GetSourceImage().GetTransform().Rotate(90);
    EXPECT_EQ(doc.GetPixelSize(), (OutputPixelSize{10, 20}));
}

TEST(FilterDocSizes, SettersStoreValueAndUnitUnlessNone)
{
    FilterDoc doc;
    doc.SetWidth(1500, kUnitPixels);
    doc.SetWidth(1600, kUnitNone);
    EXPECT_EQ(doc.GetSizeFields().values[kSizePixelWidth], 1600);
    EXPECT_EQ(doc.GetWidthUnit(), kUnitPixels) << "no unit keeps the previous one";
    EXPECT_FALSE(doc.HasHeightUnit()) << "a plain document does not touch the partner";

    // Setting one print side on a plain document gives only that side a unit; the other print
    // field stays without one.
    doc.SetPrintHeight(3, kUnitCm);
    EXPECT_EQ(doc.GetPrintHeightUnit(), kUnitCm);
    EXPECT_FALSE(doc.HasPrintWidthUnit());
    // SetPrintUnit and SetPixelUnit set both fields of their pair at once, unlike the single-side
    // setters.
    doc.SetPrintUnit(kUnitMm);
    EXPECT_EQ(doc.GetPrintWidthUnit(), kUnitMm);
    EXPECT_EQ(doc.GetPrintHeightUnit(), kUnitMm);
    doc.SetPixelUnit(kUnitPercent);
    EXPECT_EQ(doc.GetWidthUnit(), kUnitPercent);
    EXPECT_EQ(doc.GetHeightUnit(), kUnitPercent);

    // ClearSizes returns every value and unit to those of a default-constructed SizeFields.
    doc.ClearSizes();
    EXPECT_EQ(doc.GetSizeFields(), SizeFields());
}

// ResampleJobMain gives the other side of a pair the same unit when one side is set with a unit;
// each table row pairs a setter with the getter of its partner's unit.
TEST(FilterDocSizes, WizardDocumentGivesThePartnerTheSameUnit)
{
    struct Case {
        const char* name;
        std::function<void(FilterDoc&, MeasureUnit)> set;
        std::function<MeasureUnit(const FilterDoc&)> partnerUnit;
    };
    const Case cases[] = {
        {"width", [](FilterDoc& d, MeasureUnit u) { d.SetWidth(1500, u); },
         [](const FilterDoc& d) { return d.GetHeightUnit(); }},
        {"height", [](FilterDoc& d, MeasureUnit u) { d.SetHeight(1500, u); },
         [](const FilterDoc& d) { return d.GetWidthUnit(); }},
        {"print width", [](FilterDoc& d, MeasureUnit u) { d.SetPrintWidth(10, u); },
         [](const FilterDoc& d) { return d.GetPrintHeightUnit(); }},
        {"print height", [](FilterDoc& d, MeasureUnit u) { d.SetPrintHeight(10, u); },
         [](const FilterDoc& d) { return d.GetPrintWidthUnit(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResampleJobMain doc;
        FilterDoc& base = doc;  // through the base, as the pages call it
        // Calling through the base reference shows the partner rule is reached by callers that
        // only hold a FilterDoc.
        c.set(base, kUnitCm);
        EXPECT_EQ(c.partnerUnit(doc), kUnitCm);
        c.set(base, kUnitNone);
        EXPECT_EQ(c.partnerUnit(doc), kUnitCm) << "no unit leaves the partner alone";
    }
}

TEST(FilterDocSizes, TypedSideGoesToTheFieldOfItsUnit)
{
    // The size pages type into one pair of fields and let the unit say
    // which: pixels and percent are pixel sizes, lengths are print sizes.
    struct Case {
        MeasureUnit unit;
        int widthField;
        int heightField;
    };
    const Case cases[] = {
        {kUnitPixels, kSizePixelWidth, kSizePixelHeight},
        {kUnitPercent, kSizePixelWidth, kSizePixelHeight},
        {kUnitMm, kSizePrintWidth, kSizePrintHeight},
        {kUnitInch, kSizePrintWidth, kSizePrintHeight},
        {kUnitPrintPercent, kSizePrintWidth, kSizePrintHeight},
    };
    // Counts the fields that hold a value; a result of one shows the typed number went to a single
    // field and the partner received only a unit.
    const auto setFields = [](const FilterDoc& doc) {
        int count = 0;
        for (int field = 0; field < kSizeFieldCount; ++field)
            count += doc.GetSizeFields().IsSet(field) ? 1 : 0;
        return count;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit);
        ResampleJobMain doc;
        // With kUnitMm, kUnitInch or kUnitPrintPercent the 12 lands in the print width; with
        // pixels or percent in the pixel width.
        doc.SetWidthInUnit(12, c.unit);
        EXPECT_EQ(doc.GetSizeFields().values[c.widthField], 12);
        EXPECT_EQ(doc.GetSizeFields().units[c.widthField], c.unit);
        EXPECT_EQ(doc.GetSizeFields().units[c.heightField], c.unit) << "the partner takes the unit too";
        EXPECT_EQ(setFields(doc), 1);

        // Cleared between the halves, so the height half starts from no value and the count of one
        // covers it alone.
        doc.ClearSizes();
        doc.SetHeightInUnit(7, c.unit);
        EXPECT_EQ(doc.GetSizeFields().values[c.heightField], 7);
        EXPECT_EQ(doc.GetSizeFields().units[c.widthField], c.unit);
        EXPECT_EQ(setFields(doc), 1);
    }
}

TEST(FilterDocSizes, SettersRefuseValuesThatAreNoFiniteNumbers)
{
    // Each setter, on the plain document and on the wizard's, which would
    // also give the partner field the unit: nothing may change.
    const std::function<bool(FilterDoc&, double)> setters[] = {
        [](FilterDoc& d, double v) { return d.SetWidth(v, kUnitCm); },
        [](FilterDoc& d, double v) { return d.SetHeight(v, kUnitCm); },
        [](FilterDoc& d, double v) { return d.SetPrintWidth(v, kUnitCm); },
        [](FilterDoc& d, double v) { return d.SetPrintHeight(v, kUnitCm); },
        [](FilterDoc& d, double v) { return d.SetWidthInUnit(v, kUnitCm); },
        [](FilterDoc& d, double v) { return d.SetHeightInUnit(v, kUnitPercent); },
        [](FilterDoc& d, double v) { return d.SetSizeField(kSizeResolutionX, v, kUnitDpcm); },
        [](FilterDoc& d, double v) { return d.SetSizeField(kSizeResolutionY, v, kUnitDpcm); },
    };
    // Quiet NaN and both infinities: each must be refused with false and leave every field as it
    // was.
    const double refused[] = {std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    FilterDoc plain;
    ResampleJobMain wizard;
    // The wizard document runs too because its setters touch a second field, the partner's unit,
    // which a refused value must not reach either.
    for (FilterDoc* doc : {&plain, static_cast<FilterDoc*>(&wizard)}) {
        for (size_t i = 0; i < std::size(setters); ++i) {
            // Each setter starts from the same three set fields, so a refused call that cleared or
            // altered any of them shows in the comparison with before.
            doc->ClearSizes();
            doc->SetWidth(1500, kUnitPixels);
            doc->SetPrintHeight(5, kUnitInch);
            doc->SetSizeField(kSizeResolutionX, 300, kUnitDpi);
            const SizeFields before = doc->GetSizeFields();
            for (const double value : refused) {
                SCOPED_TRACE(testing::Message() << "setter " << i << ", value " << value);
                EXPECT_FALSE(setters[i](*doc, value));
                EXPECT_EQ(doc->GetSizeFields(), before);
            }
            EXPECT_TRUE(setters[i](*doc, 2)) << "a finite value is stored";
            EXPECT_TRUE(setters[i](*doc, kUnsetSize)) << "and so is unset";
        }
    }
    // Field indices run from 0 to kSizeFieldCount - 1, so kSizeFieldCount itself names no field
    // and SetSizeField returns false.
    EXPECT_FALSE(plain.SetSizeField(kSizeFieldCount, 1, kUnitDpi)) << "no such field";
}

TEST_F(FilterDocTest, KeptProportionsSurviveTheSizeLimit)
{
    // A portrait picture asked for more than the limit allows keeps its
    // shape, and its print size reads back as what will be written.
    ResampleJobMain doc;
    // 255 x 330 is portrait: a width that pushes the following height past 30000 is scaled back
    // with it, height to 30000 and width to 30000 x 255 / 330 = 23181.8, written as 23182.
    ASSERT_TRUE(doc.OpenImage(Wx(WriteImage("portrait.bmp", 255, 330)), wxString()));
    struct Case {
        const char* name;
        std::function<void(FilterDoc&)> ask;
        int mode;
        double dpi;
    };
    // The requests are 30000, 76500 (30000 % of 255) and 36000 (120 x 300) pixels wide, or 45000
    // (150 x 300) tall; each passes the limit on the long side once the other follows.
    const Case cases[] = {
        {"30000 pixels wide", [](FilterDoc& d) { d.SetWidth(30000, kUnitPixels); }, kAspectHeightFollowsWidth,
         96},
        {"30000 percent wide", [](FilterDoc& d) { d.SetWidth(30000, kUnitPercent); },
         kAspectHeightFollowsWidth, 96},
        {"120 inches wide at 300 dpi",
         [](FilterDoc& d) {
             d.SetPrintWidth(120, kUnitInch);
             d.SetSizeField(kSizeResolutionX, 300, kUnitDpi);
         },
         kAspectHeightFollowsWidth, 300},
        {"150 inches tall at 300 dpi",
         [](FilterDoc& d) {
             d.SetPrintHeight(150, kUnitInch);
             d.SetSizeField(kSizeResolutionX, 300, kUnitDpi);
         },
         kAspectWidthFollowsHeight, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.ClearSizes();
        doc.SetAspectMode(c.mode);
        c.ask(doc);
        EXPECT_EQ(doc.GetPixelSize(), (OutputPixelSize{23182, 30000}));
        double printWidth = 0, printHeight = 0, dpi = 0;
        doc.GetPrintSize(&printWidth, kUnitInch, &printHeight, kUnitInch);
        doc.GetResolution(&dpi, kUnitDpi);
        // Pixel and percent requests keep the document's 96 dpi; the typed 300 dpi is used as
        // given.
        EXPECT_DOUBLE_EQ(dpi, c.dpi);
        // The width is rounded up to whole pixels while the print width comes from the unrounded
        // 23181.8, so the two may differ by under one pixel at this resolution.
        EXPECT_NEAR(printWidth, 23182 / c.dpi, 1 / c.dpi);
        EXPECT_DOUBLE_EQ(printHeight, 30000 / c.dpi);
    }

    // Within the limit a typed number reads back exactly as typed.
    doc.ClearSizes();
    doc.SetAspectMode(kAspectHeightFollowsWidth);
    // 33.3 inches at 300 dpi is 9990 pixels, within the limit, so the stored number is handed back
    // rather than one recomputed from pixels.
    doc.SetPrintWidth(33.3, kUnitInch);
    doc.SetSizeField(kSizeResolutionX, 300, kUnitDpi);
    double printWidth = 0;
    doc.GetPrintSize(&printWidth, kUnitInch, nullptr, kUnitNone);
    EXPECT_EQ(printWidth, 33.3);
}

TEST_F(FilterDocTest, ResolutionReadBackIsTheOneUsed)
{
    FilterDoc doc;
    ASSERT_TRUE(doc.OpenImage(Wx(WriteImage("a.bmp", 40, 20)), wxString()));
    // 1e-300 is finite, so the setter accepts it; the document then uses kMinSizeValue as the
    // resolution and reports that, not the stored number.
    doc.SetSizeField(kSizeResolutionX, 1e-300, kUnitDpi);
    double dpi = 0;
    doc.GetResolution(&dpi, kUnitDpi);
    EXPECT_EQ(dpi, kMinSizeValue);

    // A document whose setters were offered no numbers keeps what it had.
    doc.ClearSizes();
    // Both setters refuse infinity and return false, leaving the fields cleared, so resolution and
    // size fall back to the source: 96 dpi and 40 x 20.
    EXPECT_FALSE(doc.SetWidth(std::numeric_limits<double>::infinity(), kUnitPixels));
    EXPECT_FALSE(doc.SetPrintWidth(std::numeric_limits<double>::infinity(), kUnitInch));
    doc.GetResolution(&dpi, kUnitDpi);
    EXPECT_DOUBLE_EQ(dpi, 96);
    EXPECT_EQ(doc.GetPixelSize(), (OutputPixelSize{40, 20}));
}

TEST(FilterDocSizes, SwapSizeAxesSwapsFieldsAndProportionMode)
{
    FilterDoc doc;
    doc.SetWidth(2000, kUnitPixels);
    doc.SetAspectMode(kAspectHeightFollowsWidth);
    // The pixel width moves to the pixel height with its unit, the width is left unset, and the
    // proportion mode turns with the axes so the height now leads.
    doc.SwapSizeAxes();
    EXPECT_EQ(doc.GetSizeFields().values[kSizePixelHeight], 2000);
    EXPECT_EQ(doc.GetHeightUnit(), kUnitPixels);
    EXPECT_FALSE(doc.GetSizeFields().IsSet(kSizePixelWidth));
    EXPECT_EQ(doc.GetAspectMode(), kAspectWidthFollowsHeight);
    // A second swap restores the mode.
    doc.SwapSizeAxes();
    EXPECT_EQ(doc.GetAspectMode(), kAspectHeightFollowsWidth);
}

TEST(FilterDocSizes, SizeSwitchesAndLimits)
{
    // Fields are visited by index from 0, so the array lists the switches in field order; both
    // resolution fields map to the same -res switch.
    const wchar_t* expected[] = {L"-w", L"-h", L"-printw", L"-printh", L"-res", L"-res"};
    for (int field = 0; field < kSizeFieldCount; ++field)
        EXPECT_EQ(FilterDoc::GetSizeSwitch(field), wxString(expected[field]));
    // 30000 is the pixel limit the other tests clamp to.
    EXPECT_EQ(FilterDoc::GetMaxPixelSize(), 30000.0);
}

TEST_F(FilterDocTest, FailedOpenIsNotRetriedUntilTheFileChanges)
{
    const std::string path = dir.file("broken.bmp");
    // A short text file in place of a BMP makes the open fail and log an error.
    sourcetest::WriteFile(path, {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    // The failed file's write time is kept so the valid image written later can be given the same
    // time.
    const auto failedTime = fs::last_write_time(path);

    FilterDoc doc;
    {
        LogCapture log;
        EXPECT_FALSE(doc.OpenImage(Wx(path), wxString()));
        EXPECT_FALSE(log.errors.empty()) << "the failure is reported";
    }
    // A failed open still counts as loaded; only the source record is without a file.
    EXPECT_TRUE(doc.IsLoaded());
    EXPECT_FALSE(doc.GetSourceImage().HasFile());

    // A good image appears under the same name, but the file's time says
    // nothing changed: no new attempt, and no new message.
    sourcetest::WriteBmp24(path, 8, 6, sourcetest::UniqueColour);
    // Restoring the old time makes the new content look unchanged, since the document decides to
    // retry by the file's write time.
    fs::last_write_time(path, failedTime);
    {
        LogCapture log;
        // HasFile is where a retry would happen, so calling it inside a log capture shows none was
        // made.
        EXPECT_FALSE(doc.GetSourceImage().HasFile());
        EXPECT_TRUE(log.errors.empty());
    }

    // The time changes (within the same second it would still count).
    fs::last_write_time(path, failedTime + std::chrono::milliseconds(300));
    // No OpenImage call is needed: asking HasFile after the time moved reads the file, and the
    // pixel size follows it.
    EXPECT_TRUE(doc.GetSourceImage().HasFile());
    EXPECT_EQ(doc.GetPixelSize(), (OutputPixelSize{8, 6}));
}

TEST_F(FilterDocTest, MissingFileIsTriedAgainOnceItExists)
{
    const std::string path = dir.file("later.bmp");
    FilterDoc doc;
    {
        LogCapture log;
        // A missing file fails the open; its error goes into this capture and is not checked.
        EXPECT_FALSE(doc.OpenImage(Wx(path), wxString()));
    }
    {
        LogCapture log;
        EXPECT_FALSE(doc.GetSourceImage().HasFile());
        EXPECT_TRUE(log.errors.empty()) << "still missing: not tried again";
    }
    WriteImage("later.bmp", 5, 4);
    // Once the file exists, HasFile reads it without a new OpenImage.
    EXPECT_TRUE(doc.GetSourceImage().HasFile());
}

TEST_F(FilterDocTest, OpeningAnotherImageReplacesTheRecord)
{
    FilterDoc doc;
    ASSERT_TRUE(doc.OpenImage(Wx(WriteImage("a.bmp", 40, 20)), wxString()));
    // The rotation belongs to the record of a.bmp and must not carry over to b.bmp.
    doc.GetSourceImage().GetTransform().Rotate(90);
    ASSERT_TRUE(doc.OpenImage(Wx(WriteImage("b.bmp", 7, 5)), wxString()));
    EXPECT_EQ(doc.GetPixelSize(), (OutputPixelSize{7, 5}));
    EXPECT_EQ(doc.GetSourceImage().GetTransform().GetQuarterTurns(), 0);

    // The same file again, rewritten meanwhile: read anew, not kept.
    const std::string path = WriteImage("a.bmp", 9, 3);
    // a.bmp, just rewritten as 9 x 3, is opened, rewritten as 11 x 4 and opened again: the second
    // size must win, so a repeated open of one path does not keep the earlier record.
    ASSERT_TRUE(doc.OpenImage(Wx(path), wxString()));
    ASSERT_TRUE(doc.OpenImage(Wx(WriteImage("a.bmp", 11, 4)), wxString()));
    EXPECT_EQ(doc.GetPixelSize(), (OutputPixelSize{11, 4}));
}

TEST_F(FilterDocTest, AnotherFileRenamedOverTheSourceIsAChangeEvenWithTheSameTimeAndSize)
{
    // As a sync tool replaces a file: a copy of the same size and time is
    // written beside it and renamed over it.
    const std::string path = WriteImage("a.bmp", 8, 6);
    FilterDoc doc;
    ASSERT_TRUE(doc.OpenImage(Wx(path), wxString()));
    // Straight after opening, the source counts as unchanged.
    EXPECT_TRUE(doc.IsSourceUnchanged());
    const std::string copy = dir.file("a.bmp.sync");
    // Swapping x and y in the colour function changes the pixels while the 8 x 6 size, and so the
    // file length, stays the same.
    sourcetest::WriteBmp24(copy, 8, 6, [](int x, int y) { return sourcetest::UniqueColour(y, x); });
    // The copy also takes the source's write time, so only the replacement of the file itself is
    // left to tell them apart.
    fs::last_write_time(copy, fs::last_write_time(path));
    fs::rename(copy, path);
    EXPECT_FALSE(doc.IsSourceUnchanged()) << "the choose-image page reads it anew";
}

// ---- A source cut or removed between the two reads of its header that
// opening it makes (one builds the record, the next reads it again)

struct CutPlan {
    // File to cut or remove once a header read completes.
    std::string path;
    // True removes the file; false truncates it to zero bytes.
    bool remove = false;
    // Set by a test before it opens; the decoder clears it on its first cut, so each arming cuts
    // once.
    bool armed = false;
};

CutPlan& TheCutPlan()
{
    // The test does not construct the decoder itself, so the plan reaches the decoder through this
    // one function-local object.
    static CutPlan plan;
    return plan;
}

// The BMP decoder, cutting (or removing) its file once it has read its
// header: exactly between the first read and the second.
class CuttingBmpDecoder : public BmpDecoder {
public:
    static constexpr const char* kExtension = "bmp";

    bool ReadHeader(int level) override
    {
        const bool ok = BmpDecoder::ReadHeader(level);
        CutPlan& plan = TheCutPlan();
        // Only a successful header read at HeaderLevelInfo while armed cuts the file; clearing the
        // flag first lets the later read of the same header fail instead of cutting again.
        if (ok && level == HeaderLevelInfo && plan.armed) {
            plan.armed = false;
            if (plan.remove)
                fs::remove(plan.path);
            else
                fs::resize_file(plan.path, 0);
        }
        return ok;
    }
};

class SecondOpenTest : public FilterDocTest {
protected:
    static void SetUpTestSuite()
    {
        // Registered for the whole suite so each .bmp opened in these tests goes through the
        // cutting decoder, which acts as BmpDecoder while unarmed.
        sourcetest::RegisterDecoderFirst<CuttingBmpDecoder>();
        FilterDocTest::SetUpTestSuite();
    }
};

TEST_F(SecondOpenTest, ASourceThatFailsItsSecondReadIsRefusedWithTheReason)
{
    struct Case {
        const char* what;
        bool remove;
        wxString reason;
    };
    // An emptied file and a missing one each fail the second read with their own reason, the
    // ENOENT system text for the missing file.
    const Case cases[] = {
        {"cut to nothing", false, L"The file is empty"},
        {"removed", true, vex::SystemErrorText(ENOENT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = WriteImage("cut.bmp", 8, 6);
        // A fresh armed plan for each case, pointing at the file just written.
        TheCutPlan() = CutPlan{path, c.remove, true};
        FilterDoc doc;
        LogCapture log;
        EXPECT_FALSE(doc.OpenImage(Wx(path), wxString()));
        EXPECT_FALSE(TheCutPlan().armed) << "the file was cut after its first read";
        // Exactly one error: the failed second read is reported once.
        EXPECT_EQ(log.errors.size(), 1u);
        for (const wxString& error : log.errors)
            EXPECT_TRUE(error.EndsWith(L"Could not open file '" + Wx(path) + L"'.\n" + c.reason)) << error;
    }
}

TEST(FilterDocSource, EmptyDocumentOpensNothingAndComplainsAboutNothing)
{
    FilterDoc doc;
    LogCapture log;
    EXPECT_FALSE(doc.GetSourceImage().HasFile());
    // With nothing opened the size falls to the one-pixel minimum on both sides.
    EXPECT_EQ(doc.GetPixelSize(), (OutputPixelSize{1, 1}));
    EXPECT_TRUE(log.errors.empty());
}

// ---- Preview key

class PreviewKeyTest : public FilterDocTest {
protected:
    void SetUp() override
    {
        FilterDocTest::SetUp();
        // The registry is emptied first, so registering FilterTrellis returns 1 and it is the only
        // method when one is created next.
        UnregisterAllMethods();
        ASSERT_EQ(RegisterMethod(std::make_unique<FilterTrellis>()), 1);
        method = CreateMethod(-1);
        ASSERT_TRUE(method);
        // The tests change setting 0 and switch setting 1, so at least two settings are required.
        ASSERT_GT(method->GetSettingCount(), 1);
        path = WriteImage("key.bmp", 40, 20);
    }
    void TearDown() override
    {
        // The created method is released before the registry it came from is emptied.
        method.reset();
        UnregisterAllMethods();
        FilterDocTest::TearDown();
    }

    std::unique_ptr<Filter> method;
    std::string path;
};

TEST_F(PreviewKeyTest, ChangesWithEveryInput)
{
    const FloatRect source(0, 0, 40, 20);
    const IntRect target(0, 0, 80, 40);
    // Each key comes from a new document opened on the same file with the method copied in, so no
    // change leaks into the next; the lambda may alter the document or either rectangle.
    const auto keyOf = [&](const std::function<void(FilterDoc&, FloatRect&, IntRect&)>& change) {
        FilterDoc doc;
        EXPECT_TRUE(doc.OpenImage(Wx(path), wxString()));
        doc.SetMethod(*method);
        FloatRect s = source;
        IntRect t = target;
        change(doc, s, t);
        return doc.GetPreviewKey(s, t);
    };
    // The key with nothing changed; each row below must differ from it.
    const uint32_t base = keyOf([](FilterDoc&, FloatRect&, IntRect&) {});
    EXPECT_EQ(base, keyOf([](FilterDoc&, FloatRect&, IntRect&) {})) << "the key must be repeatable";

    struct Change {
        const char* name;
        std::function<void(FilterDoc&, FloatRect&, IntRect&)> apply;
    };
    const Change changes[] = {
        {"target size", [](FilterDoc&, FloatRect&, IntRect& t) { t.width = 81; }},
        {"target place", [](FilterDoc&, FloatRect&, IntRect& t) { t.y = 1; }},
        {"source region", [](FilterDoc&, FloatRect& s, IntRect&) { s.x = 0.5f; }},
        {"quarter turn",
         [](FilterDoc& d, FloatRect&, IntRect&) { d.GetSourceImage().GetTransform().Rotate(90); }},
        {"mirror",
         [](FilterDoc& d, FloatRect&, IntRect&) { d.GetSourceImage().GetTransform().SetMirrored(true); }},
        {"crop", [](FilterDoc& d, FloatRect&, IntRect&) { d.ApplyCrop(FloatRect(0, 0, 0.5f, 1)); }},
        {"file time",
         [&](FilterDoc& d, FloatRect&, IntRect&) {
             // The file time moves two seconds and the same path is opened again, so the key must
             // depend on the time of the file read.
             fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(2));
             EXPECT_TRUE(d.OpenImage(Wx(path), wxString()));
         }},
        {"file read again after a change",
         [&](FilterDoc& d, FloatRect&, IntRect&) {
             fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(2));
             // Here the document reads the file itself through Reopen instead of a new OpenImage.
             EXPECT_TRUE(d.Reopen());
         }},
        {"another file of the same time",
         [&](FilterDoc& d, FloatRect&, IntRect&) {
             const std::string other = dir.file("other.bmp");
             // A byte copy under another name with the same write time: only the file, not its
             // content or time, differs, and the key must still change.
             fs::copy_file(path, other, fs::copy_options::overwrite_existing);
             fs::last_write_time(other, fs::last_write_time(path));
             EXPECT_TRUE(d.OpenImage(Wx(other), wxString()));
         }},
        {"setting value", [](FilterDoc& d, FloatRect&,
                             IntRect&) { d.GetMethod()->SetValue(0, d.GetMethod()->GetValue(0) + 1); }},
        {"setting switched off",
         [](FilterDoc& d, FloatRect&, IntRect&) { d.GetMethod()->SetFlag(1, !d.GetMethod()->IsSet(1)); }},
    };
    // Each change alone: a file time moved by one row must not make the
    // rows after it differ for that reason only.
    const auto fileTime = fs::last_write_time(path);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        EXPECT_NE(keyOf(change.apply), base);
        // Restoring the file time after each row keeps the next row from differing for the time
        // alone; the check below confirms the base key is back.
        fs::last_write_time(path, fileTime);
        EXPECT_EQ(keyOf([](FilterDoc&, FloatRect&, IntRect&) {}), base);
    }
}

TEST_F(PreviewKeyTest, IgnoresValuesThatAreNotSet)
{
    FilterDoc doc;
    ASSERT_TRUE(doc.OpenImage(Wx(path), wxString()));
    doc.SetMethod(*method);
    Filter* copy = doc.GetMethod();
    ASSERT_NE(copy, method.get()) << "the document keeps its own copy";
    // With setting 0 switched off its value no longer enters the key, so raising it by 5 must
    // leave the key unchanged.
    copy->SetFlag(0, false);
    const uint32_t before = doc.GetPreviewKey(FloatRect(0, 0, 1, 1), IntRect(0, 0, 1, 1));
    copy->SetValue(0, copy->GetValue(0) + 5);
    EXPECT_EQ(doc.GetPreviewKey(FloatRect(0, 0, 1, 1), IntRect(0, 0, 1, 1)), before);
}

// ---- Output and method

TEST_F(PreviewKeyTest, MethodIsCopiedWithItsValues)
{
    FilterDoc doc;
    method->SetValue(0, 0.75f);
    doc.SetMethod(*method);
    ASSERT_NE(doc.GetMethod(), nullptr);
    EXPECT_EQ(doc.GetMethod()->GetValue(0), 0.75f);
    // Changing the original after SetMethod does not reach the document's copy.
    method->SetValue(0, 0.25f);
    EXPECT_EQ(doc.GetMethod()->GetValue(0), 0.75f);
    doc.SetMethod(*method);  // replaces (and frees) the first copy
    EXPECT_EQ(doc.GetMethod()->GetValue(0), 0.25f);
}

TEST_F(FilterDocTest, OutputFormatPathAndExistence)
{
    FilterDoc doc;
    // A leading dot is dropped: .jpg is stored as jpg.
    doc.SetOutputFormat(L".jpg");
    EXPECT_EQ(doc.GetOutputFormat(), L"jpg");
    doc.SetOutputFormat(L"..png");
    EXPECT_EQ(doc.GetOutputFormat(), L".png") << "only one dot is dropped";

    EXPECT_FALSE(doc.OutputExists()) << "no output path yet";
    const std::string existing = WriteImage("out.bmp", 2, 2);
    doc.SetOutputFormat(L"bmp");
    // With a file format such as bmp and a path to a file that exists, the output counts as a file
    // and as existing.
    doc.SetOutputPath(wxFileName(Wx(existing)));
    EXPECT_TRUE(doc.IsFileOutput());
    EXPECT_TRUE(doc.OutputExists());
    doc.SetOutputPath(wxFileName(Wx(dir.file("none.bmp"))));
    EXPECT_FALSE(doc.OutputExists());
    // plugin as format makes the output no file output, and OutputExists then answers false even
    // for a path that exists.
    doc.SetOutputFormat(L"plugin");
    doc.SetOutputPath(wxFileName(Wx(existing)));
    EXPECT_FALSE(doc.IsFileOutput());
    EXPECT_FALSE(doc.OutputExists());
}

TEST(FilterDocLifecycle, ResetGivesAFreshDocument)
{
    FilterDoc linked;
    FilterDoc doc;
    EXPECT_EQ(doc.GetAspectMode(), kAspectFree);
    EXPECT_EQ(doc.GetExistsPolicy(), kExistsFail);
    EXPECT_EQ(doc.GetCropRect().unit, SelectionRect::kPixels);
    EXPECT_FALSE(doc.GetCropRect().valid);

    // Link, mode, overwrite policy, format, width and filename are each moved away from their
    // defaults so Reset has something to undo in each.
    doc.SetLinkedDocument(&linked);
    doc.SetAspectMode(kAspectHeightFollowsWidth);
    doc.SetExistsPolicy(kExistsOverwrite);
    doc.SetOutputFormat(L"png");
    doc.SetWidth(100, kUnitPixels);
    doc.SetFilename(L"/nowhere/x.bmp", false);
    doc.Reset();
    EXPECT_EQ(doc.GetLinkedDocument(), nullptr);
    EXPECT_EQ(doc.GetAspectMode(), kAspectFree);
    EXPECT_EQ(doc.GetExistsPolicy(), kExistsFail);
    EXPECT_TRUE(doc.GetOutputFormat().empty());
    EXPECT_TRUE(doc.GetFilename().empty());
    EXPECT_EQ(doc.GetSizeFields(), SizeFields());
    EXPECT_EQ(doc.GetMethod(), nullptr);
}

TEST(FilterDocLifecycle, ModifiedDocumentMarksItsLinkedDocument)
{
    FilterDoc linked;
    FilterDoc doc;
    doc.SetLinkedDocument(&linked);
    // Clearing the modified flag is not passed on to the linked document; setting it is, as the
    // next lines show.
    doc.Modify(false);
    EXPECT_FALSE(linked.IsModified());
    doc.Modify(true);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(linked.IsModified());
    EXPECT_TRUE(doc.OnSaveModified()) << "closing never asks to save";

    linked.SetLinkedDocument(&doc);  // linked both ways: must still end
    linked.Modify(false);
    doc.Modify(false);
    // Both documents were cleared just before, so doc being modified now can only come from the
    // link.
    linked.Modify(true);
    EXPECT_TRUE(doc.IsModified());
}

TEST(FilterDocLifecycle, CreatedByClassNameWithItsOwnCommandProcessor)
{
    for (const wchar_t* name : {L"FilterDoc", L"ResampleJobMain"}) {
        SCOPED_TRACE(wxString(name));
        // The object is created by class name alone and owned by the unique_ptr, so each pass of
        // the loop deletes it.
        std::unique_ptr<wxObject> object(wxCreateDynamicObject(name));
        auto* doc = wxDynamicCast(object.get(), FilterDoc);
        ASSERT_NE(doc, nullptr);
        EXPECT_NE(doc->GetFilterCommandProcessor(), nullptr);
        // -1 is wxCommandProcessor's value for no limit, so the undo history is unbounded.
        EXPECT_EQ(doc->GetCommandProcessor()->GetMaxCommands(), -1);
    }
    // The wx class info must record ResampleJobMain as a FilterDoc and FilterDoc as a wxDocument,
    // which the dynamic cast above relies on.
    EXPECT_TRUE(wxClassInfo::FindClass(L"ResampleJobMain")->IsKindOf(wxClassInfo::FindClass(L"FilterDoc")));
    EXPECT_TRUE(wxClassInfo::FindClass(L"FilterDoc")->IsKindOf(CLASSINFO(wxDocument)));
}

TEST(FilterDocLifecycle, DocumentOutlivesItsViewsAndViewsOutliveIt)
{
    auto doc = std::make_unique<FilterDoc>();
    {
        RecordingView view;
        // The stack view is linked to the document; leaving the block destroys the view, and the
        // document must drop it from its list.
        AttachViewToDocument(&view, doc.get());
        EXPECT_EQ(doc->GetFirstView(), &view);
    }
    // The last view left: the document is still there to be used.
    EXPECT_EQ(doc->GetFirstView(), nullptr);
    // The document stays usable after its last view is gone.
    doc->SetWidth(10, kUnitPixels);

    auto view = std::make_unique<RecordingView>();
    AttachViewToDocument(view.get(), doc.get());
    // DeleteAllViews reports success but only detaches: the view is still owned by the unique_ptr.
    EXPECT_TRUE(doc->DeleteAllViews());
    EXPECT_EQ(view->GetDocument(), nullptr) << "views are let go, not deleted";
    AttachViewToDocument(view.get(), doc.get());
    doc.reset();
    EXPECT_EQ(view->GetDocument(), nullptr) << "a view must not point at a deleted document";
}

TEST(FilterDocLifecycle, ViewMovedToAnotherDocumentLeavesTheFirst)
{
    FilterDoc first;
    // The second document is a gxFilterDocSelection, so a view can move between the two kinds of
    // document.
    gxFilterDocSelection second;
    RecordingView view;
    AttachViewToDocument(&view, &first);
    // Attaching to a second document removes the view from the first.
    AttachViewToDocument(&view, &second);
    EXPECT_EQ(first.GetFirstView(), nullptr);
    EXPECT_EQ(second.GetFirstView(), &view);
    // A null-hint update would still add an entry, so an empty list shows the view was not
    // reached.
    first.UpdateAllViews(nullptr, nullptr);
    EXPECT_TRUE(view.flags.empty()) << "the old document no longer reaches the view";
    // Attaching to null detaches the view from its current document.
    AttachViewToDocument(&view, nullptr);
    EXPECT_EQ(second.GetFirstView(), nullptr);
}

TEST(FilterDocSelection, HoldsDocumentsWithoutOwningThem)
{
    FilterDoc a;
    FilterDoc b;
    gxFilterDocSelection selection;
    EXPECT_EQ(selection.GetDocCount(), 0u);
    // GetSingleDoc gives the document when one is selected and null with none or with two.
    EXPECT_EQ(selection.GetSingleDoc(), nullptr);

    auto list = std::make_unique<DynList<FilterDoc>>();
    list->Add(&a);
    // SetDocs takes the list by unique_ptr and so owns the list, but not the documents in it.
    selection.SetDocs(std::move(list));
    EXPECT_EQ(selection.GetSingleDoc(), &a);

    list = std::make_unique<DynList<FilterDoc>>();
    list->Add(&a);
    list->Add(&b);
    selection.SetDocs(std::move(list));  // the old list goes, the documents stay
    EXPECT_EQ(selection.GetDocCount(), 2u);
    EXPECT_EQ(selection.GetSingleDoc(), nullptr);
    // Items keep the order they were added in.
    EXPECT_EQ(selection.GetDocs()->Item(1), &b);
    // a and b are destroyed by the test after the selection: had the list
    // deleted them, ASan would report it.
}

}  // namespace
