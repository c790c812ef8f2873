// What a file job takes from its document for the file it writes: the
// resolution the document reads back, never one a file cannot hold, and the
// name beside an output that already exists.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "jobs_test_support.h"

using namespace jobtest;

namespace {

struct RecordedResolution {
    double x = 0.0;
    double y = 0.0;
};

// The resolution of the last image a RecordingEncoder began.
RecordedResolution& Recorded()
{
    static RecordedResolution recorded;
    return recorded;
}

// Remembers the resolution it was given.
class RecordingEncoder : public PlainRowEncoder {
public:
    bool WriteHeader() override
    {
        Recorded() = {GetInfo()->GetXResolution(), GetInfo()->GetYResolution()};
        return PlainRowEncoder::WriteHeader();
    }
};

std::unique_ptr<FormatCodec> CreateRecordingCodec()
{
    return std::make_unique<EncoderOnlyCodec<RecordingEncoder>>("dpirecord");
}

class OutputSettingsTest : public JobTest {
protected:
    static void SetUpTestSuite()
    {
        JobTest::SetUpTestSuite();
        RegisterCodec(&CreateRecordingCodec);
    }
};

TEST_F(OutputSettingsTest, FileGetsTheResolutionTheDocumentReadsBack)
{
    const std::string source = WriteSource("source.bmp", 12, 8);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(FilterDoc&)> change;
        double dpi;
    };
    const Case cases[] = {
        {"nothing typed", [](FilterDoc&) {}, 96},
        {"no numbers offered",
         [=](FilterDoc& d) {
             EXPECT_FALSE(d.SetWidth(inf, vex::kUnitPixels));
             EXPECT_FALSE(d.SetPrintWidth(inf, vex::kUnitInch));
             EXPECT_FALSE(d.SetHeight(nan, vex::kUnitPixels));
             EXPECT_FALSE(d.SetSizeField(kSizeResolutionX, nan, vex::kUnitDpi));
         },
         96},
        {"typed 300 dpi", [](FilterDoc& d) { d.SetSizeField(kSizeResolutionX, 300, vex::kUnitDpi); }, 300},
        {"stored 1e-300 dpi", [](FilterDoc& d) { d.SetSizeField(kSizeResolutionX, 1e-300, vex::kUnitDpi); },
         kMinSizeValue},
        {"a percent that overflows, with a print width",
         [](FilterDoc& d) {
             d.SetWidth(1e308, vex::kUnitPercent);
             d.SetPrintWidth(1, vex::kUnitInch);
         },
         96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterDoc doc;
        SetUpDocument(doc, source, dir.file("out.dpirecord"), 12, 8);
        doc.SetExistsPolicy(kExistsOverwrite);
        c.change(doc);
        double readBack = 0;
        doc.GetResolution(&readBack, vex::kUnitDpi);
        EXPECT_DOUBLE_EQ(readBack, c.dpi);

        Recorded() = {};
        TestJob job(false);
        job.Start(&doc, nullptr);
        ASSERT_TRUE(job.GetResult());
        EXPECT_EQ(Recorded().x, readBack);
        EXPECT_EQ(Recorded().y, readBack);
    }
}

TEST_F(OutputSettingsTest, ExistingOutputWithoutExtensionGetsANumberAndStillNoExtension)
{
    // "photo" is taken, so the job writes "photo1", not "photo1.": the new
    // name is of the same kind as the one asked for.
    const std::string source = WriteSource("source.bmp", 12, 8);
    WriteText(dir.file("photo"), "first");
    FilterDoc doc;
    SetUpDocument(doc, source, dir.file("photo"), 12, 8);
    doc.SetOutputFormat(L"bmp");  // the name gives none
    doc.SetExistsPolicy(kExistsAppendNumber);
    TestJob job(false);
    job.Start(&doc, nullptr);
    EXPECT_TRUE(job.GetResult());
    EXPECT_EQ(doc.GetOutputPath().GetFullName(), L"photo1");
    EXPECT_TRUE(fs::exists(dir.file("photo1")));
    EXPECT_EQ(ReadAll(dir.file("photo")), "first");
}

}  // namespace
