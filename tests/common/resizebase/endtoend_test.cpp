// The whole job without a user interface: a real file opened as a resize
// document, enlarged four times with the Trellis method's default preset and
// unsharp masking, written in every writable format, in the caller or on a
// worker, with the colour profile and the metadata carried where the output
// format keeps them.
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>
#include <lcms2.h>

#include <string>
#include <vector>

#include "imagecodec/exivmetadata.h"
#include "imagecodec/formatcodec.h"
#include "imagecodec/linebuffer.h"
#include "jobs_test_support.h"
#include "vex/filesys.h"
#include "vex/veximage.h"

using namespace jobtest;

namespace {

// The sRGB profile as Little CMS writes it.
std::vector<uint8_t> SrgbProfile()
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// Writes a smooth 24-bit picture through the codec of the file's extension.
void WritePicture(const std::string& path, const char* extension, int width, int height,
                  const ImageInfo& extras)
{
    std::unique_ptr<FormatEncoder> encoder = CreateEncoderForExtension(extension);
    ASSERT_TRUE(encoder);
    std::unique_ptr<vex::FileSys> fileSys = vex::NewFileSys();
    vex::VexFilePtr file = fileSys->CreateFile(vex::string(path.c_str()), 0, 0);
    ASSERT_TRUE(file);
    ImageInfo info;
    info.Set(width, height, vex::kPixelBGR8, 72, 72);
    info.CopyExtras(extras);
    ASSERT_TRUE(encoder->Open(file.release(), info));
    LineBuffer line(width, vex::kPixelBGR8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = line.GetData() + 3 * x;
            p[0] = uint8_t(x * 255 / width);
            p[1] = uint8_t(y * 255 / height);
            p[2] = uint8_t((x + y) % 7 == 0 ? 230 : 40);
        }
        ASSERT_TRUE(encoder->WriteLine(line));
    }
    ASSERT_TRUE(encoder->Close());
}

// What an output file holds: its format (the extension of the codec that
// recognises it), size, profile and metadata.
struct Written {
    std::string format;
    ImageInfo info;
};

bool Examine(const std::string& path, Written& written)
{
    std::unique_ptr<vex::FileSys> fileSys = vex::NewFileSys();
    vex::VexFilePtr file = fileSys->OpenRead(vex::string(path.c_str()));
    if (!file)
        return false;
    FormatCodec* codec = FindCodecForFile(file.get());
    if (codec == nullptr)
        return false;
    vex::StringArray extensions;
    codec->GetExtensionList(extensions);
    written.format = extensions.Count() > 0 ? extensions[0].c_str() : "";
    return ReadImageInfo(file.get(), written.info, 2, "");
}

// The text of key in one family of metadata; empty when it is not there.
template <typename Data, typename Key> std::string ValueText(const Data* data, const char* key)
{
    if (data == nullptr)
        return "";
    const auto it = data->findKey(Key(key));
    return it == data->end() ? "" : it->toString();
}

std::string ExifString(const dmMetadata* metadata, const char* key)
{
    return ValueText<Exiv2::ExifData, Exiv2::ExifKey>(metadata ? metadata->GetExifData() : nullptr, key);
}

std::string IptcString(const dmMetadata* metadata, const char* key)
{
    return ValueText<Exiv2::IptcData, Exiv2::IptcKey>(metadata ? metadata->GetIptcData() : nullptr, key);
}

std::string XmpString(const dmMetadata* metadata, const char* key)
{
    return ValueText<Exiv2::XmpData, Exiv2::XmpKey>(metadata ? metadata->GetXmpData() : nullptr, key);
}

class EndToEndTest : public JobTest {
protected:
    static constexpr int kWidth = 20;
    static constexpr int kHeight = 14;

    // Resizes source four times into output on the caller or a worker,
    // turned a quarter clockwise first when asked.
    void Enlarge(const std::string& source, const std::string& output, bool threaded, bool turned = false)
    {
        FilterDoc doc;
        ASSERT_TRUE(doc.OpenImage(Wx(source), wxString()));
        doc.SetOutputPath(wxFileName(Wx(output)));
        doc.SetOutputFormat(Wx(fs::path(output).extension().string()));
        doc.SetWidth(4 * kWidth, vex::kUnitPixels);
        doc.SetHeight(4 * kHeight, vex::kUnitPixels);
        if (turned) {
            ASSERT_TRUE(doc.RotateRight(nullptr));  // the size fields turn with the picture
        }
        std::unique_ptr<Filter> method = CreateMethod(-1);
        ASSERT_TRUE(method);
        doc.SetMethod(*method);

        TestJob job(threaded);
        job.Start(&doc, nullptr);
        job.Wait();
        EXPECT_TRUE(job.GetResult());
        job.Shutdown();
    }
};

}  // namespace

TEST_F(EndToEndTest, DefaultPresetIsGenericWithUnsharpMasking)
{
    std::unique_ptr<Filter> method = CreateMethod(-1);
    ASSERT_TRUE(method);
    gxMethodPreset* generic = FindPreset(*GetMethod(0), L"Generic", false);
    ASSERT_NE(generic, nullptr);
    for (int i = 0; i < kTrellisSettingCount; ++i)
        EXPECT_EQ(method->GetValue(i), generic->GetValue(i)) << "setting " << i;
    EXPECT_TRUE(method->GetBoolByKey("nousm"));
}

TEST_F(EndToEndTest, ProfileReachesEveryFormatThatKeepsOne)
{
    const std::vector<uint8_t> profile = SrgbProfile();
    ImageInfo extras;
    ASSERT_TRUE(extras.SetIccProfile(profile.data(), profile.size(), "sRGB"));
    const std::string source = dir.file("profiled.png");
    WritePicture(source, "png", kWidth, kHeight, extras);

    struct Case {
        const char* extension;
        bool keepsProfile;
    };
    const Case cases[] = {{"jpg", true}, {"png", true}, {"tif", true}, {"bmp", false}, {"tga", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        ReleasePixelCaches();
        const std::string output = dir.file(std::string("out.") + c.extension);
        Enlarge(source, output, false);

        Written written;
        ASSERT_TRUE(Examine(output, written));
        EXPECT_EQ(written.format, c.extension);
        EXPECT_EQ(written.info.GetWidth(), 4 * kWidth);
        EXPECT_EQ(written.info.GetHeight(), 4 * kHeight);
        EXPECT_EQ(written.info.HasIccProfile(), c.keepsProfile);
        if (c.keepsProfile) {
            ASSERT_EQ(written.info.GetIccSize(), profile.size());
            EXPECT_EQ(
                std::vector<uint8_t>(written.info.GetIccData(), written.info.GetIccData() + profile.size()),
                profile);
        }
    }
    EXPECT_TRUE(PartFiles(dir.path()).empty());
}

TEST_F(EndToEndTest, MetadataReachesJpegAndTiffWithTheNewDimensions)
{
    dmExiv metadata;
    metadata.Exif()["Exif.Image.Make"] = "Grandix test camera";
    metadata.Exif()["Exif.Photo.PixelXDimension"] = uint32_t(kWidth);
    metadata.Exif()["Exif.Photo.PixelYDimension"] = uint32_t(kHeight);
    metadata.Iptc()["Iptc.Application2.Caption"] = "A caption";
    metadata.Xmp()["Xmp.dc.creator"] = "Somebody";
    metadata.Xmp()["Xmp.exif.PixelXDimension"] = std::to_string(kWidth);
    ImageInfo extras;
    extras.SetMetadata(&metadata);
    const std::string source = dir.file("tagged.jpg");
    WritePicture(source, "jpg", kWidth, kHeight, extras);

    struct Case {
        const char* extension;
        bool keepsMetadata;
    };
    const Case cases[] = {{"jpg", true}, {"tif", true}, {"png", false}, {"bmp", false}, {"tga", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        ReleasePixelCaches();
        const std::string output = dir.file(std::string("big.") + c.extension);
        Enlarge(source, output, true);  // on a worker this time

        Written written;
        ASSERT_TRUE(Examine(output, written));
        EXPECT_EQ(written.format, c.extension);
        EXPECT_EQ(written.info.GetWidth(), 4 * kWidth);
        EXPECT_EQ(written.info.GetHeight(), 4 * kHeight);
        const dmMetadata* read = written.info.GetMetadata();
        if (!c.keepsMetadata) {
            EXPECT_FALSE(written.info.HasMetadata());
            continue;
        }
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(ExifString(read, "Exif.Image.Make"), "Grandix test camera");
        EXPECT_EQ(ExifString(read, "Exif.Photo.PixelXDimension"), std::to_string(4 * kWidth));
        EXPECT_EQ(ExifString(read, "Exif.Photo.PixelYDimension"), std::to_string(4 * kHeight));
        EXPECT_EQ(IptcString(read, "Iptc.Application2.Caption"), "A caption");
        EXPECT_EQ(XmpString(read, "Xmp.dc.creator"), "Somebody");
        EXPECT_EQ(XmpString(read, "Xmp.exif.PixelXDimension"), std::to_string(4 * kWidth));
    }
    EXPECT_TRUE(PartFiles(dir.path()).empty());
}

namespace {

std::unique_ptr<vex::VexImage> Decode(const std::string& path)
{
    std::unique_ptr<vex::FileSys> fileSys = vex::NewFileSys();
    vex::VexFilePtr file = fileSys->OpenRead(vex::string(path.c_str()));
    return file ? LoadVexImage(file.get(), wxString()) : nullptr;
}

int Channel(const vex::VexImage& image, int x, int y, int shift)
{
    return int((image.GetPixelARGB(x, y) >> shift) & 0xFF);
}

}  // namespace

TEST_F(EndToEndTest, TurnedDocumentIsEnlargedTurned)
{
    // The picture's green grows downwards and its blue to the right; turned
    // a quarter clockwise, green must grow to the left and blue downwards.
    const std::string source = dir.file("upright.png");
    WritePicture(source, "png", kWidth, kHeight, ImageInfo());
    Enlarge(source, dir.file("turned.png"), false, true);

    std::unique_ptr<vex::VexImage> turned = Decode(dir.file("turned.png"));
    ASSERT_TRUE(turned);
    ASSERT_EQ(turned->GetWidth(), 4 * kHeight);
    ASSERT_EQ(turned->GetHeight(), 4 * kWidth);
    const int w = turned->GetWidth();
    const int h = turned->GetHeight();
    EXPECT_GT(Channel(*turned, 2, h / 2, 8), Channel(*turned, w - 3, h / 2, 8) + 100);  // green
    EXPECT_LT(Channel(*turned, w / 2, 2, 0), Channel(*turned, w / 2, h - 3, 0) - 100);  // blue
}

TEST_F(EndToEndTest, BottomUpOutputHoldsThePictureTheRightWayUp)
{
    // The BMP path runs the pipeline on the upside-down image; decoded, its
    // output must match the top-down PNG output closely (the artificial
    // detail differs a little, a picture upside down would not be close).
    const std::string source = dir.file("gradient.png");
    WritePicture(source, "png", kWidth, kHeight, ImageInfo());
    Enlarge(source, dir.file("a.png"), false);
    ReleasePixelCaches();
    Enlarge(source, dir.file("a.bmp"), false);

    std::unique_ptr<vex::VexImage> png = Decode(dir.file("a.png"));
    std::unique_ptr<vex::VexImage> bmp = Decode(dir.file("a.bmp"));
    ASSERT_TRUE(png && bmp);
    ASSERT_EQ(png->GetHeight(), bmp->GetHeight());
    double difference = 0;
    for (int y = 0; y < png->GetHeight(); ++y)
        for (int x = 0; x < png->GetWidth(); ++x) {
            const uint32_t a = png->GetPixelARGB(x, y);
            const uint32_t b = bmp->GetPixelARGB(x, y);
            difference += std::abs(int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF));  // green follows the rows
        }
    EXPECT_LT(difference / (png->GetWidth() * png->GetHeight()), 3.0);
}
