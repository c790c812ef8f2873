// A source that another program replaces while the user waits or the job
// runs: an editor or a sync tool writes a new file and renames it over the
// old one, or writes the new picture into the file itself. The output must
// never take its pixels from one picture and its metadata from the other:
// either it is wholly one picture with its own metadata, or the job fails
// and says why, the older output stays, and no ".part" file is left.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "imagecodec/exivmetadata.h"
#include "imagecodec/formatencoder.h"
#include "imagecodec/linebuffer.h"
#include "../../imagecodec/metadata_lookup.h"
#include "jobs_test_support.h"
#include "vex/filesys.h"
#include "vex/veximage.h"

using namespace jobtest;

namespace {

constexpr int kWidth = 24;
constexpr int kHeight = 16;

// The pixels of the two pictures: every colour of the first is far from
// the other's at the same place.
uint32_t FirstPictureColour(int x, int y)
{
    return sourcetest::UniqueColour(x, y);
}

uint32_t OtherPictureColour(int x, int y)
{
    return 0xFFFFFF ^ sourcetest::UniqueColour(x, y);
}

// A TIFF whose Exif describes it: the description, and how viewers turn it.
void WriteTaggedPicture(const std::string& path, int width, int height, const char* description,
                        uint16_t orientation, uint32_t (*colour)(int, int) = FirstPictureColour)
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
            const uint32_t rgb = colour(x, y);
            uint8_t* p = line.GetData() + 3 * x;
            p[0] = uint8_t(rgb);
            p[1] = uint8_t(rgb >> 8);
            p[2] = uint8_t(rgb >> 16);
        }
        ASSERT_TRUE(encoder->WriteLine(line));
    }
    ASSERT_TRUE(encoder->Close());
}

// Gives the file the modification time it had but for its nanoseconds: a
// rewrite within the same second, on a file system that keeps them.
void ChangeOnlyTheNanoseconds(const std::string& path, const struct timespec& had)
{
    struct timespec times[2] = {{0, UTIME_OMIT}, had};
    times[1].tv_nsec = had.tv_nsec >= 500000000 ? had.tv_nsec - 250000000 : had.tv_nsec + 250000000;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The other program: renames the file it wrote over the source, or writes
// its bytes into the source itself.
struct Replacement {
    enum Moment {
        kWhenTheTestSays,
        kWhenTheMetadataIsRead,       // at the start of the read that gets the metadata
        kWhenTheMetadataHasBeenRead,  // at the end of that read
        kWhenThePixelsAreOpened,      // from inside the decode that opens the pixels
    };
    std::string written;
    std::string source;
    Moment moment = kWhenTheTestSays;
    // Into the source's own file, which keeps its size and its time but
    // for the nanoseconds.
    bool inPlace = false;
    int done = 0;

    void Now()
    {
        if (inPlace) {
            struct stat status {};
            ASSERT_EQ(::stat(source.c_str(), &status), 0);
            WriteText(source, ReadAll(written));
            fs::remove(written);
            ChangeOnlyTheNanoseconds(source, status.st_mtim);
        } else {
            fs::rename(written, source);
        }
        ++done;
    }
    void At(Moment now)
    {
        if (moment == now && done == 0)
            Now();
    }
};

Replacement& TheReplacement()
{
    static Replacement replacement;
    return replacement;
}

// The TIFF decoder, letting the other program replace its file as it
// reads the metadata from it, or right after it opened it for the pixels:
// the file being read, or the one its name leads to, is then no longer the
// version that was opened, on whichever thread that runs.
class ReplacedTifDecoder : public TifDecoder {
public:
    static constexpr const char* kExtension = "tif";

    bool ReadHeader(int level) override
    {
        if (level == HeaderLevelExtras)
            TheReplacement().At(Replacement::kWhenTheMetadataIsRead);
        const bool ok = TifDecoder::ReadHeader(level);
        if (level == HeaderLevelExtras)
            TheReplacement().At(Replacement::kWhenTheMetadataHasBeenRead);
        return ok;
    }
    bool BeginRead() override
    {
        TheReplacement().At(Replacement::kWhenThePixelsAreOpened);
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

// Which of the two pictures a JPEG output (the source scaled twice by the
// stand-in method) shows: the one its pixels are nearer to.
const char* PictureIn(const std::string& output)
{
    vex::VexFilePtr file = vex::NewFileSys()->OpenRead(vex::string(output.c_str()));
    std::unique_ptr<vex::VexImage> image = file ? LoadVexImage(file.get(), wxString()) : nullptr;
    if (!image || image->GetFormat().GetBitsPerPixel() != 24)
        return "no picture";
    long toFirst = 0;
    long toOther = 0;
    for (int y = 0; y < image->GetHeight(); ++y) {
        const uint8_t* row = image->GetRow(y);
        for (int x = 0; x < image->GetWidth(); ++x) {
            const uint32_t first = FirstPictureColour(x / 2, y / 2);
            const uint32_t other = OtherPictureColour(x / 2, y / 2);
            for (int channel = 0; channel < 3; ++channel) {
                const int value = row[3 * x + channel];
                toFirst += std::abs(value - int((first >> (8 * channel)) & 0xFF));
                toOther += std::abs(value - int((other >> (8 * channel)) & 0xFF));
            }
        }
    }
    return toFirst < toOther ? "The first picture" : "The other picture";
}

TEST_F(ReplacedSourceTest, AReplacedSourceNeverGivesItsPixelsAnotherPicturesMetadata)
{
    enum class When {
        AfterThePreviewDecodedIt,   // the wizard waits on its confirmation page
        AfterThePreviewDecodedItAndTheFileWasReadAgain,  // the choose-image page read it anew
        BeforeTheJobReadAnything,   // before the job was started
        WhileTheJobReadTheMetadataAfterThePreviewDecodedIt,
        OnceTheJobReadTheMetadata,  // resize_file, before it opened the pixels
        OnceTheJobOpenedItsPixels,  // resize_file, a moment into the job
    };
    enum class By {
        AnotherSize,             // another picture of another size renamed over it
        TheSameSize,             // another picture of the same byte count renamed over it
        OnlyTheNanosecondsTell,  // the same file rewritten within its second, same size
    };
    struct Case {
        const char* what;
        When when;
        By by;
        bool threaded;
        // The picture the output must wholly be, with its own metadata;
        // nullptr: the job fails.
        const char* picture;
    };
    constexpr const char* kFails = nullptr;
    constexpr const char* kFirst = "The first picture";
    constexpr const char* kOther = "The other picture";
    const Case cases[] = {
        {"after the preview decoded it, on a worker", When::AfterThePreviewDecodedIt, By::AnotherSize, true,
         kFails},
        {"before the job read anything, on a worker", When::BeforeTheJobReadAnything, By::AnotherSize, true,
         kFails},
        {"once the job opened its pixels, in the caller", When::OnceTheJobOpenedItsPixels, By::AnotherSize, false,
         kFirst},
        // Each place that tells the versions apart, with nothing but the
        // file's identity and its time to go by.
        {"the same size, after the preview decoded it (the metadata's read)", When::AfterThePreviewDecodedIt,
         By::TheSameSize, true, kFails},
        {"the same size, once the job read the metadata (the pixels' decode)", When::OnceTheJobReadTheMetadata,
         By::TheSameSize, false, kFails},
        {"the same size, read again after the preview decoded it (the decoded image's lookup)",
         When::AfterThePreviewDecodedItAndTheFileWasReadAgain, By::TheSameSize, true, kOther},
        {"only the nanoseconds, after the preview decoded it", When::AfterThePreviewDecodedIt,
         By::OnlyTheNanosecondsTell, true, kFails},
        {"only the nanoseconds, before the job read anything", When::BeforeTheJobReadAnything,
         By::OnlyTheNanosecondsTell, false, kFails},
        {"only the nanoseconds, read again after the preview decoded it",
         When::AfterThePreviewDecodedItAndTheFileWasReadAgain, By::OnlyTheNanosecondsTell, true, kOther},
        // The metadata read checks the file again once it has read it.
        {"only the nanoseconds, while the job read the metadata after the preview decoded it",
         When::WhileTheJobReadTheMetadataAfterThePreviewDecodedIt, By::OnlyTheNanosecondsTell, false, kFails},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReleasePixelCaches();
        ResetFakeControl();
        const std::string source = dir.file("pic.tif");
        WriteTaggedPicture(source, kWidth, kHeight, kFirst, 1);
        const std::string another = dir.file("pic.tif.new");
        if (c.by == By::AnotherSize) {
            WriteTaggedPicture(another, kWidth + 8, kHeight, "Another picture", 6);
        } else {
            WriteTaggedPicture(another, kWidth, kHeight, kOther, 6, OtherPictureColour);
            ASSERT_EQ(fs::file_size(another), fs::file_size(source));
        }
        const std::string output = dir.file("out.jpg");
        WriteText(output, "the older file");
        Replacement& replacement = TheReplacement();
        replacement = Replacement{another, source, Replacement::kWhenTheTestSays,
                                  c.by == By::OnlyTheNanosecondsTell, 0};
        if (c.when == When::WhileTheJobReadTheMetadataAfterThePreviewDecodedIt)
            replacement.moment = Replacement::kWhenTheMetadataIsRead;
        if (c.when == When::OnceTheJobReadTheMetadata)
            replacement.moment = Replacement::kWhenTheMetadataHasBeenRead;
        if (c.when == When::OnceTheJobOpenedItsPixels)
            replacement.moment = Replacement::kWhenThePixelsAreOpened;

        FilterDoc doc;
        SetUpDocument(doc, source, output, 2 * kWidth, 2 * kHeight);
        doc.SetExistsPolicy(kExistsOverwrite);
        const FileStamp opened = doc.GetSourceImage().GetFileStamp();
        if (c.when == When::AfterThePreviewDecodedIt ||
            c.when == When::AfterThePreviewDecodedItAndTheFileWasReadAgain ||
            c.when == When::WhileTheJobReadTheMetadataAfterThePreviewDecodedIt) {
            ASSERT_TRUE(doc.GetSourceImage().Load(vex::PixelFormat()));
        }
        if (replacement.moment == Replacement::kWhenTheTestSays)
            replacement.Now();
        if (c.when == When::AfterThePreviewDecodedItAndTheFileWasReadAgain) {
            ASSERT_TRUE(doc.Reopen());
        }
        TestJob job(c.threaded);
        sourcetest::LogCapture log;
        job.Start(&doc, nullptr);
        job.Wait();
        wxLog::FlushActive();  // what the worker logged

        ASSERT_EQ(replacement.done, 1);
        if (c.by == By::OnlyTheNanosecondsTell) {
            const FileStamp now = ReadFileStamp(Wx(source));
            ASSERT_EQ(now.inode, opened.inode);
            ASSERT_EQ(now.size, opened.size);
            ASSERT_EQ(now.modifiedSeconds, opened.modifiedSeconds);
            ASSERT_NE(now.modifiedNanoseconds, opened.modifiedNanoseconds) << "the file system keeps them";
        }
        EXPECT_TRUE(PartFiles(dir.path()).empty());
        if (c.picture != kFails) {
            EXPECT_TRUE(job.GetResult());
            EXPECT_TRUE(log.errors.empty());
            EXPECT_STREQ(PictureIn(output), c.picture);
            EXPECT_EQ(DescriptionOf(output), c.picture);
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
