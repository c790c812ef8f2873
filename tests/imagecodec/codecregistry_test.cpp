// The codec registry: lookup by extension, probing, header reads, dialog
// filters and writer indices.
#include <gtest/gtest.h>

#include <fnmatch.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "codec_test_support.h"
#include "imagecodec/bmpcodec/bmpcodec.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/gifcodec/gifcodec.h"
#include "imagecodec/internalcodec/veximagecodec.h"
#include "imagecodec/jpgcodec/jpgcodec.h"
#include "imagecodec/pngcodec/pngcodec.h"
#include "imagecodec/tgacodec/tgacodec.h"
#include "imagecodec/tifcodec/tifcodec.h"
#include "imagecodec/tiffreporthandlers.h"
#include "vex/translate.h"

namespace {

using codectest::Bytes;
using codectest::BytesFile;
using codectest::ByteWriter;

// Each StandInCodec destructor appends its extension list here, so a test can read back the order
// in which the registry destroyed its codecs.
std::vector<std::string> deletedCodecs;

// Stands in for the codecs other parts of the library provide, with their
// real descriptions and extensions; its files start with two magic bytes.
class StandInDecoder : public FormatDecoder {
public:
    explicit StandInDecoder(std::string magic) : magic_(std::move(magic)) {}
    // Reads exactly two bytes and compares them with magic_; any other pair, or a file shorter
    // than two bytes, fails with "Unknown header". Only a level above zero fills in a 1 x 1 BGR8
    // image at 96 dpi, so level 0 just confirms the signature.
    bool ReadHeader(int level) override
    {
        char bytes[2];
        if (!ReadExact(bytes, 2) || std::string(bytes, 2) != magic_)
            return Fail("Unknown header");
        if (level > 0)
            SetInfo(1, 1, vex::kPixelBGR8, 96, 96);
        return true;
    }
    // Opening and reading rows do nothing and succeed, because the registry tests only probe files
    // and read headers.
    bool BeginRead() override { return true; }
    bool ReadRow(int32_t, LineBuffer&) override { return true; }

private:
    std::string magic_;
};

class StandInEncoder : public FormatEncoder {
public:
    // Offers no pixel formats (a count of 0 and a null list). It exists so that CreateEncoder
    // returns something non-null for a codec that writes.
    bool WantsBottomUpRows() const override { return false; }
    int SupportedFormatCount() const override { return 0; }
    const vex::PixelFormat* SupportedFormats() const override { return nullptr; }
    bool WriteHeader() override { return true; }
    bool WriteRow(const LineBuffer&) override { return true; }
};

class StandInCodec : public FormatCodec {
public:
    StandInCodec(const char* description, const char* extensions, const char* magic, bool writes)
        : description_(description), extensions_(extensions), magic_(magic), writes_(writes)
    {}
    // Records the destruction in deletedCodecs, which is how DeletesLastRegisteredFirst sees the
    // order.
    ~StandInCodec() override { deletedCodecs.push_back(extensions_); }
    vex::string GetDescription() const override { return description_.c_str(); }
    std::unique_ptr<FormatDecoder> CreateDecoder() const override
    {
        return std::make_unique<StandInDecoder>(magic_);
    }
    std::unique_ptr<FormatEncoder> CreateEncoder() const override
    {
        return writes_ ? std::make_unique<StandInEncoder>() : nullptr;
    }
    vex::string GetExtensions() const override { return extensions_.c_str(); }
    uint32_t GetFileType() const override { return FourCharCode("TEST"); }

private:
    std::string description_, extensions_, magic_;
    bool writes_;
};

std::unique_ptr<FormatCodec> CreateTif()
{
    return std::make_unique<StandInCodec>("TIFF - Tagged Image File Format", "tif;tiff", "II", true);
}
std::unique_ptr<FormatCodec> CreatePng()
{
    return std::make_unique<StandInCodec>("PNG - Portable Network Graphics", "png;ping", "\x89P", true);
}
std::unique_ptr<FormatCodec> CreateJpg()
{
    return std::make_unique<StandInCodec>("JPEG - JFIF Compliant", "jpg;jpeg;jpe;jfif;jif", "\xFF\xD8", true);
}
std::unique_ptr<FormatCodec> CreateGif()
{
    return std::make_unique<StandInCodec>("GIF - Graphics Interchange Format", "gif", "GI", false);
}

// The registry is tested twice: with stand-ins, which pin down the
// registry's own rules whatever the codecs do, and with the application's
// codecs, which must describe, probe and order themselves the same way.
enum class CodecSet { StandIns, Application };

// Registers in the application's order: TIFF, PNG, JPEG, BMP, TGA, GIF and
// the internal codec last.
void RegisterCodecSet(CodecSet set)
{
    const bool real = set == CodecSet::Application;
    RegisterCodec(real ? &CreateTifCodec : &CreateTif);
    RegisterCodec(real ? &CreatePngCodec : &CreatePng);
    RegisterCodec(real ? &CreateJpgCodec : &CreateJpg);
    RegisterCodec(&CreateBmpCodec);
    RegisterCodec(&CreateTgaCodec);
    RegisterCodec(real ? &CreateGifCodec : &CreateGif);
    RegisterCodec(&CreateVexImageCodec);
}

class Registry : public ::testing::TestWithParam<CodecSet> {
protected:
    // The registry is process-wide, so each test registers its set here and TearDown deletes it
    // again; otherwise registrations would pile up from one test to the next.
    void SetUp() override { RegisterCodecSet(GetParam()); }
    void TearDown() override { DeleteAllCodecs(); }
};

// Runs every Registry test once per codec set, and the lambda names the runs StandIns and
// Application.
INSTANTIATE_TEST_SUITE_P(Codecs, Registry, ::testing::Values(CodecSet::StandIns, CodecSet::Application),
                         [](const ::testing::TestParamInfo<CodecSet>& info) {
                             return info.param == CodecSet::StandIns ? "StandIns" : "Application";
                         });

class ApplicationRegistry : public ::testing::Test {
protected:
    void SetUp() override { RegisterCodecSet(CodecSet::Application); }
    void TearDown() override { DeleteAllCodecs(); }
};

// The file size of 58 is the 14-byte file header, the 40-byte info header and a 4-byte row: 3
// pixel bytes padded to a multiple of 4. Pixels start at offset 54. 2835 pixels per metre in each
// direction is 72 dots per inch (2835 / 39.37 ≈ 72), which ReadImageInfoTrustsTheExtension
// expects.
Bytes SmallBmp()
{
    // 1 x 1, 24 bits, one blue pixel and a byte of padding.
    return ByteWriter()
        .u8('B')
        .u8('M')
        .le32(58)
        .le32(0)
        .le32(54)
        .le32(40)
        .le32(1)
        .le32(1)
        .le16(1)
        .le16(24)
        .le32(0)
        .le32(4)
        .le32(2835)
        .le32(2835)
        .le32(0)
        .le32(0)
        .u8(255)
        .u8(0)
        .u8(0)
        .u8(0)
        .bytes;
}

// Lookup ignores case ("JPG", "Jpeg") and accepts any entry of a codec's list ("jif", "targa",
// "DIB"). The extension must be whole, though: a leading dot, a prefix or an empty string finds no
// codec.
TEST_P(Registry, FindsCodecsByExtension)
{
    struct Case {
        const char* extension;
        const char* description;  // null: no codec
    };
    const Case cases[] = {
        {"JPG", "JPEG - JFIF Compliant"},
        {"Jpeg", "JPEG - JFIF Compliant"},
        {"jif", "JPEG - JFIF Compliant"},
        {"veximage", "VexImage"},
        {"targa", "TGA - Truevision Targa"},
        {"DIB", "BMP - Windows Bitmap"},
        {".jpg", nullptr},
        {"jp", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        FormatCodec* codec = FindCodecByExtension(c.extension);
        if (c.description == nullptr) {
            EXPECT_EQ(codec, nullptr) << c.extension;
        } else {
            ASSERT_NE(codec, nullptr) << c.extension;
            EXPECT_EQ(std::string(codec->GetDescription().c_str()), c.description);
        }
    }
    // The internal codec has an encoder; GIF has none in either set, so no encoder is created for
    // it.
    EXPECT_NE(CreateEncoderForExtension("veximage"), nullptr);
    EXPECT_EQ(CreateEncoderForExtension("gif"), nullptr);
}

// The BMP sits behind three other bytes, so probing must start at the current position rather than
// at the file's start. Afterwards that position must be back where it was.
TEST_P(Registry, ProbingKeepsTheFilePosition)
{
    // The image starts 3 bytes into the file.
    Bytes file = ByteWriter().u8(1).u8(2).u8(3).raw(SmallBmp()).bytes;
    vex::VexFilePtr handle(BytesFile::Create(file));
    handle->Seek(3, vex::VexFile::kFromStart);
    FormatCodec* codec = FindCodecForFile(handle.get());
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(std::string(codec->GetExtensions().c_str()), "bmp;dib");
    EXPECT_EQ(handle->Tell(), 3);

    // Sixty-four bytes of 0xFE match no codec. The failed probe still restores position 7, and
    // CreateDecoderForFile gives null for the same file.
    Bytes unknown(64, 0xFE);
    vex::VexFilePtr other(BytesFile::Create(unknown));
    other->Seek(7, vex::VexFile::kFromStart);
    EXPECT_EQ(FindCodecForFile(other.get()), nullptr);
    EXPECT_EQ(other->Tell(), 7);
    EXPECT_EQ(CreateDecoderForFile(other.get()), nullptr);
}

// TGA has no signature and is registered before GIF, so its header check must turn down the GIF
// file. A real TGA must still reach the TGA codec, and the BMP must still reach BMP.
TEST_P(Registry, SignaturelessTgaDoesNotClaimOtherFormats)
{
    struct Case {
        Bytes file;
        const char* extensions;
    };
    // The GIF89a signature and a 1 x 1 screen, padded with zeros to 40 bytes.
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
    gif.resize(40, 0);
    // TGA header: ID length 0, no colour map, image type 2, origin 0,0, width 1, height 1, 24
    // bits, descriptor 0. The three bytes of its single pixel follow.
    Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 1, 2, 3};
    const Case cases[] = {{gif, "gif"}, {tga, "tga;targa;tpic;vda;icb;vst"}, {SmallBmp(), "bmp;dib"}};
    for (const Case& c : cases) {
        Bytes file = c.file;
        vex::VexFilePtr handle(BytesFile::Create(file));
        FormatCodec* codec = FindCodecForFile(handle.get());
        ASSERT_NE(codec, nullptr) << c.extensions;
        EXPECT_EQ(std::string(codec->GetExtensions().c_str()), c.extensions);
    }
}

// With an extension, only that extension's codec is tried. "tif" and "veximage" fail on a BMP, and
// an unknown extension fails as well. An empty extension falls back to probing, and "BMP" in
// capitals picks the BMP codec.
TEST_P(Registry, ReadImageInfoTrustsTheExtension)
{
    Bytes file = SmallBmp();
    vex::VexFilePtr handle(BytesFile::Create(file));
    ImageInfo info;
    // Preset so that a failed read can be seen to leave it alone: the width stays 5.
    info.Set(5, 5, vex::kPixelGrey8, 1, 1);

    // Named as TIFF, only the TIFF header is tried: it fails, info unchanged.
    EXPECT_FALSE(ReadImageInfo(handle.get(), info, HeaderLevelInfo, "tif"));
    EXPECT_EQ(info.GetWidth(), 5);
    EXPECT_FALSE(ReadImageInfo(handle.get(), info, HeaderLevelInfo, "veximage"));
    EXPECT_FALSE(ReadImageInfo(handle.get(), info, HeaderLevelInfo, "nothing"));
    // None of the failed reads, nor the successful ones below, moves the file position.
    EXPECT_EQ(handle->Tell(), 0);

    ASSERT_TRUE(ReadImageInfo(handle.get(), info, HeaderLevelInfo, ""));
    EXPECT_EQ(info.GetWidth(), 1);
    EXPECT_TRUE(info.GetFormat().IsId(vex::kPixelBGR8));
    EXPECT_EQ(info.GetXResolution(), 72);
    EXPECT_EQ(handle->Tell(), 0);
    ASSERT_TRUE(ReadImageInfo(handle.get(), info, HeaderLevelInfo, "BMP"));
}

// The save filter lists only the codecs with encoders, so GIF is absent; the open filter lists GIF
// too. The internal codec is in neither. Each entry repeats its first pattern at the end. The open
// filter's first label is the given format with %s replaced by the plain pattern list, and an
// empty format gives "All Formats (...)".
TEST_P(Registry, FileDialogFilters)
{
    const std::string patterns = "*.tif;*.tiff;*.png;*.ping;*.jpg;*.jpeg;*.jpe;*.jfif;*.jif;*.bmp;*.dib;"
                                 "*.tga;*.targa;*.tpic;*.vda;*.icb;*.vst;*.gif";
    const std::string writers =
        "TIFF - Tagged Image File Format (*.tif;*.tiff)|*.tif;*.tiff;*.tif"
        "|PNG - Portable Network Graphics (*.png;*.ping)|*.png;*.ping;*.png"
        "|JPEG - JFIF Compliant (*.jpg;*.jpeg;*.jpe;*.jfif;*.jif)|*.jpg;*.jpeg;*.jpe;*.jfif;*.jif;*.jpg"
        "|BMP - Windows Bitmap (*.bmp;*.dib)|*.bmp;*.dib;*.bmp"
        "|TGA - Truevision Targa (*.tga;*.targa;*.tpic;*.vda;*.icb;*.vst)"
        "|*.tga;*.targa;*.tpic;*.vda;*.icb;*.vst;*.tga";
    // The open filter's labels read as the save filter's; its patterns
    // match either case.
    const std::string readers =
        "TIFF - Tagged Image File Format (*.tif;*.tiff)|*.[tT][iI][fF];*.[tT][iI][fF][fF];*.[tT][iI][fF]"
        "|PNG - Portable Network Graphics (*.png;*.ping)|*.[pP][nN][gG];*.[pP][iI][nN][gG];*.[pP][nN][gG]"
        "|JPEG - JFIF Compliant (*.jpg;*.jpeg;*.jpe;*.jfif;*.jif)|*.[jJ][pP][gG];*.[jJ][pP][eE][gG];"
        "*.[jJ][pP][eE];*.[jJ][fF][iI][fF];*.[jJ][iI][fF];*.[jJ][pP][gG]"
        "|BMP - Windows Bitmap (*.bmp;*.dib)|*.[bB][mM][pP];*.[dD][iI][bB];*.[bB][mM][pP]"
        "|TGA - Truevision Targa (*.tga;*.targa;*.tpic;*.vda;*.icb;*.vst)"
        "|*.[tT][gG][aA];*.[tT][aA][rR][gG][aA];*.[tT][pP][iI][cC];*.[vV][dD][aA];*.[iI][cC][bB];"
        "*.[vV][sS][tT];*.[tT][gG][aA]"
        "|GIF - Graphics Interchange Format (*.gif)|*.[gG][iI][fF]";
    const std::string allPatterns =
        "*.[tT][iI][fF];*.[tT][iI][fF][fF];*.[pP][nN][gG];*.[pP][iI][nN][gG];*.[jJ][pP][gG];*.[jJ][pP][eE][gG];"
        "*.[jJ][pP][eE];*.[jJ][fF][iI][fF];*.[jJ][iI][fF];*.[bB][mM][pP];*.[dD][iI][bB];*.[tT][gG][aA];"
        "*.[tT][aA][rR][gG][aA];*.[tT][pP][iI][cC];*.[vV][dD][aA];*.[iI][cC][bB];*.[vV][sS][tT];*.[gG][iI][fF]";

    EXPECT_EQ(std::string(GetOpenFileFilter("").c_str()),
              "All Formats (" + patterns + ")|" + allPatterns + "|" + readers + "|All Files (*.*)|*.*");
    EXPECT_EQ(std::string(GetOpenFileFilter("Images: %s").c_str()),
              "Images: " + patterns + "|" + allPatterns + "|" + readers + "|All Files (*.*)|*.*");
    EXPECT_EQ(std::string(GetSaveFileFilter().c_str()), writers);
}

// The label and the patterns of each entry of a dialog filter, in order.
std::vector<std::pair<std::string, std::string>> FilterEntries(const std::string& filter)
{
    std::vector<std::pair<std::string, std::string>> entries;
    size_t at = 0;
    while (at <= filter.size()) {
        const size_t bar = filter.find('|', at);
        const size_t end = bar == std::string::npos ? filter.size() : filter.find('|', bar + 1);
        if (bar == std::string::npos)
            break;
        entries.emplace_back(filter.substr(at, bar - at),
                             filter.substr(bar + 1, (end == std::string::npos ? filter.size() : end) - bar - 1));
        // When the last patterns ran to the end, at moves past the size so that the loop stops.
        at = end == std::string::npos ? filter.size() + 1 : end + 1;
    }
    return entries;
}

// Whether one of the ";"-separated glob patterns matches the name, letter
// for letter as the file chooser matches.
bool PatternsMatch(const std::string& patterns, const std::string& name)
{
    size_t at = 0;
    while (true) {
        const size_t end = patterns.find(';', at);
        const std::string pattern = patterns.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
            return true;
        if (end == std::string::npos)
            return false;
        at = end + 1;
    }
}

// With 8 entries (All Formats, the six readable formats, All Files), each name must match All
// Formats exactly when its extension is known, and always match All Files. Of the per-format
// entries it must match only the one whose label starts with its format. "photo.JPG.txt" shows
// that a pattern must match up to the end of the name.
TEST_P(Registry, TheOpenFilterListsAnExtensionInEitherCase)
{
    // Cameras write ".JPG"; a name opens whatever the case of its extension,
    // so the dialog lists it under "All Formats" and under its own format.
    const struct {
        const char* name;
        const char* format;  // the start of the format's label; null: none
    } cases[] = {
        {"PHOTO.JPG", "JPEG"}, {"Mixed.Jpg", "JPEG"}, {"scan.jPeG", "JPEG"}, {"IMAGE.TIF", "TIFF"},
        {"x.GIF", "GIF"},      {"a.png", "PNG"},      {"B.TARGA", "TGA"},    {"notes.TXT", nullptr},
        {"photo.JPG.txt", nullptr},
    };
    const auto entries = FilterEntries(GetOpenFileFilter("").c_str());
    ASSERT_EQ(entries.size(), 8u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PatternsMatch(entries.front().second, c.name), c.format != nullptr) << entries.front().second;
        EXPECT_TRUE(PatternsMatch(entries.back().second, c.name)) << "All Files";
        for (size_t i = 1; i + 1 < entries.size(); ++i) {
            // rfind with position 0 is a prefix test on the label.
            const bool own = c.format != nullptr && entries[i].first.rfind(c.format, 0) == 0;
            EXPECT_EQ(PatternsMatch(entries[i].second, c.name), own) << entries[i].first;
        }
    }
}

// The guard's destructor sets language 0 on every exit, including an ASSERT's early return, so the
// language chosen here does not outlive the test.
TEST_P(Registry, TheOpenFilterSpeaksTheInterfaceLanguage)
{
    // The dialog shows the labels of the all-formats and all-files entries;
    // the codecs' own names stay as they are in every language.
    struct EnglishAgain {
        ~EnglishAgain() { vex::SetLanguage(0); }
    } englishAgain;
    vex::SetLanguage(vex::FindLanguage("de_DE", false));
    const std::string german = GetOpenFileFilter("").c_str();
    EXPECT_EQ(german.rfind("Alle Formate (*.tif;*.tiff;", 0), 0u) << german;
    EXPECT_NE(german.find("|TIFF - Tagged Image File Format (*.tif;*.tiff)|"), std::string::npos) << german;
    EXPECT_TRUE(german.ends_with("|Alle Dateien (*.*)|*.*")) << german;

    // Every language after 0 must translate both labels, and the filter must use the translations.
    for (int language = 1; language < vex::GetLanguageCount(); ++language) {
        SCOPED_TRACE(vex::GetLanguageCode(language));
        vex::SetLanguage(language);
        const std::string allFormats = vex::Translate("All Formats (%s)");
        const std::string allFiles = vex::Translate("All Files (*.*)");
        EXPECT_NE(allFormats, "All Formats (%s)");
        EXPECT_NE(allFiles, "All Files (*.*)");
        const std::string filter = GetOpenFileFilter("").c_str();
        // The translated label is cut at its %s, so the check holds wherever a language places the
        // pattern list.
        const size_t patterns = allFormats.find("%s");
        ASSERT_NE(patterns, std::string::npos);
        EXPECT_EQ(filter.rfind(allFormats.substr(0, patterns) + "*.tif;", 0), 0u) << filter;
        EXPECT_TRUE(filter.ends_with("|" + allFiles + "|*.*")) << filter;
    }
}

// Writer indices count only codecs with encoders, in registration order: TIFF 0, PNG 1, JPEG 2,
// BMP 3, TGA 4, internal 5, with GIF skipped. 6 and -1 are out of range and give an empty
// extension. Otherwise the first extension of the codec's list is returned.
TEST_P(Registry, WriterIndices)
{
    const std::pair<int, const char*> extensions[] = {{0, "tif"},      {3, "bmp"}, {4, "tga"},
                                                      {5, "veximage"}, {6, ""},    {-1, ""}};
    for (auto [index, extension] : extensions)
        EXPECT_EQ(std::string(GetWriterExtension(index).c_str()), extension) << index;
    // FindWriterIndex matches any entry of a list regardless of case ("targa", "JPE"); a read-only
    // format gives -1.
    EXPECT_EQ(FindWriterIndex("gif"), -1);
    EXPECT_EQ(FindWriterIndex("targa"), 4);
    EXPECT_EQ(FindWriterIndex("JPE"), 2);
    EXPECT_EQ(FindWriterIndex("unknown"), -1);
}

// A small image written by the codec's own encoder.
Bytes EncodedImage(const FormatCodec& codec)
{
    ImageInfo description;
    // 2 x 2 BGR8 pixels, so each row is 6 bytes (2 pixels x 3 bytes), all 0x80.
    description.Set(2, 2, vex::kPixelBGR8, 72, 72);
    const std::vector<Bytes> rows(2, Bytes(6, 0x80));
    Bytes file;
    EXPECT_TRUE(codectest::EncodeRows(codec, description, rows, vex::kPixelBGR8, file))
        << codec.GetDescription().c_str();
    return file;
}

// The PNG comes from the application's encoder in both sets, and in both sets probing settles on
// the codec listing png;ping.
TEST_P(Registry, AFileIsReadAsItsExtensionSaysAndProbedOnlyWithoutOne)
{
    // A PNG named as TIFF: only the TIFF header is tried.
    Bytes file = EncodedImage(*CreatePngCodec());
    vex::VexFilePtr handle(BytesFile::Create(file));
    ImageInfo info;
    EXPECT_FALSE(ReadImageInfo(handle.get(), info, HeaderLevelInfo, "tif"));
    // A failed read leaves a fresh ImageInfo at width 0.
    EXPECT_EQ(info.GetWidth(), 0);
    EXPECT_EQ(handle->Tell(), 0);
    ASSERT_TRUE(ReadImageInfo(handle.get(), info, HeaderLevelInfo, ""));
    EXPECT_GT(info.GetWidth(), 0);
    EXPECT_EQ(std::string(FindCodecForFile(handle.get())->GetExtensions().c_str()), "png;ping");
}

TEST_F(ApplicationRegistry, EveryCodecDescribesItsFormat)
{
    struct Row {
        const char* description;
        const char* extensions;
        // Four characters and the terminating zero.
        const char fileType[5];
        bool decodes, encodes, internal;
    };
    // In registration order.
    const Row table[] = {
        {"TIFF - Tagged Image File Format", "tif;tiff", "TIFF", true, true, false},
        {"PNG - Portable Network Graphics", "png;ping", "PNGf", true, true, false},
        {"JPEG - JFIF Compliant", "jpg;jpeg;jpe;jfif;jif", "JPEG", true, true, false},
        {"BMP - Windows Bitmap", "bmp;dib", "BMP ", true, true, false},
        {"TGA - Truevision Targa", "tga;targa;tpic;vda;icb;vst", "TPIC", true, true, false},
        {"GIF - Graphics Interchange Format", "gif", "GIFf", true, false, false},
        {"VexImage", "veximage", "VEXI", true, true, true},
    };
    // The registry's order must match the table row by row.
    ASSERT_EQ(GetCodecCount(), std::size(table));
    for (uint32_t i = 0; i < GetCodecCount(); ++i) {
        const FormatCodec& codec = *GetCodec(i);
        const Row& row = table[i];
        EXPECT_EQ(std::string(codec.GetDescription().c_str()), row.description) << i;
        EXPECT_EQ(std::string(codec.GetExtensions().c_str()), row.extensions) << i;
        EXPECT_EQ(codec.GetFileType(), FourCharCode(row.fileType)) << row.description;
        EXPECT_EQ(codec.CanDecode(), row.decodes) << row.description;
        EXPECT_EQ(codec.CanEncode(), row.encodes) << row.description;
        EXPECT_EQ(codec.IsInternal(), row.internal) << row.description;
    }
}

// Only writers that are not internal are tried. The probe must return this very codec object, so
// any codec registered earlier that also accepts the file fails the test.
TEST_F(ApplicationRegistry, ProbingFindsEveryFormatByItsHeader)
{
    // What each writer produces must be recognised as its own format, and by
    // no codec registered before it.
    for (uint32_t i = 0; i < GetCodecCount(); ++i) {
        const FormatCodec& writer = *GetCodec(i);
        if (writer.IsInternal() || !writer.CanEncode())
            continue;
        Bytes file = EncodedImage(writer);
        vex::VexFilePtr handle(BytesFile::Create(file));
        EXPECT_EQ(FindCodecForFile(handle.get()), &writer) << writer.GetDescription().c_str();
        EXPECT_EQ(handle->Tell(), 0);
    }
    // GIF has no writer: a 1 x 1 image made by hand.
    Bytes gif = {'G', 'I',  'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 255,  255, 255, 0,   0,
                 0,   0x2C, 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x44, 1,   0,   0x3B};
    vex::VexFilePtr handle(BytesFile::Create(gif));
    const FormatCodec* codec = FindCodecForFile(handle.get());
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(std::string(codec->GetExtensions().c_str()), "gif");
}

// DeleteAllCodecs destroys codecs in reverse order of registration, as the destructor log shows,
// and it empties the count.
TEST(RegistryLifetime, DeletesLastRegisteredFirst)
{
    deletedCodecs.clear();
    RegisterCodec(&CreateTif);
    RegisterCodec(&CreatePng);
    RegisterCodec(&CreateGif);
    EXPECT_EQ(GetCodecCount(), 3u);
    DeleteAllCodecs();
    EXPECT_EQ(GetCodecCount(), 0u);
    EXPECT_EQ(deletedCodecs, (std::vector<std::string>{"gif", "png;ping", "tif;tiff"}));
}

// A trailing ';' gives an empty third entry, so the list is split at every semicolon and empty
// pieces are kept.
TEST(RegistryCodec, ExtensionListSplitsAtSemicolons)
{
    StandInCodec codec("x", "a;bb;", "XX", false);
    vex::StringArray list;
    codec.GetExtensionList(list);
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(std::string(list[1].c_str()), "bb");
    EXPECT_EQ(std::string(list[2].c_str()), "");
    EXPECT_TRUE(codec.CanDecode());
    EXPECT_FALSE(codec.CanEncode());
    // FourCharCode puts the first character in the high byte: 'B' 0x42, 'M' 0x4D, 'P' 0x50, ' '
    // 0x20.
    EXPECT_EQ(FourCharCode("BMP "), 0x424D5020u);
    deletedCodecs.clear();
}

}  // namespace

namespace {

// Packs the variable arguments into a va_list so that TiffErrorHandler can be called directly;
// va_end closes the list after its single use.
void CallTiffError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    TiffErrorHandler("module", format, arguments);
    va_end(arguments);
}

// The leading ": " is trimmed and the module name does not appear in the message. A 600-character
// message reaches the sink cut to 511 characters.
TEST(TiffReportHandlers, MessagesReachTheSinkTrimmedAndCut)
{
    CallTiffError(": %s is %d", "tag", 7);
    EXPECT_EQ(GetLastReportMessage(), "tag is 7");
    const std::string long600(600, 'x');
    CallTiffError("%s", long600.c_str());
    EXPECT_EQ(GetLastReportMessage(), std::string(511, 'x'));
}

}  // namespace
