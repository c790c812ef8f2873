// A source that another program replaces while the user waits or the job
// runs: an editor or a sync tool writes a new file and renames it over the
// old one. The output must never take its pixels from one picture and its
// metadata from the other: either it is wholly the picture that was opened,
// or the job fails and says why, the older output stays, and no ".part"
// file is left.
#include <gtest/gtest.h>

#include <string>

#include "imagecodec/exivmetadata.h"
#include "imagecodec/formatencoder.h"
#include "imagecodec/linebuffer.h"
#include "../../imagecodec/metadata_lookup.h"
#include "jobs_test_support.h"
#include "vex/filesys.h"

using namespace jobtest;

namespace {

constexpr int kWidth = 24;
constexpr int kHeight = 16;

// A TIFF whose Exif describes it: the description, and how viewers turn it.
void WriteTaggedPicture(const std::string& path, int width, int height, const char* description,
                        uint16_t orientation)
{
    dmExiv metadata;
    metadata.Exif()["Exif.Image.ImageDescription"] = description;
    metadata.Exif()["Exif.Image.Orientation"] = orientation;
    ImageInfo info;
    info.Set(width, height, vex::kPixelBGR8, 72, 72);
    info.SetMetadata(&metadata);
    auto encoder = std::make_unique<TifEncoder>();
    vex::VexFilePtr file = vex::NewFileSys()->CreateFile(vex::string(path.c_str()), 0, 0);
    ASSERT_TRUE(file);
    ASSERT_TRUE(encoder->Open(file.release(), info));
    LineBuffer line(width, vex::kPixelBGR8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = sourcetest::UniqueColour(x, y);
            uint8_t* p = line.GetData() + 3 * x;
            p[0] = uint8_t(rgb);
            p[1] = uint8_t(rgb >> 8);
            p[2] = uint8_t(rgb >> 16);
        }
        ASSERT_TRUE(encoder->WriteLine(line));
    }
    ASSERT_TRUE(encoder->Close());
}

// The other program: renames the file it wrote over the source.
struct Replacement {
    std::string written;
    std::string source;
    bool whenPixelsAreOpened = false;  // from inside the decode that opens the pixels
    int done = 0;

    void Now()
    {
        fs::rename(written, source);
        ++done;
    }
};

Replacement& TheReplacement()
{
    static Replacement replacement;
    return replacement;
}

// The TIFF decoder, letting the other program replace its file right after
// it opened it for the pixels: the file behind the name is no longer the one
// being decoded, on whichever thread the decode runs.
class ReplacedTifDecoder : public TifDecoder {
public:
    static constexpr const char* kExtension = "tif";

    bool BeginRead() override
    {
        Replacement& replacement = TheReplacement();
        if (replacement.whenPixelsAreOpened && replacement.done == 0)
            replacement.Now();
        return TifDecoder::BeginRead();
    }
};

class ReplacedSourceTest : public JobTest {
protected:
    static void SetUpTestSuite()
    {
        sourcetest::RegisterDecoderFirst<ReplacedTifDecoder>();
        JobTest::SetUpTestSuite();
    }
};

// The description in a file's Exif ("" without one).
std::string DescriptionOf(const std::string& path)
{
    vex::VexFilePtr file = vex::NewFileSys()->OpenRead(vex::string(path.c_str()));
    ImageInfo info;
    if (!file || !ReadImageInfo(file.get(), info, HeaderLevelExtras, "") || info.GetMetadata() == nullptr ||
        info.GetMetadata()->GetExifData() == nullptr)
        return "";
    return metadata_test::DatumText(*info.GetMetadata()->GetExifData(), "Exif.Image.ImageDescription")
        .value_or("");
}

TEST_F(ReplacedSourceTest, AReplacedSourceNeverGivesItsPixelsAnotherPicturesMetadata)
{
    enum class When {
        AfterThePreviewDecodedIt,   // the wizard waits on its confirmation page
        BeforeTheJobReadAnything,   // before the job was started
        OnceTheJobOpenedItsPixels,  // resize_file, a moment into the job
    };
    struct Case {
        const char* what;
        When when;
        bool threaded;
        bool fails;  // else the output is the first picture, with its metadata
    };
    const Case cases[] = {
        {"after the preview decoded it, on a worker", When::AfterThePreviewDecodedIt, true, true},
        {"before the job read anything, on a worker", When::BeforeTheJobReadAnything, true, true},
        {"once the job opened its pixels, in the caller", When::OnceTheJobOpenedItsPixels, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReleasePixelCaches();
        ResetFakeControl();
        const std::string source = dir.file("pic.tif");
        WriteTaggedPicture(source, kWidth, kHeight, "The first picture", 1);
        const std::string another = dir.file("pic.tif.new");
        WriteTaggedPicture(another, kWidth + 8, kHeight, "Another picture", 6);
        const std::string output = dir.file("out.jpg");
        WriteText(output, "the older file");
        Replacement& replacement = TheReplacement();
        replacement = Replacement{another, source, c.when == When::OnceTheJobOpenedItsPixels, 0};

        FilterDoc doc;
        SetUpDocument(doc, source, output, 2 * kWidth, 2 * kHeight);
        doc.SetExistsPolicy(kExistsOverwrite);
        if (c.when == When::AfterThePreviewDecodedIt) {
            ASSERT_TRUE(doc.GetSourceImage().Load(vex::PixelFormat()));
        }
        if (!replacement.whenPixelsAreOpened)
            replacement.Now();
        TestJob job(c.threaded);
        sourcetest::LogCapture log;
        job.Start(&doc, nullptr);
        job.Wait();
        wxLog::FlushActive();  // what the worker logged

        EXPECT_EQ(replacement.done, 1);
        EXPECT_TRUE(PartFiles(dir.path()).empty());
        if (!c.fails) {
            EXPECT_TRUE(job.GetResult());
            EXPECT_TRUE(log.errors.empty());
            EXPECT_EQ(DescriptionOf(output), "The first picture");
            continue;
        }
        EXPECT_FALSE(job.GetResult());
        EXPECT_EQ(log.errors.size(), 1u);
        for (const wxString& error : log.errors)
            EXPECT_TRUE(error.EndsWith(L"Could not open file '" + Wx(source) +
                                       L"'.\nThe file has changed since it was opened"))
                << error;
        EXPECT_EQ(ReadAll(output), "the older file");
    }
}

}  // namespace
