// A source file that a download or a copy left without its end: loading it
// fails with the one reason every format gives for that, in the interface's
// language, whatever the format's own library made of the missing bytes.
#include <gtest/gtest.h>

#include "common/source/sourceloader.h"
#include "imagecodec/bmpcodec/bmpcodec.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/jpgcodec/jpgcodec.h"
#include "imagecodec/noisy_test_images.h"
#include "imagecodec/pngcodec/pngcodec.h"
#include "imagecodec/standardcodecs.h"
#include "imagecodec/tgacodec/tgacodec.h"
#include "imagecodec/tifcodec/tifcodec.h"
#include "vex/memfile.h"
#include "vex/translate.h"

namespace {

using codectest::Bytes;

constexpr int kSide = 64;

Bytes Encoded(std::unique_ptr<FormatCodec> codec)
{
    return codectest::EncodeNoisyImage(*codec, kSide, kSide, 4242);
}

// What loading the bytes says when it fails ("" when the image loads).
wxString LoadFailure(Bytes bytes)
{
    vex::VexFilePtr handle(vex::NewMemFile(bytes.data(), static_cast<int64_t>(bytes.size())));
    wxString failure;
    const std::unique_ptr<vex::VexImage> image = LoadVexImage(handle.get(), wxString(), &failure);
    return image ? wxString() : failure;
}

class CutSourceLoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterStandardCodecs(); }
    static void TearDownTestSuite() { DeleteAllCodecs(); }
    void TearDown() override { vex::SetLanguage(0); }
};

TEST_F(CutSourceLoadTest, EveryFormatCutInHalfSaysItsEndIsMissingInTheInterfaceLanguage)
{
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"bmp", Encoded(CreateBmpCodec())}, {"tga", Encoded(CreateTgaCodec())},
        {"jpg", Encoded(CreateJpgCodec())}, {"png", Encoded(CreatePngCodec())},
        {"tif", Encoded(CreateTifCodec())}, {"gif", codectest::NoisyGif(kSide, kSide, 99)},
    };
    const int german = vex::FindLanguage("de_DE", false);
    ASSERT_GT(german, 0);
    for (const int language : {0, german}) {
        vex::SetLanguage(language);
        const wxString expected = wxString::FromUTF8(language == 0 ? "The end of the file is missing."
                                                                   : "Das Ende der Datei fehlt.");
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in " + vex::GetLanguageCode(language));
            ASSERT_EQ(LoadFailure(c.file), wxString()) << "the whole file loads";
            const Bytes half(c.file.begin(), c.file.begin() + static_cast<std::ptrdiff_t>(c.file.size() / 2));
            EXPECT_EQ(LoadFailure(half), expected);
        }
    }
}

}  // namespace
