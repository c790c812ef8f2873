// File jobs on a disk that fills up: whatever the format, with or without
// metadata, and wherever the space runs out, the job either writes the
// complete file or fails saying why (naming the user's file), leaving no
// ".part" or temporary file and the older output as it was.
//
// The disk is a small tmpfs mounted for the test (the tests run as root);
// where mounting is not allowed the tests are skipped.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include "imagecodec/exivmetadata.h"
#include "jobs_test_support.h"
#include "vex/systemerror.h"

using namespace jobtest;

namespace {

constexpr uint64_t kPage = 4096;

// A tmpfs of a given size on a folder, unmounted when it goes.
class SmallDisk {
public:
    SmallDisk(const fs::path& folder, uint64_t bytes) : folder_(folder)
    {
        fs::create_directories(folder_);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0)
            mounted_ = true;
        else
            error_ = errno;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    std::string Why() const { return std::strerror(error_); }

private:
    fs::path folder_;
    bool mounted_ = false;
    int error_ = 0;
};

std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

uint64_t RoundUpToPage(uint64_t bytes)
{
    return (bytes + kPage - 1) / kPage * kPage;
}

class FullDiskTest : public JobTest {
protected:
    void SetUp() override
    {
        JobTest::SetUp();
        // Mounting needs root and CAP_SYS_ADMIN: find out once.
        SmallDisk probe(dir.path() / "probe", kPage * 4);
        if (!probe.Mounted())
            GTEST_SKIP() << "a tmpfs cannot be mounted here (" << probe.Why() << "): no disk to fill";

        plain = dir.file("plain.bmp");
        WriteNoisySource(plain, "bmp", false);
        tagged = dir.file("tagged.jpg");
        WriteNoisySource(tagged, "jpg", true);
    }

    // Noise, so that no format can make the output small, optionally with
    // Exif, IPTC and XMP data.
    void WriteNoisySource(const std::string& path, const char* extension, bool withMetadata)
    {
        dmExiv metadata;
        metadata.Exif()["Exif.Image.Make"] = "Grandix test camera";
        metadata.Exif()["Exif.Photo.PixelXDimension"] = uint32_t(kWidth);
        metadata.Iptc()["Iptc.Application2.Caption"] = std::string(2000, 'c');
        metadata.Xmp()["Xmp.dc.creator"] = "Somebody";
        ImageInfo info;
        info.Set(kWidth, kHeight, vex::kPixelBGR8, 72, 72);
        if (withMetadata)
            info.SetMetadata(&metadata);
        std::unique_ptr<FormatEncoder> encoder = CreateEncoderForExtension(extension);
        ASSERT_TRUE(encoder);
        vex::VexFilePtr file = vex::NewFileSys()->CreateFile(vex::string(path.c_str()), 0, 0);
        ASSERT_TRUE(file);
        ASSERT_TRUE(encoder->Open(file.release(), info));
        LineBuffer line(kWidth, vex::kPixelBGR8);
        uint32_t state = 2463534242u;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < 3 * kWidth; ++x) {
                state ^= state << 13;  // xorshift32
                state ^= state >> 17;
                state ^= state << 5;
                line.GetData()[x] = uint8_t(state >> 24);
            }
            ASSERT_TRUE(encoder->WriteLine(line));
        }
        ASSERT_TRUE(encoder->Close());
    }

    struct Outcome {
        bool result = false;
        std::vector<wxString> errors;
        std::vector<std::string> entries;  // the disk's folder afterwards
        std::string output;                // the output's bytes afterwards
    };

    // Runs a job from source into "out.<extension>" on a disk that holds the
    // older output and has `freeBytes` (whole pages) to spare beside it.
    Outcome RunOnDisk(const std::string& source, const std::string& extension, uint64_t freeBytes)
    {
        Outcome outcome;
        const fs::path folder = dir.path() / "disk";
        // The older output takes one page.
        SmallDisk disk(folder, kPage + RoundUpToPage(freeBytes));
        EXPECT_TRUE(disk.Mounted());
        const std::string output = (folder / ("out." + extension)).string();
        WriteText(output, "the older file");

        ReleasePixelCaches();
        FilterDoc doc;
        SetUpDocument(doc, source, output, kWidth, kHeight);
        doc.SetExistsPolicy(kExistsOverwrite);
        TestJob job(false);
        {
            sourcetest::LogCapture log;
            job.Start(&doc, nullptr);
            outcome.errors = log.errors;
        }
        outcome.result = job.GetResult();
        outcome.entries = Entries(folder);
        outcome.output = ReadAll(output);
        return outcome;
    }

    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;
    std::string plain;
    std::string tagged;
};

}  // namespace

TEST_F(FullDiskTest, EveryFormatFailsWithTheReasonOrWritesTheWholeFile)
{
    struct Source {
        const char* what;
        const std::string* path;
    };
    const Source sources[] = {{"without metadata", &plain}, {"with metadata", &tagged}};
    const char* const formats[] = {"bmp", "jpg", "png", "tga", "tif"};
    for (const Source& source : sources) {
        for (const char* format : formats) {
            SCOPED_TRACE(std::string(format) + " " + source.what);
            const std::string extension = format;
            const std::string output = "out." + extension;

            // What the job writes when there is room to spare.
            const Outcome roomy = RunOnDisk(*source.path, extension, 16 << 20);
            ASSERT_TRUE(roomy.result);
            ASSERT_TRUE(roomy.errors.empty()) << roomy.errors[0];
            ASSERT_EQ(roomy.entries, std::vector<std::string>{output});
            const uint64_t size = roomy.output.size();
            ASSERT_GT(size, 4 * kPage);

            // Space running out at the header, in the rows, at the last
            // bytes, and (with metadata) while the metadata is rewritten.
            const uint64_t freeSizes[] = {0,        kPage,           size / 3,     size * 2 / 3,
                                          size - 1, size + kPage,    size * 3 / 2, 2 * size + kPage};
            for (const uint64_t free : freeSizes) {
                SCOPED_TRACE("free bytes " + std::to_string(RoundUpToPage(free)));
                const Outcome full = RunOnDisk(*source.path, extension, free);
                EXPECT_EQ(full.entries, std::vector<std::string>{output}) << "no .part or temporary file is left";
                // The metadata of a JPEG goes in by rewriting the finished
                // file beside it: that needs room for both.
                if (extension == "jpg" && source.path == &tagged && free <= size * 3 / 2) {
                    EXPECT_FALSE(full.result) << "the rewrite's copy cannot have fitted";
                }
                if (full.result) {
                    EXPECT_GE(RoundUpToPage(free), size);
                    EXPECT_TRUE(full.errors.empty());
                    EXPECT_EQ(full.output, roomy.output) << "a success is the whole file";
                    continue;
                }
                EXPECT_EQ(full.output, "the older file");
                ASSERT_EQ(full.errors.size(), 1u);
                const wxString& message = full.errors[0];
                const wxString named = L"the file '" + Wx((dir.path() / "disk" / output).string()) + L"'.\n";
                EXPECT_TRUE(message.Find(L"Unable to write " + named) != wxNOT_FOUND ||
                            message.Find(L"Unable to create " + named) != wxNOT_FOUND)
                    << message;
                EXPECT_EQ(message.Find(L".part"), wxNOT_FOUND) << message;
                EXPECT_TRUE(message.EndsWith(L"\n" + vex::DescribeSystemError(ENOSPC))) << message;
            }
        }
    }
}
