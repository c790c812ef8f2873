// Output names: where a typed name goes, which format its extension gives,
// the proposed name, and what a path chosen in the Save As dialog becomes.
#include <gtest/gtest.h>

#include "imagecodec/codecregistry.h"
#include "imagecodec/standardcodecs.h"
#include "wizard/app/saveasdialog.h"
#include "wizard/pages/outputname.h"

namespace {

// The standard codecs are registered once for the whole suite, because format choice and the Save
// As writer indices are looked up in that registry; DeleteAllCodecs afterwards leaves later suites
// with an empty registry, as they found it.
class OutputNameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterStandardCodecs(); }
    static void TearDownTestSuite() { DeleteAllCodecs(); }
};

TEST_F(OutputNameTest, TypedNamesGoIntoTheShownFolder)
{
    // Only the file part of a typed name is kept unless the name is absolute: "sub/big.png" loses
    // "sub/" to the shown folder, while "/elsewhere/big.png" is kept whole, and "&" passes through
    // unchanged.
    const struct {
        const wchar_t* typed;
        const wchar_t* path;
    } cases[] = {
        {L"big.png", L"/shown/big.png"},
        {L"/elsewhere/big.png", L"/elsewhere/big.png"},
        {L"sub/big.png", L"/shown/big.png"},  // the shown folder replaces a typed one
        {L"R&D.png", L"/shown/R&D.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildOutputFileName(c.typed, L"/shown/").GetFullPath(), c.path) << wxString(c.typed);
    // An empty name, or a path that ends in a separator, gives a result with no name part.
    EXPECT_FALSE(BuildOutputFileName(L"", L"/shown/").HasName());
    EXPECT_FALSE(BuildOutputFileName(L"/only/a/folder/", L"/shown/").HasName());
}

TEST_F(OutputNameTest, OnlyWritableExtensionsChooseTheFormat)
{
    // Each case is the typed extension, the format chosen before it, and the expected result. A
    // writable extension wins and keeps its case ("JPG"). A readable-only, internal or unknown one
    // keeps the current format, or falls back to "bmp" when none was chosen.
    const struct {
        const wchar_t* extension;
        const wchar_t* current;
        const wchar_t* format;
    } cases[] = {
        {L"png", L"", L"png"},         {L"JPG", L"png", L"JPG"}, {L"tiff", L"", L"tiff"},
        {L"gif", L"", L"bmp"},       // read, never written
        {L"gif", L"png", L"png"},    // the format chosen before stays
        {L"veximage", L"", L"bmp"},  // the internal in-memory format
        {L"veximage", L"tga", L"tga"}, {L"", L"", L"bmp"},       {L"nosuch", L"jpg", L"jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseOutputFormat(c.extension, c.current), c.format) << wxString(c.extension);
    EXPECT_FALSE(IsWritableExtension(L"veximage"));
    EXPECT_FALSE(IsWritableExtension(L"gif"));
    EXPECT_TRUE(IsWritableExtension(L"tga"));
}

TEST_F(OutputNameTest, TheProposedNameCarriesTheWrittenFormatsExtension)
{
    // The proposed name is the input's stem with "-Resized" and the extension that will be
    // written. A writable input extension wins over the current format ("jpg" over "png").
    // Otherwise the current format is used, then "bmp". Only the last dot splits the stem, as
    // "two.dots-Resized.tif" shows.
    const struct {
        const wchar_t* input;
        const wchar_t* current;
        const wchar_t* proposed;
    } cases[] = {
        {L"/p/photo.jpg", L"", L"photo-Resized.jpg"}, {L"/p/photo.jpg", L"png", L"photo-Resized.jpg"},
        {L"/p/anim.gif", L"", L"anim-Resized.bmp"},   {L"/p/anim.gif", L"png", L"anim-Resized.png"},
        {L"/p/scan", L"", L"scan-Resized.bmp"},       {L"/p/two.dots.tif", L"", L"two.dots-Resized.tif"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProposeOutputName(c.input, c.current), c.proposed) << wxString(c.input);
}

TEST_F(OutputNameTest, SaveAsAddsTheFiltersExtensionOnlyToANameWithoutOne)
{
    // Writer indices stand for the Save As dialog's filters, so the test pins TIFF at 0 and PNG
    // after it.
    const int tiff = FindWriterIndex("tif");
    const int png = FindWriterIndex("png");
    ASSERT_EQ(tiff, 0) << "TIFF is the first writer";
    ASSERT_GT(png, 0);

    SaveAsChoice choice = ResolveSaveAsChoice(L"/out/big", png);
    EXPECT_EQ(choice.path.GetFullPath(), L"/out/big.png");
    EXPECT_EQ(choice.format, L"png");

    // A name that already has an extension is left alone, and the format still comes from the
    // chosen filter. Here that gives "tif" for "big.jpg".
    choice = ResolveSaveAsChoice(L"/out/big.jpg", tiff);
    EXPECT_EQ(choice.path.GetFullPath(), L"/out/big.jpg");
    EXPECT_EQ(choice.format, L"tif");
}

}  // namespace
