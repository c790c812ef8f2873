// The decoder and encoder frame: states, row conversion, the size guard,
// closing, the report sink and the choice of output format.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstring>
#include <vector>

#include "codec_test_support.h"
#include "imagecodec/formatcodec.h"

namespace {

using codectest::Bytes;
using codectest::BytesFile;

// ---- a decoder that makes up its pixels ----

class FakeDecoder : public FormatDecoder {
public:
    // The 4 x 3 BGR8 defaults are what the decoder tests expect unless they change them: three
    // rows, twelve bytes each.
    int32_t width = 4;
    int32_t height = 3;
    vex::PixelFormat format = vex::kPixelBGR8;
    bool headerFails = false;
    int fillByte = -1;  // 0..255: every row byte has this value
    int onCloseCalls = 0;
    // Holds the level passed to the latest ReadHeader, or -1 before any call. Open is expected to
    // pass HeaderLevelPrepare and Test to pass HeaderLevelIdentify.
    int lastLevel = -1;

    // Reads exactly two bytes. A short read fails with "File truncated"; a forced failure or any
    // bytes other than 'F','K' fails with "Unknown header".
    bool ReadHeader(int level) override
    {
        lastLevel = level;
        uint8_t magic[2];
        if (!ReadExact(magic, 2))
            return Fail("File truncated");
        if (headerFails || magic[0] != 'F' || magic[1] != 'K')
            return Fail("Unknown header");
        // At the identify level only the magic is checked and no size is set, so Test never needs
        // width or height.
        if (level > HeaderLevelIdentify)
            SetInfo(width, height, format, 72, 72);
        return true;
    }
    bool BeginRead() override { return true; }
    // Every byte of row y is y * 16 + its index within the row.
    bool ReadRow(int32_t y, LineBuffer& line) override
    {
        // With fillByte unset, the value wraps to 8 bits. For example, row 1 of a 2-pixel BGR8 row
        // gives 16, 17, 18, 19, 20, 21.
        for (uint64_t i = 0; i < line.GetBytesPerLine(); ++i)
            line.GetData()[i] = static_cast<uint8_t>(fillByte >= 0 ? fillByte : y * 16 + static_cast<int>(i));
        return true;
    }
    // Counts calls so tests can check how often the frame finishes the decoder, including after a
    // failed header.
    bool OnClose() override
    {
        ++onCloseCalls;
        return true;
    }
};

// ---- an encoder that records what it is asked to do ----

struct EncoderLog {
    int headers = 0;
    // A copy of every row that reached WriteRow and passed the failAtRow check, in the order the
    // rows arrived.
    std::vector<Bytes> rows;
    // The IsLastRow answer seen at each logged row, in step with rows.
    std::vector<bool> lastRowFlags;
    int onCloseCalls = 0;
};

// Keeps a reference to the log, so the log must be declared before the encoder and outlive it, as
// each test does.
class FakeEncoder : public FormatEncoder {
public:
    explicit FakeEncoder(EncoderLog& log) : log_(log) {}

    bool allowLarge = true;
    bool headerFails = false;
    // A zero-based row index, compared with the number of rows already logged. The default of -1
    // can never match, so no row fails.
    int failAtRow = -1;
    bool onCloseResult = true;
    // Order matters because ties go to the earlier candidate. For example, a 48-bit BGR image gets
    // RGB8, the first entry.
    std::vector<vex::PixelFormat> formats = {vex::kPixelRGB8, vex::kPixelBGR8};

    bool WantsBottomUpRows() const override { return false; }
    int SupportedFormatCount() const override { return static_cast<int>(formats.size()); }
    const vex::PixelFormat* SupportedFormats() const override { return formats.data(); }
    // When false, the frame refuses a width or height above 65500 during Open, before WriteHeader
    // runs.
    bool AllowsLargeImages() const override { return allowLarge; }
    bool WriteHeader() override
    {
        ++log_.headers;
        const uint8_t header[2] = {'F', 'K'};
        // Fail runs only when WriteAll returns false, and its false result becomes the return
        // value. A forced failure writes nothing.
        return headerFails ? Fail("File write error") : WriteAll(header, 2) || Fail("File write error");
    }
    bool WriteRow(const LineBuffer& line) override
    {
        // Checked before logging and writing, so the failing row appears neither in the log nor in
        // the output.
        if (static_cast<int>(log_.rows.size()) == failAtRow)
            return Fail("File write error");
        log_.lastRowFlags.push_back(IsLastRow());
        log_.rows.emplace_back(line.GetData(), line.GetData() + line.GetBytesPerLine());
        // With the output capped at five bytes, the header takes two and the first BGR8 pixel
        // takes three, so the second row's write fails here.
        return WriteAll(line.GetData(), line.GetBytesPerLine()) || Fail("File write error");
    }
    bool OnClose() override
    {
        ++log_.onCloseCalls;
        // Lets a test make finishing fail even though every row was written.
        return onCloseResult;
    }

private:
    EncoderLog& log_;
};

// Builds a description at 72 dpi in both directions; only the size and format vary between tests.
ImageInfo Description(int32_t width, int32_t height, vex::PixelFormat format)
{
    ImageInfo info;
    info.Set(width, height, format, 72, 72);
    return info;
}

// ---- choosing the output format ----

TEST(ChooseNearestFormat, PicksTheCheapestCandidate)
{
    // The formats are plain ids, turned into PixelFormat values when the candidate list is built.
    struct Case {
        const char* what;
        int wanted;
        std::vector<int> candidates;
        int expected;
    };
    const Case cases[] = {
        {"16-bit RGB: colour kept, depth reduced", vex::kPixelBGR16, {10, 19, 23}, 19},
        {"the larger reduction of depth costs less", vex::kPixelGrey16, {7, 10}, 7},
        {"ties go to the earlier candidate", vex::kPixelGrey8, {19, 20, 22}, 19},
        {"an exact match wins at once", vex::kPixelBGRA8, {10, 20, 21, 22}, 22},
        {"alpha is kept when offered", vex::kPixelBGRA16, {10, 20, 22}, 22},
        {"a palette never stands in for colour", vex::kPixelBGR8, {5, 10}, 10},
        {"a palette image goes to colour", vex::kPixelPalette8, {10, 20, 22}, 20},
        {"CMYK is skipped while switched off", vex::kPixelBGR8, {23, 10}, 10},
        {"only CMYK offered: the first entry", vex::kPixelBGR8, {23}, 23},
        {"an exact CMYK match is still taken", vex::kPixelCMYK8, {20, 23}, 23},
    };
    for (const auto& c : cases) {
        // Builds a vector of PixelFormat from the id range, because ChooseNearestFormat takes a
        // pointer and a count.
        std::vector<vex::PixelFormat> list(c.candidates.begin(), c.candidates.end());
        const vex::PixelFormat chosen =
            ChooseNearestFormat(list.data(), static_cast<int>(list.size()), c.wanted);
        EXPECT_TRUE(chosen.IsId(c.expected)) << c.what << ": got " << chosen.GetId();
    }
}

// A one-entry list holding a default-constructed format returns the wanted format unchanged, even
// one no codec here offers.
TEST(ChooseNearestFormat, ListOfOneInvalidFormatAcceptsAnything)
{
    const vex::PixelFormat anything[] = {vex::PixelFormat()};
    EXPECT_TRUE(ChooseNearestFormat(anything, 1, vex::kPixelRgb565).IsId(vex::kPixelRgb565));
}

// ---- encoder states ----

TEST(FormatEncoder, RowFailureFailsForGoodAndSkipsFinishing)
{
    EncoderLog log;
    FakeEncoder encoder(log);
    // With six rows and a failure at index 3, the failure comes partway through the image, after
    // three good rows.
    encoder.failAtRow = 3;
    Bytes out;
    ASSERT_TRUE(encoder.Open(BytesFile::Create(out), Description(2, 6, vex::kPixelBGR8)));
    EXPECT_EQ(encoder.GetState(), FormatStateOpen);
    // Six bytes make one row of 2 BGR8 pixels at 3 bytes each.
    Bytes pixels(6, 0);
    LineBuffer line(2, vex::kPixelBGR8, pixels.data());
    for (int y = 0; y < 3; ++y)
        ASSERT_TRUE(encoder.WriteLine(line)) << y;
    EXPECT_FALSE(encoder.WriteLine(line));
    EXPECT_EQ(encoder.GetState(), FormatStateFailed);
    // After a failure, further writes and Close both return false, and OnClose never runs.
    EXPECT_EQ(encoder.GetFile(), nullptr);  // released at once
    EXPECT_FALSE(encoder.WriteLine(line));
    EXPECT_FALSE(encoder.Close());
    EXPECT_EQ(log.onCloseCalls, 0);
    EXPECT_EQ(log.rows.size(), 3u);
}

// The limit for formats without large-image support is 65500 in each dimension; one pixel more in
// either dimension is refused.
TEST(FormatEncoder, SizeGuardForStandardImages)
{
    struct Case {
        bool allowLarge;
        int32_t width, height;
        bool opens;
    };
    const Case cases[] = {
        {false, 65500, 10, true},
        {false, 65501, 10, false},
        {false, 10, 65501, false},
        {true, 70000, 10, true},
    };
    for (const auto& c : cases) {
        EncoderLog log;
        FakeEncoder encoder(log);
        encoder.allowLarge = c.allowLarge;
        Bytes out;
        // Clears the last message, so the check below sees only what this Open reported.
        ClearLastReportMessage();
        EXPECT_EQ(encoder.Open(BytesFile::Create(out), Description(c.width, c.height, vex::kPixelBGR8)),
                  c.opens)
            << c.width << " x " << c.height;
        if (!c.opens) {
            EXPECT_EQ(GetLastReportMessage(), "Image is too large for image format");
            EXPECT_EQ(encoder.GetState(), FormatStateFailed);
            EXPECT_EQ(encoder.GetFile(), nullptr);
            // No header was written, which shows the size guard runs before WriteHeader.
            EXPECT_EQ(log.headers, 0);
        }
        // Called in every case, whether or not Open succeeded; its result is not checked here.
        encoder.Close();
    }
}

TEST(FormatEncoder, CloseReportsWhetherTheFileWasFinished)
{
    {
        EncoderLog log;
        FakeEncoder encoder(log);
        Bytes out;
        ASSERT_TRUE(encoder.Open(BytesFile::Create(out), Description(1, 1, vex::kPixelBGR8)));
        Bytes pixel(3, 9);
        ASSERT_TRUE(encoder.WriteLine(LineBuffer(1, vex::kPixelBGR8, pixel.data())));
        EXPECT_TRUE(encoder.Close());
        // A second Close returns the same true result without calling OnClose again. Closing also
        // releases the image description.
        EXPECT_TRUE(encoder.Close());  // closing twice finishes once
        EXPECT_EQ(log.onCloseCalls, 1);
        EXPECT_EQ(encoder.GetInfo(), nullptr);
    }
    {
        // A codec that cannot finish its file (a trailer that did not fit).
        EncoderLog log;
        FakeEncoder encoder(log);
        // OnClose returning false makes Close return false after an Open that succeeded.
        encoder.onCloseResult = false;
        Bytes out;
        ASSERT_TRUE(encoder.Open(BytesFile::Create(out), Description(1, 1, vex::kPixelBGR8)));
        EXPECT_FALSE(encoder.Close());
    }
    {
        // The file itself does not close cleanly: the output cannot be trusted.
        EncoderLog log;
        FakeEncoder encoder(log);
        Bytes out;
        // Here the codec finishes normally, but the file's own close fails, and that alone makes
        // Close return false.
        ASSERT_TRUE(encoder.Open(BytesFile::CreateFailingClose(out), Description(1, 1, vex::kPixelBGR8)));
        Bytes pixel(3, 9);
        ASSERT_TRUE(encoder.WriteLine(LineBuffer(1, vex::kPixelBGR8, pixel.data())));
        EXPECT_FALSE(encoder.Close());
        EXPECT_EQ(log.onCloseCalls, 1);
    }
    {
        // A header that failed is never finished.
        EncoderLog log;
        FakeEncoder encoder(log);
        // WriteHeader fails after the size guard passes. The encoder ends up failed with its file
        // released, and OnClose is never called.
        encoder.headerFails = true;
        Bytes out;
        EXPECT_FALSE(encoder.Open(BytesFile::Create(out), Description(1, 1, vex::kPixelBGR8)));
        EXPECT_TRUE(encoder.HasFailed());
        EXPECT_FALSE(encoder.Close());
        EXPECT_EQ(log.onCloseCalls, 0);
        EXPECT_EQ(encoder.GetFile(), nullptr);
    }
}

TEST(FormatEncoder, FullDiskFailsTheRow)
{
    EncoderLog log;
    FakeEncoder encoder(log);
    Bytes out;
    // Room for the header and one row of three bytes, then the disk is full.
    ASSERT_TRUE(encoder.Open(BytesFile::Create(out, 5), Description(1, 2, vex::kPixelBGR8)));
    Bytes pixel(3, 1);
    EXPECT_TRUE(encoder.WriteLine(LineBuffer(1, vex::kPixelBGR8, pixel.data())));
    // This row needs bytes 6 to 8 of a 5-byte limit, so WriteAll fails. The failure then makes
    // Close return false.
    EXPECT_FALSE(encoder.WriteLine(LineBuffer(1, vex::kPixelBGR8, pixel.data())));
    EXPECT_FALSE(encoder.Close());
}

TEST(FormatEncoder, RowsArriveInTheChosenFormatAndAreCounted)
{
    EncoderLog log;
    FakeEncoder encoder(log);
    Bytes out;
    // 48-bit RGB is not offered; 24-bit with R first is the nearest.
    ASSERT_TRUE(encoder.Open(BytesFile::Create(out), Description(2, 3, vex::kPixelBGR16)));
    EXPECT_TRUE(encoder.GetInfo()->GetFormat().IsId(vex::kPixelRGB8));
    // Two BGR8 pixels. The frame converts them into the chosen RGB8, so each triple arrives
    // reversed: 1,2,3 becomes 3,2,1.
    Bytes bgr = {1, 2, 3, 4, 5, 6};
    for (int y = 0; y < 3; ++y)
        ASSERT_TRUE(encoder.WriteLine(LineBuffer(2, vex::kPixelBGR8, bgr.data())));
    // The height is 3, so a fourth row is refused before it reaches WriteRow.
    EXPECT_FALSE(encoder.WriteLine(LineBuffer(2, vex::kPixelBGR8, bgr.data())));  // past the height
    ASSERT_EQ(log.rows.size(), 3u);
    EXPECT_EQ(log.rows[0], (Bytes{3, 2, 1, 6, 5, 4}));
    // IsLastRow is true only while the third of three rows is being written.
    EXPECT_EQ(log.lastRowFlags, (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(encoder.Close());
}

TEST(FormatEncoder, ShortRowFromCallerIsWidenedNotOverrun)
{
    EncoderLog log;
    FakeEncoder encoder(log);
    Bytes out;
    ASSERT_TRUE(encoder.Open(BytesFile::Create(out), Description(4, 1, vex::kPixelBGR8)));
    Bytes two = {1, 2, 3, 4, 5, 6};
    // The caller's row holds 2 pixels of a 4-pixel image. The row the codec gets still has the
    // full 4 x 3 = 12 bytes, and the caller's shorter buffer is not read past its end.
    ASSERT_TRUE(encoder.WriteLine(LineBuffer(2, vex::kPixelBGR8, two.data())));
    ASSERT_EQ(log.rows.size(), 1u);
    EXPECT_EQ(log.rows[0].size(), 12u);
    EXPECT_TRUE(encoder.Close());
}

// ---- decoder states ----

Bytes FakeFile()
{
    // Only the two magic bytes, so a single header read consumes the whole file.
    return Bytes{'F', 'K'};
}

// A fake decoder attached to a file of its own; set its fields, then open it.
struct AttachedFake {
    Bytes file = FakeFile();
    vex::VexFilePtr handle{BytesFile::Create(file)};
    FakeDecoder decoder;

    // Attaches without opening, so each test can change the fake's fields before calling Open.
    AttachedFake() { decoder.AttachFile(handle.get()); }
};

TEST(FormatDecoder, ReadsEveryRowThenStops)
{
    AttachedFake fake;
    EXPECT_EQ(fake.decoder.GetState(), FormatStateFileAttached);
    ASSERT_TRUE(fake.decoder.Open());
    EXPECT_EQ(fake.decoder.GetState(), FormatStateOpen);
    EXPECT_EQ(fake.decoder.lastLevel, HeaderLevelPrepare);
    LineBuffer line(4, vex::kPixelBGR8);
    for (int y = 0; y < 3; ++y) {
        ASSERT_TRUE(fake.decoder.ReadLine(line));
        // The first byte of row y is y * 16, so this checks that rows arrive in order, top to
        // bottom.
        EXPECT_EQ(line.GetData()[0], y * 16);
    }
    // A sentinel value that shows a read past the last row leaves the buffer untouched.
    line.GetData()[0] = 0xEE;
    EXPECT_FALSE(fake.decoder.ReadLine(line));
    EXPECT_EQ(line.GetData()[0], 0xEE);  // untouched
    EXPECT_EQ(fake.decoder.GetRow(), 3);
    fake.decoder.Close();
    EXPECT_EQ(fake.decoder.GetState(), FormatStateClosed);
    EXPECT_EQ(fake.decoder.onCloseCalls, 1);
    EXPECT_EQ(fake.decoder.GetInfo(), nullptr);
}

TEST(FormatDecoder, FailedHeaderLeavesDecoderClosedAndFailed)
{
    Bytes file = {'X', 'X'};
    vex::VexFilePtr handle(BytesFile::Create(file));
    FakeDecoder decoder;
    decoder.AttachFile(handle.get());
    ClearLastReportMessage();
    EXPECT_FALSE(decoder.Open());
    EXPECT_EQ(GetLastReportMessage(), "Unknown header");
    EXPECT_EQ(decoder.GetState(), FormatStateFailed);
    // The frame calls OnClose once even though the header failed. Any later read is refused.
    EXPECT_EQ(decoder.onCloseCalls, 1);
    LineBuffer line(4, vex::kPixelBGR8);
    EXPECT_FALSE(decoder.ReadLine(line));
}

// Each size has a zero or negative dimension. The fake only ever reports "File truncated" or
// "Unknown header", so "Unknown image type" comes from the frame's own check of what SetInfo
// received.
TEST(FormatDecoder, ImpossibleSizesFromACodecAreRefused)
{
    const std::pair<int32_t, int32_t> sizes[] = {{0, 3}, {4, 0}, {-1, 3}, {4, -7}};
    for (auto [width, height] : sizes) {
        // A fresh fake for each case, so each Open reads the magic from the start of its own file.
        AttachedFake fake;
        fake.decoder.width = width;
        fake.decoder.height = height;
        ClearLastReportMessage();
        EXPECT_FALSE(fake.decoder.Open()) << width << " x " << height;
        EXPECT_EQ(GetLastReportMessage(), "Unknown image type");
    }
}

TEST(FormatDecoder, RowsAreConvertedIntoTheCallersFormat)
{
    AttachedFake fake;
    fake.decoder.width = 2;
    ASSERT_TRUE(fake.decoder.Open());
    LineBuffer rgb(2, vex::kPixelRGB8);
    ASSERT_TRUE(fake.decoder.ReadLine(rgb));
    // Row 0 holds BGR bytes 0..5; converted to RGB, each triple swaps its ends, giving
    // 2,1,0,5,4,3.
    EXPECT_EQ(Bytes(rgb.GetData(), rgb.GetData() + 6), (Bytes{2, 1, 0, 5, 4, 3}));
    // A caller's row narrower than the image gets only its own width.
    LineBuffer narrow(1, vex::kPixelBGRA8);
    // This is the second read, so it returns row 1. Its first BGR pixel is 16,17,18, and alpha is
    // added as 255.
    ASSERT_TRUE(fake.decoder.ReadLine(narrow));
    EXPECT_EQ(Bytes(narrow.GetData(), narrow.GetData() + 4), (Bytes{16, 17, 18, 255}));
    fake.decoder.Close();
}

TEST(FormatDecoder, UnusedFourthByteNeverBecomesAlpha)
{
    // Most files leave the fourth byte of "32 bit RGB" pixels at zero; read
    // into a layout with alpha, such rows must still be opaque.
    AttachedFake fake;
    fake.decoder.width = 2;
    fake.decoder.format = vex::kPixelBGRX8;
    fake.decoder.fillByte = 0;
    ASSERT_TRUE(fake.decoder.Open());
    LineBuffer argb(2, vex::kPixelBGRA8);
    ASSERT_TRUE(fake.decoder.ReadLine(argb));
    // Both pixels come back with zero colour and alpha 255, not alpha 0.
    EXPECT_EQ(Bytes(argb.GetData(), argb.GetData() + 8), (Bytes{0, 0, 0, 255, 0, 0, 0, 255}));
    fake.decoder.Close();
}

TEST(FormatDecoder, CmykIsReportedAsRgbAndConverted)
{
    AttachedFake fake;
    fake.decoder.width = 1;
    fake.decoder.format = vex::kPixelCMYK8;
    ASSERT_TRUE(fake.decoder.Open());
    // The description reports BGR8 while the codec keeps producing CMYK8 rows, which the frame
    // converts.
    EXPECT_TRUE(fake.decoder.GetInfo()->GetFormat().IsId(vex::kPixelBGR8));
    EXPECT_TRUE(fake.decoder.GetNativeFormat().IsId(vex::kPixelCMYK8));
    LineBuffer line(1, vex::kPixelBGR8);
    ASSERT_TRUE(fake.decoder.ReadLine(line));
    // Row 0 is C 0, M 1, Y 2, K 3: the naive conversion gives 255 - c - k.
    EXPECT_EQ(Bytes(line.GetData(), line.GetData() + 3), (Bytes{250, 251, 252}));
    fake.decoder.Close();
}

TEST(FormatDecoder, AlphaIsAssociatedUnlessTheCodecSaysOtherwise)
{
    AttachedFake fake;
    fake.decoder.format = vex::kPixelBGRA8;
    ASSERT_TRUE(fake.decoder.Open());
    EXPECT_EQ(fake.decoder.GetInfo()->GetAlphaKind(), AlphaKindAssociated);
    fake.decoder.Close();
    fake.decoder.format = vex::kPixelBGR8;
    // The first Open consumed both magic bytes, so the file is rewound and attached again before
    // the decoder is reopened as BGR8.
    fake.handle->Seek(0, vex::VexFile::kFromStart);
    fake.decoder.AttachFile(fake.handle.get());
    ASSERT_TRUE(fake.decoder.Open());
    EXPECT_EQ(fake.decoder.GetInfo()->GetAlphaKind(), AlphaKindNotStated);
    fake.decoder.Close();
}

TEST(FormatDecoder, TestKeepsThePositionAndMutesReports)
{
    Bytes file = {'x', 'F', 'K'};
    vex::VexFilePtr handle(BytesFile::Create(file));
    // The magic starts at offset 1, so Test must read from the current position, not from the
    // start of the file.
    handle->Seek(1, vex::VexFile::kFromStart);
    FakeDecoder decoder;
    decoder.AttachFile(handle.get());
    EXPECT_TRUE(decoder.Test());
    // Test puts the file position back where it found it, whether the check succeeds or fails.
    EXPECT_EQ(handle->Tell(), 1);
    handle->Seek(0, vex::VexFile::kFromStart);
    ClearLastReportMessage();
    EXPECT_FALSE(decoder.Test());
    EXPECT_EQ(handle->Tell(), 0);
    // The failing check reported nothing, because Test mutes the decoder's messages while it runs.
    EXPECT_EQ(GetLastReportMessage(), "");
    EXPECT_EQ(decoder.lastLevel, HeaderLevelIdentify);
}

// ---- report sink ----

std::vector<std::string> hookedErrors;

TEST(ReportSink, LevelsAnswersAndHooks)
{
    ClearLastReportMessage();
    // Levels below error return true; error level returns false. A null text returns false too but
    // leaves the last message as it was.
    EXPECT_TRUE(ReportMessage(5, "note"));
    EXPECT_EQ(GetLastReportMessage(), "note");
    EXPECT_FALSE(ReportMessage(ReportLevelError, "broken"));
    EXPECT_EQ(GetLastReportMessage(), "broken");
    EXPECT_FALSE(ReportMessage(ReportLevelError, nullptr));
    EXPECT_EQ(GetLastReportMessage(), "broken");

    hookedErrors.clear();
    SetReportHooks([](const char* m) { hookedErrors.emplace_back(m); }, nullptr, nullptr);
    ReportError("one");
    // Only an error hook is installed, so the warning never reaches hookedErrors.
    ReportWarning("warning only");
    // The previous setting is kept and restored afterwards, so disabling hooks here does not leak
    // into other tests.
    const bool wasOn = SetReportHooksEnabled(false);
    ReportError("two");
    SetReportHooksEnabled(wasOn);
    // Removes the hooks so later tests do not record into the vector. "two" still became the last
    // message while hooks were off.
    SetReportHooks(nullptr, nullptr, nullptr);
    EXPECT_EQ(hookedErrors, (std::vector<std::string>{"one"}));
    EXPECT_EQ(GetLastReportMessage(), "two");
}

TEST(ReportSink, MutedCodecDropsMessages)
{
    FakeDecoder decoder;
    ClearLastReportMessage();
    // Muting returns true here. Afterwards Fail still returns false and Report still returns true,
    // but neither records a message.
    EXPECT_TRUE(decoder.SetReportErrors(false));
    EXPECT_FALSE(decoder.Fail("dropped"));
    EXPECT_TRUE(decoder.Report(1, "dropped"));
    EXPECT_EQ(GetLastReportMessage(), "");
}

// ---- shared helpers ----

TEST(ShouldEmbedIcc, ProfileMustMatchTheOutputModel)
{
    // A real sRGB profile and a grey profile with gamma 2.2, both built and serialised with lcms2.
    const Bytes srgb = codectest::SaveProfile(cmsCreate_sRGBProfile());
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    const Bytes grey = codectest::SaveProfile(cmsCreateGrayProfile(cmsD50_xyY(), gamma));
    cmsFreeToneCurve(gamma);
    const Bytes junk = {1, 2, 3, 4};
    struct Case {
        const Bytes* profile;
        std::vector<vex::PixelFormat> offered;
        bool embed;
    };
    // sRGB is embedded only for plain colour output, the grey profile only for grey output, and
    // bytes that are not a profile never.
    const Case cases[] = {
        {&srgb, {vex::kPixelBGR8}, true},   {&srgb, {vex::kPixelBGRA8}, false},  // no profile with alpha
        {&srgb, {vex::kPixelGrey8}, false}, {&grey, {vex::kPixelGrey8}, true},
        {&junk, {vex::kPixelBGR8}, false},
    };
    for (const auto& c : cases) {
        EncoderLog log;
        FakeEncoder encoder(log);
        encoder.formats = c.offered;
        // The description uses the single offered format, so Open keeps it and the profile is
        // judged against that output model.
        ImageInfo description = Description(1, 1, c.offered[0]);
        description.SetIccProfile(c.profile->data(), c.profile->size(), "p");
        Bytes out;
        ASSERT_TRUE(encoder.Open(BytesFile::Create(out), description));
        EXPECT_EQ(encoder.ShouldEmbedIcc(), c.embed) << c.offered[0].GetId();
        encoder.Close();
    }
}

TEST(ReverseSubBytePixels, ReversesPixelsWithinEachByte)
{
    struct Case {
        int bits;
        bool invert;
        uint8_t in, out;
    };
    // Pixel order within a byte is reversed. For 2 bits, 11 10 01 00 becomes 00 01 10 11. With
    // invert set, 0xA5 reverses to 0x5A, and its complement gives 0xA5 again.
    const Case cases[] = {
        {1, false, 0b10000001, 0b10000001},
        {1, false, 0b11000000, 0b00000011},
        {2, false, 0b11100100, 0b00011011},
        {4, false, 0xA5, 0x5A},
        {4, true, 0xA5, 0xA5},
        {8, false, 0x12, 0x12},
    };
    for (const auto& c : cases) {
        uint8_t b = c.in;
        // Works on one byte in place; at 8 bits per pixel there is nothing to reverse.
        ReverseSubBytePixels(&b, 1, c.bits, c.invert);
        EXPECT_EQ(b, c.out) << c.bits << " bits from " << int(c.in);
    }
}

}  // namespace
