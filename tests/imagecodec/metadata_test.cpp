// Metadata carried from a source file: reading through a VexFile, the Exif
// getters, the update for the output image and the rewrite of a finished file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>

#include "codec_test_support.h"
#include "imagecodec/exivmetadata.h"
#include "imagecodec/imageinfo.h"
#include "imagecodec/metadata.h"
#include "imagecodec/tifcodec/tifcodec.h"
#include "imagecodec/vexfileio.h"
#include "jpeg_test_support.h"
#include "metadata_lookup.h"
#include "support/test_helpers.h"
#include "vex/memfile.h"

namespace {

using jpeg_test::AddSampleMetadata;
using jpeg_test::JpegSpec;
using jpeg_test::MakeJpeg;
using jpeg_test::WithMetadata;
using metadata_test::DatumText;

// Runs once around the whole test program: SetUp before the first test and TearDown after the
// last, so every dmExiv in the tests below uses the metadata library after InitMetadataSupport and
// before ShutdownMetadataSupport.
class MetadataEnvironment : public ::testing::Environment {
public:
    void SetUp() override { InitMetadataSupport(); }
    void TearDown() override { ShutdownMetadataSupport(); }
};
// The registration happens during static initialisation, before main runs the tests; googletest
// takes ownership of the environment it is given.
const auto* const metadataEnvironment = ::testing::AddGlobalTestEnvironment(new MetadataEnvironment);

// A MemFile over a copy of the bytes, closed when the holder goes away.
struct MemFileHolder {
    // The vector is moved into `bytes` before the MemFile is built over its storage. `bytes` is
    // declared before `file`, so `file` is destroyed first and never outlives the memory it points
    // at.
    explicit MemFileHolder(std::vector<uint8_t> data) : bytes(std::move(data))
    {
        file.reset(vex::NewMemFile(bytes.data(), static_cast<int64_t>(bytes.size())));
    }
    std::vector<uint8_t> bytes;
    vex::VexFilePtr file;
};

// Later tests rely on what AddSampleMetadata puts in: Make "TestMaker", Model "Model 7", GPS
// latitude ref "N", IPTC city "Paris" and a headline, XMP creator "Someone" and the comment "a
// comment".
std::vector<uint8_t> SampleJpegWithMetadata()
{
    return WithMetadata(MakeJpeg(JpegSpec{}), AddSampleMetadata);
}

// ---- VexFileIo ----

TEST(VexFileIoTest, StartsAtTheBeginningAndGivesThePositionBack)
{
    MemFileHolder holder(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8});
    // Moving the file to 5 first shows two things: the adapter starts at 0 whatever the file's
    // position is, and the file's position is 5 again once the adapter is gone.
    holder.file->Seek(5, vex::VexFile::kFromStart);
    {
        VexFileIo io(holder.file.get());
        EXPECT_EQ(io.tell(), 0);
        EXPECT_EQ(io.getb(), 1);
        // Seeking to the end lands on 8 of 8 bytes, so the next getb has nothing to return and
        // must give EOF and set the eof flag.
        io.seek(0, Exiv2::BasicIo::end);
        EXPECT_EQ(io.getb(), EOF) << "no byte after the end";
        EXPECT_TRUE(io.eof());
        EXPECT_EQ(io.size(), 8u);
    }
    EXPECT_EQ(holder.file->Tell(), 5);
}

TEST(VexFileIoTest, SeekAnswersOneOnlyWhenASeekFromTheStartMissesItsTarget)
{
    struct Case {
        long offset;
        Exiv2::BasicIo::Position from;
        int answer;
        long landsAt;
    };
    // Each case starts at position 4 in an 8-byte file. For example, {2, cur} lands at 6 and {-3,
    // end} lands at 8 - 3 = 5. Targets past either edge are clamped to 0 or 8, and only a clamped
    // seek from the start answers 1.
    const Case cases[] = {
        {3, Exiv2::BasicIo::beg, 0, 3},  {8, Exiv2::BasicIo::beg, 0, 8},
        {20, Exiv2::BasicIo::beg, 1, 8},  // clamped to the size
        {-4, Exiv2::BasicIo::beg, 1, 0},  // clamped to the start
        {2, Exiv2::BasicIo::cur, 0, 6},   // from position 4
        {20, Exiv2::BasicIo::cur, 0, 8}, {-3, Exiv2::BasicIo::end, 0, 5},
        {5, Exiv2::BasicIo::end, 0, 8},
    };
    for (const Case& c : cases) {
        MemFileHolder holder(std::vector<uint8_t>(8, 0));
        VexFileIo io(holder.file.get());
        io.seek(4, Exiv2::BasicIo::beg);
        EXPECT_EQ(io.seek(c.offset, c.from), c.answer) << "offset " << c.offset << " from " << c.from;
        EXPECT_EQ(io.tell(), c.landsAt) << "offset " << c.offset << " from " << c.from;
    }
}

TEST(VexFileIoTest, ReadNeverAllocatesMoreThanTheFileHolds)
{
    MemFileHolder holder(std::vector<uint8_t>{10, 11, 12, 13, 14});
    VexFileIo io(holder.file.get());
    // From position 2 of five bytes, only 3 bytes remain. Any requested length above that, up to
    // LONG_MAX, must give exactly those 3 bytes.
    io.seek(2, Exiv2::BasicIo::beg);
    // A length field in a crafted file can claim any size.
    Exiv2::DataBuf data = io.read(LONG_MAX);
    ASSERT_EQ(data.size_, 3);
    EXPECT_EQ(data.pData_[0], 12);
    EXPECT_EQ(data.pData_[2], 14);
    EXPECT_EQ(io.read(100).size_, 0) << "nothing left";
    // A negative length yields an empty buffer rather than a huge or failed allocation.
    EXPECT_EQ(io.read(-1).size_, 0);
}

TEST(VexFileIoTest, MappingsLeftOpenAreReleased)
{
    MemFileHolder holder(std::vector<uint8_t>{1, 2, 3});
    {
        VexFileIo io(holder.file.get());
        // The first mapping is indexed directly; byte 1 of {1, 2, 3} is 2.
        EXPECT_EQ(io.mmap()[1], 2);
        // Mapping twice and unmapping once leaves one use counted inside the adapter.
        io.mmap();
        io.munmap();
        // One use is still counted and must be given back by the destructor.
    }
    // The test reads a zero from this extra Unmap as meaning the adapter's destructor already
    // released the last mapping.
    EXPECT_EQ(holder.file->Unmap(), 0) << "no mapping may be left outstanding";
}

TEST(VexFileIoTest, WritesGoToTheFile)
{
    vex::VexFilePtr file(vex::NewEmptyMemFile());
    {
        VexFileIo io(file.get());
        const Exiv2::byte bytes[] = {7, 8, 9};
        EXPECT_EQ(io.write(bytes, 3), 3);
        // putb answers with the byte it wrote, so the file ends up with 3 + 1 = 4 bytes.
        EXPECT_EQ(io.putb(200), 200);
    }
    EXPECT_EQ(file->GetSize(), 4);
}

// ---- reading ----

TEST(MetadataReadTest, JpegMetadataArrivesAndThePositionIsKept)
{
    MemFileHolder holder(SampleJpegWithMetadata());
    holder.file->Seek(7, vex::VexFile::kFromStart);
    dmExiv metadata;
    ASSERT_TRUE(metadata.Read(holder.file.get()));
    // Reading the metadata must not move the caller's file position.
    EXPECT_EQ(holder.file->Tell(), 7);

    ASSERT_TRUE(metadata.HasExif());
    ASSERT_TRUE(metadata.HasIptc());
    ASSERT_TRUE(metadata.HasXmp());
    const Exiv2::ExifData& exif = *metadata.GetExifData();
    EXPECT_EQ(DatumText(exif, "Exif.Image.Make"), "TestMaker");
    EXPECT_EQ(DatumText(exif, "Exif.GPSInfo.GPSLatitudeRef"), "N");
    const Exiv2::IptcData& iptc = *metadata.GetIptcData();
    EXPECT_EQ(DatumText(iptc, "Iptc.Application2.City"), "Paris");
    const Exiv2::XmpData& xmp = *metadata.GetXmpData();
    EXPECT_EQ(DatumText(xmp, "Xmp.dc.creator"), "Someone");
    EXPECT_EQ(metadata.Comment(), "a comment");
}

TEST(MetadataReadTest, XmpAloneAnswersFalseButIsKept)
{
    MemFileHolder holder(WithMetadata(MakeJpeg(JpegSpec{}), [](Exiv2::Image& image) {
        image.xmpData()["Xmp.dc.title"] = "lang=\"x-default\" Only XMP";
    }));
    dmExiv metadata;
    // Read answers false when there is neither Exif nor IPTC, but the XMP it found is still kept
    // and reported by HasXmp.
    EXPECT_FALSE(metadata.Read(holder.file.get()));
    EXPECT_FALSE(metadata.HasExif());
    EXPECT_FALSE(metadata.HasIptc());
    EXPECT_TRUE(metadata.HasXmp());
}

// A file that another program cut short while the metadata library read it
// through a mapping: from the first mapping on, its error says so, as a file
// on disk does once a page it lost was touched.
class CutWhileMapped : public vex::MemFile {
public:
    // The bytes are used in place rather than copied, so the vector passed in must outlive this
    // file.
    explicit CutWhileMapped(std::vector<uint8_t>& bytes)
        : MemFile(bytes.data(), static_cast<int64_t>(bytes.size()), kModeRead)
    {}
    void* MapData() override
    {
        mapped_ = true;
        return MemFile::MapData();
    }
    // Before any mapping the file reports no error. After the first MapData it reports EIO on
    // every later check, so a reader that checks the error after mapping sees the file as damaged.
    int GetError() const override { return mapped_ ? EIO : 0; }

private:
    bool mapped_ = false;
};

TEST(MetadataReadTest, MetadataReadThroughAMappingThatWasCutIsThrownAway)
{
    // The library reads a TIFF file through a mapping of all of it.
    dmExiv source;
    MemFileHolder jpeg(SampleJpegWithMetadata());
    ASSERT_TRUE(source.Read(jpeg.file.get()));
    ImageInfo description;
    description.Set(4, 2, vex::PixelFormat(vex::kPixelRGB8), 72.0, 72.0);
    description.SetMetadata(&source);
    std::vector<uint8_t> tiff;
    // Two rows of 12 bytes each: 4 RGB pixels of 3 bytes per row, all zero. Only the metadata
    // carried into the TIFF matters here.
    ASSERT_TRUE(codectest::EncodeRows(*CreateTifCodec(), description,
                                      {codectest::Bytes(12), codectest::Bytes(12)},
                                      vex::PixelFormat(vex::kPixelRGB8), tiff));
    MemFileHolder whole(tiff);
    dmExiv read;
    // Reading the intact TIFF succeeds, so the failure below comes from the error reported after
    // mapping and not from the file's contents.
    ASSERT_TRUE(read.Read(whole.file.get()));

    vex::VexFilePtr cut(new CutWhileMapped(tiff));
    dmExiv lost;
    // The same bytes, seen through a file whose error turns on once mapped, must give no metadata
    // of any kind.
    EXPECT_FALSE(lost.Read(cut.get()));
    EXPECT_FALSE(lost.HasExif());
    EXPECT_FALSE(lost.HasIptc());
    EXPECT_FALSE(lost.HasXmp());
}

TEST(MetadataReadTest, UnknownOrDamagedFilesAnswerFalseWithoutThrowing)
{
    const std::vector<uint8_t> withMetadata = SampleJpegWithMetadata();
    // Cut inside the Exif segment: the markers claim more than there is.
    std::vector<uint8_t> cutInExif(withMetadata.begin(), withMetadata.begin() + 40);
    // An Exif segment whose TIFF header is garbage.
    std::vector<uint8_t> garbledExif = withMetadata;
    // Overwrites bytes 12 to 59 with an arbitrary pattern; the bound on the size keeps the loop
    // inside a shorter file.
    for (size_t i = 12; i < 60 && i < garbledExif.size(); ++i)
        garbledExif[i] = static_cast<uint8_t>(i * 37);

    const std::vector<std::vector<uint8_t>> files = {
        {}, {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, {0xFF, 0xD8}, cutInExif, garbledExif,
    };
    for (size_t i = 0; i < files.size(); ++i) {
        MemFileHolder holder(files[i]);
        dmExiv metadata;
        bool answer = true;
        EXPECT_NO_THROW(answer = metadata.Read(holder.file.get())) << "file " << i;
        // Only the first three inputs are required to answer false. For the two damaged JPEGs the
        // test asks only that nothing is thrown and the position is kept.
        if (i < 3) {
            EXPECT_FALSE(answer) << "file " << i;
            EXPECT_FALSE(metadata.HasExif() || metadata.HasIptc() || metadata.HasXmp()) << "file " << i;
        }
        EXPECT_EQ(holder.file->Tell(), 0) << "file " << i;
    }
}

// ---- getters ----

TEST(MetadataGetterTest, FindsTheFirstDatumOfATagInAnyDirectory)
{
    dmExiv metadata;
    float value = 0;
    // With no Exif data at all, the getter answers false and leaves no value to rely on.
    EXPECT_FALSE(metadata.GetExifFloat(282, &value)) << "no Exif data at all";

    // This tag is set only in the thumbnail directory, so finding 72 for it shows the lookup is
    // not limited to the main image directory.
    metadata.Exif()["Exif.Thumbnail.XResolution"] = Exiv2::URational(72, 1);  // IFD1 only
    metadata.Exif()["Exif.Image.ResolutionUnit"] = uint16_t(3);
    metadata.Exif()["Exif.Image.YResolution"] = Exiv2::URational(601, 2);
    ASSERT_TRUE(metadata.GetExifFloat(282, &value));
    EXPECT_FLOAT_EQ(value, 72.0f);
    ASSERT_TRUE(metadata.GetExifFloat(283, &value));
    // The rational 601/2 converts to 300.5.
    EXPECT_FLOAT_EQ(value, 300.5f);
    uint16_t unit = 0;
    ASSERT_TRUE(metadata.GetExifShort(296, &unit));
    EXPECT_EQ(unit, 3);
    EXPECT_FALSE(metadata.GetExifShort(274, &unit)) << "orientation is absent";
}

TEST(MetadataGetterTest, ADatumWithoutComponentsIsNotFound)
{
    // A tag with count 0 in a file gives an empty value, whose first component
    // does not exist.
    dmExiv metadata;
    Exiv2::UShortValue emptyShort;
    Exiv2::URationalValue emptyRational;
    // An added value with no components stands for a tag stored with count 0 in a file. The
    // getters must answer false rather than read a first component that is not there.
    metadata.Exif().add(Exiv2::ExifKey("Exif.Image.ResolutionUnit"), &emptyShort);
    metadata.Exif().add(Exiv2::ExifKey("Exif.Image.XResolution"), &emptyRational);
    uint16_t unit = 0;
    float resolution = 0;
    EXPECT_NO_THROW(EXPECT_FALSE(metadata.GetExifShort(296, &unit)));
    EXPECT_NO_THROW(EXPECT_FALSE(metadata.GetExifFloat(282, &resolution)));
}

TEST(MetadataGetterTest, ShortIsCutTo16Bits)
{
    dmExiv metadata;
    // Stored as a 32-bit value 0x10002; the getter keeps the low 16 bits, 0x0002, so the answer is
    // 2.
    metadata.Exif()["Exif.Image.ResolutionUnit"] = uint32_t(0x10002);
    uint16_t unit = 0;
    ASSERT_TRUE(metadata.GetExifShort(296, &unit));
    EXPECT_EQ(unit, 2);
}

// ---- update for the output image ----

ImageInfo OutputInfo(int width, int height, double xDpi, double yDpi)
{
    ImageInfo info;
    info.Set(width, height, vex::kPixelRGB8, xDpi, yDpi);
    return info;
}

TEST(MetadataUpdateTest, ResolutionBecomesDpiTimes10000Truncated)
{
    struct Case {
        double dpi;
        uint32_t numerator;
    };
    // The numerator is dpi × 10000 truncated toward zero. For example, 299.99999 gives 2999999.9,
    // truncated to 2999999. Zero, negative and NaN values give 0, and 1e9 gives 1e13, which is
    // clamped to the 32-bit maximum.
    const Case cases[] = {
        {300.0, 3000000},   {72.5, 725000}, {299.99999, 2999999},
        {0.0, 0},           {-5.0, 0},      {std::numeric_limits<double>::quiet_NaN(), 0},
        {1e9, 4294967295u},  // would overflow the 32-bit numerator
    };
    for (const Case& c : cases) {
        dmExiv metadata;
        metadata.UpdateForImage(OutputInfo(10, 20, c.dpi, c.dpi));
        const Exiv2::ExifData& exif = metadata.Exif();
        const auto x = exif.findKey(Exiv2::ExifKey("Exif.Image.XResolution"));
        ASSERT_NE(x, exif.end()) << c.dpi;
        EXPECT_EQ(x->typeId(), Exiv2::unsignedRational);
        // The denominator is always 10000, so the rational's text is the numerator followed by
        // "/10000".
        EXPECT_EQ(x->value().toString(), std::to_string(c.numerator) + "/10000") << c.dpi;
    }
}

TEST(MetadataUpdateTest, SetsTheUnitAsShortAndOnlyExistingDimensions)
{
    dmExiv metadata;
    metadata.Exif()["Exif.Photo.PixelXDimension"] = uint16_t(640);
    metadata.Exif()["Exif.Image.ResolutionUnit"] = uint16_t(3);
    // The source unit 3 and the source width 640 are replaced by the update. The y resolution of
    // 150 dpi becomes 1500000/10000.
    metadata.UpdateForImage(OutputInfo(1280, 960, 300.0, 150.0));

    const Exiv2::ExifData& exif = metadata.Exif();
    const auto unit = exif.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
    ASSERT_NE(unit, exif.end());
    EXPECT_EQ(unit->typeId(), Exiv2::unsignedShort) << "SHORT, as the Exif standard has it";
    EXPECT_EQ(unit->toLong(0), 2);
    const auto y = exif.findKey(Exiv2::ExifKey("Exif.Image.YResolution"));
    ASSERT_NE(y, exif.end());
    EXPECT_EQ(y->value().toString(), "1500000/10000");

    const auto width = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension"));
    ASSERT_NE(width, exif.end());
    // The existing dimension is rewritten as a signed long holding the new width, whatever type it
    // had before.
    EXPECT_EQ(width->typeId(), Exiv2::signedLong);
    EXPECT_EQ(width->toLong(0), 1280);
    EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelYDimension")), exif.end())
        << "a dimension the source did not have is not added";
}

TEST(MetadataUpdateTest, DropsTheSourceFilesPixelLayoutTags)
{
    // Metadata read from a TIFF describes how that file stored its pixels; a
    // result written from it must not claim the old size or layout.
    dmExiv metadata;
    metadata.Exif()["Exif.Image.ImageWidth"] = uint32_t(70);
    metadata.Exif()["Exif.Image.ImageLength"] = uint32_t(50);
    metadata.Exif()["Exif.Image.SamplesPerPixel"] = uint16_t(4);
    metadata.Exif()["Exif.Image.Compression"] = uint16_t(1);
    metadata.Exif()["Exif.Image.StripOffsets"] = uint32_t(8);
    metadata.Exif()["Exif.Image.Make"] = "Maker";
    // Only the size and storage-layout tags of the source file are removed; descriptive tags such
    // as Make are kept.
    metadata.UpdateForImage(OutputInfo(280, 200, 300.0, 300.0));

    const Exiv2::ExifData& exif = metadata.Exif();
    for (const char* key : {"Exif.Image.ImageWidth", "Exif.Image.ImageLength", "Exif.Image.SamplesPerPixel",
                            "Exif.Image.Compression", "Exif.Image.StripOffsets"})
        EXPECT_EQ(exif.findKey(Exiv2::ExifKey(key)), exif.end()) << key;
    const auto make = exif.findKey(Exiv2::ExifKey("Exif.Image.Make"));
    ASSERT_NE(make, exif.end()) << "descriptive tags travel";
    EXPECT_EQ(make->toString(), "Maker");
}

TEST(MetadataUpdateTest, XmpValuesAreUpdatedOnlyWhenPresentAndStillSerialise)
{
    dmExiv metadata;
    metadata.Xmp()["Xmp.tiff.XResolution"] = "72/1";
    metadata.Xmp()["Xmp.exif.PixelYDimension"] = "480";
    // Only XMP keys already present are changed. The x resolution becomes 300 × 10000 / 10000 and
    // the height becomes 600; absent keys stay absent.
    metadata.UpdateForImage(OutputInfo(800, 600, 300.0, 300.0));

    const Exiv2::XmpData& xmp = metadata.Xmp();
    EXPECT_EQ(DatumText(xmp, "Xmp.tiff.XResolution"), "3000000/10000");
    EXPECT_EQ(DatumText(xmp, "Xmp.exif.PixelYDimension"), "600");
    EXPECT_EQ(xmp.findKey(Exiv2::XmpKey("Xmp.tiff.YResolution")), xmp.end());
    EXPECT_EQ(xmp.findKey(Exiv2::XmpKey("Xmp.exif.PixelXDimension")), xmp.end());

    // The packet must still be writable, or the whole metadata write fails.
    std::string packet;
    // A result of 0 from the encoder means the updated values still form a valid XMP packet.
    EXPECT_EQ(Exiv2::XmpParser::encode(packet, xmp), 0);
    EXPECT_NE(packet.find("3000000/10000"), std::string::npos);
}

// ---- copies ----

TEST(MetadataCloneTest, CopiesAreIndependent)
{
    dmExiv original;
    original.Exif()["Exif.Image.Make"] = "First";
    original.Iptc()["Iptc.Application2.City"] = "Rome";
    original.SetComment("note");

    // CloneMetadata hands back the base type, so the cast checks that the copy is again a dmExiv
    // before its own data is inspected.
    std::unique_ptr<dmMetadata> copy = CloneMetadata(original);
    ASSERT_NE(copy, nullptr);
    auto* exivCopy = dynamic_cast<dmExiv*>(copy.get());
    ASSERT_NE(exivCopy, nullptr);
    EXPECT_EQ(exivCopy->Comment(), "note");
    EXPECT_TRUE(exivCopy->HasIptc());
    exivCopy->Exif()["Exif.Image.Make"] = "Second";
    // Changing and clearing the copy must leave the original's Exif and IPTC untouched, which
    // shows the copy does not share data with it.
    exivCopy->Iptc().clear();

    EXPECT_EQ(DatumText(original.Exif(), "Exif.Image.Make"), "First");
    EXPECT_TRUE(original.HasIptc());
}

// ---- writing into a finished file ----

class MetadataWriteTest : public ::testing::Test {
protected:
    // Lists every name in the temporary folder. Tests compare the list with the one expected file
    // to show that a write leaves no temporary file behind.
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    testing_support::TempDir dir_;
};

TEST_F(MetadataWriteTest, RewritesTheFileWithTheMetadata)
{
    const std::string path = dir_.file("out.jpg");
    jpeg_test::WriteFile(path, MakeJpeg(JpegSpec{}));
    ::chmod(path.c_str(), 0644);

    MemFileHolder source(SampleJpegWithMetadata());
    dmExiv metadata;
    ASSERT_TRUE(metadata.Read(source.file.get()));
    // Write replaces the metadata of the finished file at `path` with what was read from the
    // sample. The file is then reopened through the library to check the result.
    metadata.Write(path);

    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    EXPECT_EQ(DatumText(image->exifData(), "Exif.Image.Model"), "Model 7");
    EXPECT_EQ(DatumText(image->iptcData(), "Iptc.Application2.Headline"), "A headline");
    EXPECT_EQ(DatumText(image->xmpData(), "Xmp.dc.creator"), "Someone");
    EXPECT_EQ(image->comment(), "a comment");

    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u) << "the rewrite keeps who may read the file";
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"out.jpg"}) << "no temporary file is left";
}

TEST_F(MetadataWriteTest, AFailedRewriteLeavesTheFileUnchanged)
{
    const std::string path = dir_.file("notanimage.jpg");
    const std::vector<uint8_t> text = {'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't'};
    jpeg_test::WriteFile(path, text);

    dmExiv metadata;
    metadata.Exif()["Exif.Image.Make"] = "X";
    // The target is not an image, so the write throws. The file keeps its exact bytes and no extra
    // file appears beside it.
    EXPECT_THROW(metadata.Write(path), Exiv2::AnyError);
    EXPECT_EQ(jpeg_test::ReadFile(path), text);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"notanimage.jpg"});

    // A path that does not exist also throws, and no file is created in its place.
    EXPECT_THROW(metadata.Write(dir_.file("missing.jpg")), Exiv2::AnyError);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"notanimage.jpg"});
}

TEST_F(MetadataWriteTest, XmpThatCannotBeEncodedFailsWithoutTouchingTheFile)
{
    const std::string path = dir_.file("out.jpg");
    const std::vector<uint8_t> jpeg = MakeJpeg(JpegSpec{});
    jpeg_test::WriteFile(path, jpeg);

    dmExiv metadata;
    // A rational value added under an XMP key cannot be turned into an XMP packet, so Write must
    // fail before it changes the file on disk.
    Exiv2::URationalValue binary;  // not an XMP value: the packet cannot be built
    binary.value_.push_back({1, 2});
    metadata.Xmp().add(Exiv2::XmpKey("Xmp.tiff.YResolution"), &binary);
    EXPECT_ANY_THROW(metadata.Write(path));
    EXPECT_EQ(jpeg_test::ReadFile(path), jpeg);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"out.jpg"});
}

}  // namespace
