// The bytes of whole resize jobs, recorded once and kept: every preset, whole
// and odd enlargement factors, a reduction, grey, RGB, RGBA and 16-bit
// sources, a crop, and shapes wide and tall enough to move the engine's
// window and split its rows. Any change to the engine, the unsharp mask, the
// accessors or the jobs that alters a single output byte fails here.
//
// The pictures are small so the table stays quick under the sanitizers; the
// shapes, not the sizes, reach the code paths.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/trellis/trellisthreads.h"
#include "imagecodec/linebuffer.h"
#include "jobs_test_support.h"
#include "vex/filesys.h"

using namespace jobtest;

namespace {

// 64-bit FNV-1a of a byte string.
uint64_t HashBytes64(const std::string& bytes)
{
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

// A 16-bit sample of a photo-like test picture: smooth shading, a hard
// diagonal border (a staircase once sampled), a bright block and fine grain.
uint16_t PictureSample(int x, int y, int sample, int width, int height)
{
    uint32_t grain = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(sample + 1) * 83492791u;
    grain = (grain ^ (grain >> 13)) * 0x5bd1e995u;
    grain ^= grain >> 15;
    int value = 9000 + x * 1400 + y * 900 + sample * 7000 + int(grain & 0x1fff);
    if (2 * x + 3 * y > width + height)
        value = 60000 - value / 3;
    if (x > width / 5 && x < width / 3 && y > height / 4 && y < height / 2)
        value = 64000 - sample * 9000;
    value %= 65536;
    return uint16_t(value);
}

// Writes the test picture through the encoder of the file's extension in
// one of its formats (8 or 16 bits per sample).
void WritePicture(const std::string& path, const char* extension, vex::PixelFormat format, int width,
                  int height)
{
    std::unique_ptr<FormatEncoder> encoder = CreateEncoderForExtension(extension);
    ASSERT_TRUE(encoder);
    std::unique_ptr<vex::FileSys> fileSys = vex::NewFileSys();
    vex::VexFilePtr file = fileSys->CreateFile(vex::string(path.c_str()), 0, 0);
    ASSERT_TRUE(file);
    ImageInfo info;
    info.Set(width, height, format, 72, 72);
    ASSERT_TRUE(encoder->Open(file.release(), info));
    LineBuffer line(width, format);
    const int samples = format.GetSamplesPerPixel();
    const bool wide = format.GetBitsPerChannel() == 16;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int s = 0; s < samples; ++s) {
                const uint16_t v = PictureSample(x, y, s, width, height);
                if (wide)
                    reinterpret_cast<uint16_t*>(line.GetData())[x * samples + s] = v;
                else
                    line.GetData()[x * samples + s] = uint8_t(v >> 8);
            }
        }
        ASSERT_TRUE(encoder->WriteLine(line));
    }
    ASSERT_TRUE(encoder->Close());
}

// A crop in source pixels; a width of 0 means none.
struct Crop {
    float x, y, width, height;
};

struct RecordedCase {
    const char* name;
    const char* sourceExtension;
    vex::PixelFormatId sourceFormat;
    int sourceWidth;
    int sourceHeight;
    const char* outputExtension;
    int outputWidth;
    int outputHeight;
    const char* preset;
    Crop crop;
    uint64_t hash;  // of the whole output file
};

constexpr Crop kNoCrop{0, 0, 0, 0};

void PrintTo(const RecordedCase& c, std::ostream* os)
{
    *os << c.name;
}

// clang-format off
const RecordedCase kRecorded[] = {
    {"Generic4x",          "bmp", vex::kPixelBGR8,   29, 37, "bmp", 116, 148, "Generic",                 kNoCrop, 0x62e03f7cc0d86d52ull},
    {"PhotoRegular4x",     "bmp", vex::kPixelBGR8,   29, 37, "bmp", 116, 148, "Photo - Regular",         kNoCrop, 0x2e8c6bd8e204fa9cull},
    {"PhotoDetailed4x",    "bmp", vex::kPixelBGR8,   29, 37, "bmp", 116, 148, "Photo - Detailed",        kNoCrop, 0x16bf991113060132ull},
    {"PhotoSoft4x",        "bmp", vex::kPixelBGR8,   29, 37, "bmp", 116, 148, "Photo - Soft",            kNoCrop, 0xfe7143d951acdca4ull},
    {"PhotoPortrait4x",    "bmp", vex::kPixelBGR8,   29, 37, "bmp", 116, 148, "Photo - Portrait",        kNoCrop, 0xfa22b612ecfec4acull},
    {"PhotoGrained4x",     "bmp", vex::kPixelBGR8,   29, 37, "bmp", 116, 148, "Photo - Grained",         kNoCrop, 0xf7a42ae78c01764dull},
    {"GraphicsRegular4x",  "bmp", vex::kPixelBGR8,   29, 37, "bmp", 116, 148, "Graphics - Regular",      kNoCrop, 0x93ae1f3b768b7a89ull},
    {"GraphicsStrong4x",   "bmp", vex::kPixelBGR8,   29, 37, "bmp", 116, 148, "Graphics - Strong Edges", kNoCrop, 0xf15039b70ff53469ull},
    {"Text4x",             "bmp", vex::kPixelBGR8,   29, 37, "bmp", 116, 148, "Text",                    kNoCrop, 0x3012a07ae69cbfc1ull},
    {"Generic2x",          "bmp", vex::kPixelBGR8,   31, 23, "bmp",  62,  46, "Generic",                 kNoCrop, 0xdc0c7ed4ea920a5cull},
    {"GenericOddFactor",   "bmp", vex::kPixelBGR8,   31, 23, "tga", 102,  62, "Generic",                 kNoCrop, 0x6d56e7f59778cff5ull},
    {"PortraitOddFactor",  "bmp", vex::kPixelBGR8,   31, 23, "bmp", 102,  76, "Photo - Portrait",        kNoCrop, 0xc4f7245dcef5a5f7ull},
    {"Reduction",          "bmp", vex::kPixelBGR8,   47, 35, "bmp",  28,  21, "Generic",                 kNoCrop, 0x86d3537906789f68ull},
    {"ReductionInWidth",   "bmp", vex::kPixelBGR8,   47, 15, "bmp",  30,  60, "Photo - Detailed",        kNoCrop, 0x7fc2ba33b2609facull},
    {"Grey4x",             "tga", vex::kPixelGrey8,  27, 33, "tga", 108, 132, "Generic",                 kNoCrop, 0x7c6ff4a33b004e8eull},
    {"GreyText3x",         "tga", vex::kPixelGrey8,  27, 33, "bmp",  81,  99, "Text",                    kNoCrop, 0x91641dd4e3da6c37ull},
    {"Rgba4x",             "tif", vex::kPixelBGRA8,  23, 29, "tif",  92, 116, "Photo - Portrait",        kNoCrop, 0xc1c98506e2724760ull},
    {"RgbaGrained3x",      "tif", vex::kPixelBGRA8,  23, 29, "tga",  69,  87, "Photo - Grained",         kNoCrop, 0x4cad13b32593125eull},
    {"Rgb16Text3x",        "tif", vex::kPixelRGB16,  25, 19, "tif",  75,  57, "Text",                    kNoCrop, 0xb9b166c14459ce82ull},
    {"Rgb16Generic4x",     "tif", vex::kPixelRGB16,  25, 19, "tif", 100,  76, "Generic",                 kNoCrop, 0x5dc4e07b8b3e021bull},
    {"GreyAlpha16_4x",     "png", vex::kPixelGreyAlpha16, 21, 17, "png", 84, 68, "Photo - Regular",     kNoCrop, 0x1eb842860ea180fbull},
    {"Crop4x",             "bmp", vex::kPixelBGR8,   40, 30, "bmp",  80,  60, "Generic",       {5, 3, 20, 15}, 0x8eb0905c433f8434ull},
    {"CropOddFactor",      "bmp", vex::kPixelBGR8,   40, 30, "tif",  77,  53, "Photo - Grained", {7, 2, 23, 17}, 0x2746d35e5ca4b5c0ull},
    {"WideGeneric4x",      "bmp", vex::kPixelBGR8,  301, 11, "bmp", 1204, 44, "Generic",                 kNoCrop, 0xcf6471aec6fc8a9bull},
    {"WideText4x",         "bmp", vex::kPixelBGR8,  167, 21, "bmp", 668,  84, "Text",                    kNoCrop, 0x7fab3f4c386f5872ull},
    {"TallGrained3x",      "bmp", vex::kPixelBGR8,   13, 211, "bmp", 39, 633, "Photo - Grained",         kNoCrop, 0xd270341951cd439bull},
    {"TallText4x",         "tga", vex::kPixelGrey8,  11, 160, "tga", 44, 640, "Text",                    kNoCrop, 0x37476c9c328ebf00ull},
};
// clang-format on

class RecordedOutputTest : public JobTest, public ::testing::WithParamInterface<RecordedCase> {
protected:
    // Runs the case as the application would and answers the output's hash.
    uint64_t Run(const RecordedCase& c)
    {
        const std::string source = dir.file(std::string("source.") + c.sourceExtension);
        const std::string output = dir.file(std::string("output.") + c.outputExtension);
        WritePicture(source, c.sourceExtension, vex::PixelFormat(c.sourceFormat), c.sourceWidth,
                     c.sourceHeight);
        FilterDoc doc;
        EXPECT_TRUE(doc.OpenImage(Wx(source), wxString()));
        if (c.crop.width > 0) {
            const vex::FloatRect crop(c.crop.x, c.crop.y, c.crop.width, c.crop.height);
            EXPECT_TRUE(doc.Crop(vex::SelectionRect::FromPixels(crop)));
        }
        doc.SetOutputPath(wxFileName(Wx(output)));
        doc.SetOutputFormat(Wx(c.outputExtension));
        doc.SetExistsPolicy(kExistsOverwrite);
        doc.SetAspectMode(kAspectFree);
        doc.SetWidth(c.outputWidth, vex::kUnitPixels);
        doc.SetHeight(c.outputHeight, vex::kUnitPixels);
        std::unique_ptr<Filter> method = CreateMethod(-1);
        const gxMethodPreset* preset = FindPreset(*method, Wx(c.preset), false);
        EXPECT_NE(preset, nullptr) << c.preset;
        if (preset == nullptr)
            return 0;
        method->m_values = preset->m_values;
        doc.SetMethod(*method);

        TestJob job(false);
        job.Start(&doc, nullptr);
        EXPECT_TRUE(job.GetResult());
        job.Shutdown();
        const std::string bytes = ReadAll(output);
        EXPECT_FALSE(bytes.empty());
        return HashBytes64(bytes);
    }
};

// Threads split every output row, map row and pyramid level into column or
// row chunks; 3 threads give chunks of uneven ownership, 8 more threads than
// a wide row of these pictures has chunks. The last run takes the plain
// vector paths where the processor would take the AVX2 ones.
TEST_P(RecordedOutputTest, KeepsItsBytesOnEveryThreadCountAndVectorPath)
{
    const RecordedCase& c = GetParam();
    struct Setup {
        int threads;
        bool wideVectors;
    };
    for (Setup setup : {Setup{1, true}, Setup{2, true}, Setup{3, true}, Setup{8, true}, Setup{3, false}}) {
        trellis::SetRunThreads(setup.threads);
        trellis::SetWideVectorsAllowed(setup.wideVectors);
        const uint64_t hash = Run(c);
        EXPECT_EQ(hash, c.hash) << c.name << " on " << setup.threads << " threads"
                                << (setup.wideVectors ? "" : " without AVX2") << " now hashes to 0x"
                                << std::hex << hash << "ull";
    }
    trellis::SetRunThreads(0);
    trellis::SetWideVectorsAllowed(true);
}

INSTANTIATE_TEST_SUITE_P(Table, RecordedOutputTest, ::testing::ValuesIn(kRecorded),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
