// Exif, GPS, IPTC and XMP metadata written into TIFF files and read back.
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <string>

#include "codec_test_support.h"
#include "imagecodec/exivmetadata.h"
#include "imagecodec/tifcodec/exifdirectory.h"
#include "imagecodec/tifcodec/exivlibtiff.h"
#include "imagecodec/tifcodec/tifcodec.h"
#include "metadata_lookup.h"
#include "tif_test_files.h"
#include "vex/vexfile.h"

namespace {

using codectest::Bytes;
using codectest::TiffReader;
using metadata_test::DatumText;

// Saves the process-wide TIFF byte order when constructed and restores it when destroyed, so a
// test that calls SetTiffByteOrder (directly or through WriteWithMetadata) leaves the setting as
// it found it for later tests.
class ByteOrderGuard {
public:
    ByteOrderGuard() : order_(GetTiffByteOrder()) {}
    ~ByteOrderGuard() { SetTiffByteOrder(order_); }

private:
    // The order in effect when the guard was built; written back by the destructor.
    char order_;
};

// Fills the Image (IFD0), Photo and Iop groups with a mix of value types (ASCII, signed and
// unsigned rationals, short, long, undefined bytes) so the round trip covers each kind of
// directory entry.
void AddExif(Exiv2::ExifData& exif)
{
    exif["Exif.Image.ImageDescription"] = "A test scene";
    exif["Exif.Image.Make"] = "Maker";
    exif["Exif.Image.Model"] = "Model 7";
    exif["Exif.Image.Artist"] = "Someone";
    exif["Exif.Image.Copyright"] = "(c) nobody";
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 125);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(200);
    exif["Exif.Photo.DateTimeOriginal"] = "2020:01:02 03:04:05";
    exif["Exif.Photo.ExposureBiasValue"] = Exiv2::Rational(-1, 3);
    exif["Exif.Photo.UserComment"] = "charset=Ascii a comment";
    // Built as an explicit undefined-type value and added with add(), so the stored type is fixed
    // here rather than left to the assignment operator.
    Exiv2::DataValue version(Exiv2::undefined);
    version.read("48 50 51 48");
    exif.add(Exiv2::ExifKey("Exif.Photo.ExifVersion"), &version);
    // A maker note that was not decoded travels as plain bytes.
    Exiv2::DataValue makerNote(Exiv2::undefined);
    makerNote.read("1 2 3 4 5 6 7 8 9");
    exif.add(Exiv2::ExifKey("Exif.Photo.MakerNote"), &makerNote);
    // Deliberately not the width of any image written here; the round-trip test expects the
    // encoder to replace it with the real width.
    exif["Exif.Photo.PixelXDimension"] = uint32_t(4000);
    exif["Exif.Iop.InteroperabilityIndex"] = "R98";
}

// Fills only the GPSInfo group: a four-byte version, one ASCII reference, a three-rational
// latitude and a single-rational altitude.
void AddGps(Exiv2::ExifData& exif)
{
    Exiv2::DataValue gpsVersion(Exiv2::unsignedByte);
    gpsVersion.read("2 2 0 0");
    exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSVersionID"), &gpsVersion);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    Exiv2::URationalValue latitude;
    latitude.read("59/1 54/1 3600/100");
    exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &latitude);
    exif["Exif.GPSInfo.GPSAltitude"] = Exiv2::URational(12345, 100);
}

// The encoded file together with the exact rows handed to the encoder, so a decode can be compared
// pixel for pixel.
struct Written {
    Bytes file;
    std::vector<Bytes> rows;
};

// Changes the process-wide byte order without restoring it, so callers hold a ByteOrderGuard.
// Encoding failure is only recorded with EXPECT, so the returned file may be empty and the
// caller's later asserts catch it.
Written WriteWithMetadata(const dmExiv& metadata, char byteOrder, int32_t width = 6, int32_t height = 4)
{
    const std::unique_ptr<FormatCodec> codec = CreateTifCodec();
    SetTiffByteOrder(byteOrder);
    ImageInfo info;
    info.Set(width, height, vex::kPixelRGB8, 300, 300);
    // The caller's metadata is handed over by address, so it has to stay alive until the encode
    // below has finished.
    info.SetMetadata(&metadata);
    Written written;
    for (int32_t y = 0; y < height; ++y) {
        Bytes row(static_cast<size_t>(width) * 3);
        // Pattern i*13 + y*101, truncated to a byte: in row 1, byte 2 gets 26+101 = 127; in row 3,
        // byte 0 gets 303, stored as 47.
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<uint8_t>(i * 13 + static_cast<size_t>(y) * 101);
        written.rows.push_back(row);
    }
    EXPECT_TRUE(codectest::EncodeRows(*codec, info, written.rows, vex::kPixelRGB8, written.file));
    return written;
}

// Every datum of the groups the sub-directories carry must come back with
// its type and value.
void ExpectGroupsEqual(const Exiv2::ExifData& source, const Exiv2::ExifData& back, const std::string& label)
{
    for (const Exiv2::Exifdatum& datum : source) {
        const std::string group = datum.groupName();
        // Image-group data are skipped here; callers check the IFD0 tags they care about
        // separately.
        if (group != "Photo" && group != "GPSInfo" && group != "Iop")
            continue;
        const auto found = back.findKey(Exiv2::ExifKey(datum.key()));
        // ASSERT in a helper returns from this helper only; the calling test carries on with its
        // next checks.
        ASSERT_NE(found, back.end()) << label << ": " << datum.key();
        EXPECT_EQ(found->typeId(), datum.typeId()) << label << ": " << datum.key();
        EXPECT_EQ(found->toString(), datum.toString()) << label << ": " << datum.key();
    }
}

TEST(TifExif, MetadataRoundTripsInBothByteOrders)
{
    ByteOrderGuard guard;
    InitMetadataSupport();
    dmExiv metadata;
    AddExif(metadata.Exif());
    AddGps(metadata.Exif());
    metadata.Iptc()["Iptc.Application2.Caption"] = "A caption";
    metadata.Iptc()["Iptc.Application2.City"] = "Oslo";
    metadata.Xmp()["Xmp.xmp.Rating"] = "5";
    metadata.Xmp()["Xmp.dc.source"] = "somewhere";

    // Each pass writes and reads a whole file, 'b' for big-endian and 'l' for little-endian.
    for (const char order : {'b', 'l'}) {
        const std::string label(1, order);
        const Written written = WriteWithMetadata(metadata, order);
        const std::unique_ptr<FormatCodec> codec = CreateTifCodec();
        const codectest::Decoded decoded = codectest::DecodeMapped(*codec, written.file);
        ASSERT_TRUE(decoded.ok) << label << ": " << decoded.message;
        EXPECT_EQ(decoded.rows, written.rows) << label;
        ASSERT_NE(decoded.info.GetMetadata(), nullptr) << label;
        const dmMetadata& back = *decoded.info.GetMetadata();

        // The encoder brought the source up to date for the image it wrote.
        std::unique_ptr<dmExiv> expected = CloneExiv(metadata);
        expected->UpdateForImage(decoded.info);
        ExpectGroupsEqual(expected->Exif(), *back.GetExifData(), label);
        const Exiv2::ExifData& exif = *back.GetExifData();
        EXPECT_EQ(DatumText(exif, "Exif.Photo.PixelXDimension"), "6") << label;
        for (const char* key : {"Exif.Image.ImageDescription", "Exif.Image.Make", "Exif.Image.Model",
                                "Exif.Image.Artist", "Exif.Image.Copyright"}) {
            const auto found = exif.findKey(Exiv2::ExifKey(key));
            ASSERT_NE(found, exif.end()) << label << ": " << key;
            // IFD0 text is compared against the unmodified source, since updating for the image is
            // not expected to touch these tags.
            EXPECT_EQ(DatumText(metadata.Exif(), key), found->toString()) << label;
        }

        const Exiv2::IptcData& iptc = *back.GetIptcData();
        // Equal counts mean no IPTC dataset was dropped or duplicated; the values are then matched
        // key by key.
        ASSERT_EQ(iptc.size(), metadata.Iptc().size()) << label;
        for (const Exiv2::Iptcdatum& datum : metadata.Iptc())
            EXPECT_EQ(DatumText(iptc, datum.key()), datum.toString()) << label;
        const Exiv2::XmpData& xmp = *back.GetXmpData();
        // For XMP only the source keys are required; extra properties in the file do not fail the
        // test.
        for (const Exiv2::Xmpdatum& datum : metadata.Xmp()) {
            const auto found = xmp.findKey(Exiv2::XmpKey(datum.key()));
            ASSERT_NE(found, xmp.end()) << label << ": " << datum.key();
            EXPECT_EQ(found->toString(), datum.toString()) << label;
        }
    }
}

TEST(TifExif, TheResolutionUnitWrittenMatchesTheResolution)
{
    // The source said centimetres; the output's resolution is in inches, and
    // the unit the metadata brings into the file must say so too.
    ByteOrderGuard guard;
    InitMetadataSupport();
    dmExiv metadata;
    // Unit 3 with 40/1 in both directions, while the image itself is written at 300 per inch.
    metadata.Exif()["Exif.Image.ResolutionUnit"] = uint16_t(3);
    metadata.Exif()["Exif.Image.XResolution"] = Exiv2::URational(40, 1);
    metadata.Exif()["Exif.Image.YResolution"] = Exiv2::URational(40, 1);
    metadata.Exif()["Exif.Image.Make"] = "Maker";
    for (const char order : {'b', 'l'}) {
        const std::string label(1, order);
        const Written written = WriteWithMetadata(metadata, order);  // at 300 dpi
        const std::unique_ptr<FormatCodec> codec = CreateTifCodec();
        const codectest::Decoded decoded = codectest::DecodeMapped(*codec, written.file);
        ASSERT_TRUE(decoded.ok) << label << ": " << decoded.message;
        EXPECT_NEAR(decoded.info.GetXResolution(), 300.0, 0.01) << label;
        EXPECT_NEAR(decoded.info.GetYResolution(), 300.0, 0.01) << label;
        ASSERT_NE(decoded.info.GetMetadata(), nullptr) << label;
        const Exiv2::ExifData& exif = *decoded.info.GetMetadata()->GetExifData();
        const auto unit = exif.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
        ASSERT_NE(unit, exif.end()) << label;
        EXPECT_EQ(unit->typeId(), Exiv2::unsignedShort) << label;
        // 2 is the TIFF code for inches, matching the 300 dpi the image was written at, not the
        // unit the source metadata carried.
        EXPECT_EQ(unit->toLong(0), 2) << label;
    }
}

TEST(TifExif, GpsAloneAndBothDirectories)
{
    ByteOrderGuard guard;
    InitMetadataSupport();
    dmExiv gpsOnly;
    AddGps(gpsOnly.Exif());
    dmExiv both;
    AddExif(both.Exif());
    AddGps(both.Exif());
    for (const char order : {'b', 'l'}) {
        const std::string label(1, order);
        // GPS data only: the file must have a GPS pointer and no Exif pointer.
        const Written gps = WriteWithMetadata(gpsOnly, order);
        {
            TiffReader tiff(gps.file);
            uint64_t offset = 0;
            EXPECT_EQ(TIFFGetField(tiff.get(), TIFFTAG_EXIFIFD, &offset), 0) << label;
            EXPECT_EQ(TIFFGetField(tiff.get(), TIFFTAG_GPSIFD, &offset), 1) << label;
            // TIFF directory offsets must be even (word aligned).
            EXPECT_EQ(offset % 2, 0u) << label;
        }
        dmExiv back;
        // A mutable copy is needed because the file inside the const Written only yields a const
        // pointer, and NewMemFile takes a non-const one.
        Bytes copy = gps.file;
        vex::VexFilePtr handle(vex::NewMemFile(copy.data(), static_cast<int64_t>(copy.size())));
        ASSERT_TRUE(back.Read(handle.get())) << label;
        ExpectGroupsEqual(gpsOnly.Exif(), back.Exif(), label);
        // Reading back must not produce any Photo datum when no Exif directory was written.
        for (const Exiv2::Exifdatum& datum : back.Exif())
            EXPECT_NE(datum.groupName(), "Photo") << label;

        // With both groups present, both pointers must exist and the directories must be placed
        // before the pixel data.
        const Written full = WriteWithMetadata(both, order);
        TiffReader tiff(full.file);
        uint64_t exifOffset = 0;
        uint64_t gpsOffset = 0;
        ASSERT_EQ(TIFFGetField(tiff.get(), TIFFTAG_EXIFIFD, &exifOffset), 1) << label;
        ASSERT_EQ(TIFFGetField(tiff.get(), TIFFTAG_GPSIFD, &gpsOffset), 1) << label;
        // The Exif directory (with its Interoperability directory) comes
        // first, the GPS directory right behind it, the strips after both.
        EXPECT_LT(exifOffset, gpsOffset) << label;
        uint64_t* strips = nullptr;
        // libtiff returns the strip offsets as an array of 64-bit values owned by the handle.
        ASSERT_EQ(TIFFGetField(tiff.get(), TIFFTAG_STRIPOFFSETS, &strips), 1);
        EXPECT_GT(strips[0], gpsOffset) << label;
    }
}

TEST(TifExif, AGroupWithNothingToWriteGetsNoPointer)
{
    ByteOrderGuard guard;
    InitMetadataSupport();
    // Data of a group that yield no directory entry: the Interoperability
    // pointer is rebuilt by the writer, and a value without a TIFF type
    // cannot be stored.
    dmExiv pointerOnly;
    // The source's own Interoperability pointer is the only Photo datum, so nothing in the Exif
    // group is left to write.
    pointerOnly.Exif()["Exif.Photo.InteroperabilityTag"] = uint32_t(1234);
    AddGps(pointerOnly.Exif());
    dmExiv untypedGps;
    AddExif(untypedGps.Exif());
    // StringValue has the Exiv2 "string" type rather than asciiString; this datum is the only GPS
    // entry in this case, so the GPS group ends up with nothing it can store.
    const Exiv2::StringValue datum("WGS-84");
    untypedGps.Exif().add(Exiv2::ExifKey("Exif.GPSInfo.GPSMapDatum"), &datum);
    // Each case names which of the two sub-directories must exist, checked once through libtiff's
    // pointers and once through the groups that Read yields.
    const struct {
        const char* name;
        const dmExiv& metadata;
        bool exifDirectory;
        bool gpsDirectory;
    } cases[] = {{"Exif pointer only", pointerOnly, false, true},
                 {"untyped GPS datum", untypedGps, true, false}};
    for (const auto& c : cases) {
        for (const char order : {'b', 'l'}) {
            const std::string label = std::string(c.name) + " " + order;
            const Written written = WriteWithMetadata(c.metadata, order);
            TiffReader tiff(written.file);
            ASSERT_NE(tiff.get(), nullptr) << label;
            uint64_t offset = 0;
            // TIFFGetField returns 1 when the tag is present, so the comparison turns presence
            // into a bool to match against the expectation.
            EXPECT_EQ(TIFFGetField(tiff.get(), TIFFTAG_EXIFIFD, &offset) == 1, c.exifDirectory) << label;
            EXPECT_EQ(TIFFGetField(tiff.get(), TIFFTAG_GPSIFD, &offset) == 1, c.gpsDirectory) << label;

            dmExiv back;
            Bytes copy = written.file;
            vex::VexFilePtr handle(vex::NewMemFile(copy.data(), static_cast<int64_t>(copy.size())));
            ASSERT_TRUE(back.Read(handle.get())) << label;
            bool sawExif = false;
            bool sawGps = false;
            for (const Exiv2::Exifdatum& d : back.Exif()) {
                sawExif = sawExif || d.groupName() == "Photo";
                sawGps = sawGps || d.groupName() == "GPSInfo";
            }
            EXPECT_EQ(sawExif, c.exifDirectory) << label;
            EXPECT_EQ(sawGps, c.gpsDirectory) << label;
        }
    }
}

TEST(TifExif, IptcIsPaddedToWholeWords)
{
    ByteOrderGuard guard;
    InitMetadataSupport();
    // Captions from zero to four characters, so the encoded IPTC lengths fall on different
    // remainders modulo 4.
    for (const char* caption : {"", "A", "AB", "ABC", "ABCD"}) {
        dmExiv metadata;
        metadata.Iptc()["Iptc.Application2.Caption"] = caption;
        // Exiv2's own IPTC encoding is the reference; the TIFF block must start with exactly these
        // bytes.
        const Exiv2::DataBuf encoded = Exiv2::IptcParser::encode(metadata.Iptc());
        const Written written = WriteWithMetadata(metadata, 'b');
        TiffReader tiff(written.file);
        const Bytes block = tiff.Blob(TIFFTAG_RICHTIFFIPTC);
        const size_t size = static_cast<size_t>(encoded.size_);
        // Size rounded up to a multiple of four: an encoding of 9 bytes must give a 12-byte block,
        // while one of 12 stays at 12.
        ASSERT_EQ(block.size(), (size + 3) / 4 * 4) << caption;
        EXPECT_TRUE(std::equal(encoded.pData_, encoded.pData_ + size, block.begin())) << caption;
        // Whatever follows the encoded bytes is padding and must be all zero.
        EXPECT_TRUE(std::all_of(block.begin() + static_cast<std::ptrdiff_t>(size), block.end(),
                                [](uint8_t b) { return b == 0; }))
            << caption;
    }
}

// WriteExifToTiff on a plain libtiff handle, to see which tags it sets.
Bytes WriteDirectly(const Exiv2::ExifData& exif, const Exiv2::IptcData& iptc, const Exiv2::XmpData& xmp)
{
    Bytes bytes;
    codectest::MemoryTiffStream stream;
    stream.bytes = &bytes;
    // The mode string opens for writing ('w') in little-endian order ('l').
    TIFF* tif = stream.Open("wl");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 2);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    WriteExifToTiff(tif, exif, iptc, xmp);
    uint8_t row[2] = {1, 2};
    TIFFWriteScanline(tif, row, 0, 0);
    TIFFClose(tif);
    return bytes;
}

// Gives an empty string both when the tag is absent and when libtiff returns null, so "" cannot
// tell a missing tag from an empty one.
std::string Text(const TiffReader& tiff, uint32_t tag)
{
    const char* text = nullptr;
    return TIFFGetField(tiff.get(), tag, &text) == 1 && text != nullptr ? text : "";
}

// Checks each IFD0 tag in the table against the type and count it had in the source.
TEST(TifExif, EveryCopiedIfd0TagIsWritten)
{
    InitMetadataSupport();
    const struct {
        const char* key;
        Exiv2::TypeId type;
        const char* value;
    } cases[] = {
        {"Exif.Image.ImageDescription", Exiv2::asciiString, "A test scene"},
        {"Exif.Image.Make", Exiv2::asciiString, "Maker"},
        {"Exif.Image.Model", Exiv2::asciiString, "Model 7"},
        {"Exif.Image.XResolution", Exiv2::unsignedRational, "240/1"},
        {"Exif.Image.YResolution", Exiv2::unsignedRational, "180/1"},
        {"Exif.Image.ResolutionUnit", Exiv2::unsignedShort, "3"},
        {"Exif.Image.Software", Exiv2::asciiString, "Editor 2.1"},
        {"Exif.Image.DateTime", Exiv2::asciiString, "2021:03:04 05:06:07"},
        {"Exif.Image.Artist", Exiv2::asciiString, "Someone"},
        {"Exif.Image.WhitePoint", Exiv2::unsignedRational, "3127/10000 329/1000"},
        {"Exif.Image.PrimaryChromaticities", Exiv2::unsignedRational, "64/100 33/100 3/10 6/10 15/100 6/100"},
        {"Exif.Image.YCbCrCoefficients", Exiv2::unsignedRational, "299/1000 587/1000 114/1000"},
        {"Exif.Image.ReferenceBlackWhite", Exiv2::unsignedRational, "0/1 255/1 128/1 255/1 128/1 255/1"},
        {"Exif.Image.Copyright", Exiv2::asciiString, "(c) nobody"},
    };
    Exiv2::ExifData exif;
    for (const auto& c : cases) {
        // Value::create gives a value of the requested type, and read returns 0 when the text
        // parses, so a typo in the table fails here and not later.
        const Exiv2::Value::AutoPtr value = Exiv2::Value::create(c.type);
        ASSERT_EQ(value->read(c.value), 0) << c.key;
        exif.add(Exiv2::ExifKey(c.key), value.get());
    }

    const Bytes file = WriteDirectly(exif, Exiv2::IptcData(), Exiv2::XmpData());
    dmExiv back;
    Bytes copy = file;
    vex::VexFilePtr handle(vex::NewMemFile(copy.data(), static_cast<int64_t>(copy.size())));
    ASSERT_TRUE(back.Read(handle.get()));
    for (const Exiv2::Exifdatum& written : exif) {
        const auto found = back.Exif().findKey(Exiv2::ExifKey(written.key()));
        ASSERT_NE(found, back.Exif().end()) << written.key();
        EXPECT_EQ(found->typeId(), written.typeId()) << written.key();
        ASSERT_EQ(found->count(), written.count()) << written.key();
        // ASCII values are compared exactly; every other entry in the table is a rational.
        if (written.typeId() == Exiv2::asciiString) {
            EXPECT_EQ(found->toString(), written.toString()) << written.key();
            continue;
        }
        // Rationals pass through libtiff as floats.
        for (long i = 0; i < written.count(); ++i)
            EXPECT_NEAR(found->toFloat(i), written.toFloat(i), 1e-5) << written.key() << " value " << i;
    }
}

// Only Make and PrimaryChromaticities have the type and count the writer accepts; each of the
// others is refused for a different reason, noted beside it.
TEST(TifExif, Ifd0TagsOfTheWrongShapeAreSkipped)
{
    InitMetadataSupport();
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Maker";
    Exiv2::DataValue artist(Exiv2::undefined);  // not ASCII: skipped
    artist.read("65 66 67");
    exif.add(Exiv2::ExifKey("Exif.Image.Artist"), &artist);
    Exiv2::URationalValue whitePoint;  // three values where two belong: skipped
    whitePoint.read("1/3 1/3 1/3");
    exif.add(Exiv2::ExifKey("Exif.Image.WhitePoint"), &whitePoint);
    Exiv2::URationalValue primaries;
    primaries.read("64/100 33/100 30/100 60/100 15/100 6/100");
    exif.add(Exiv2::ExifKey("Exif.Image.PrimaryChromaticities"), &primaries);
    exif["Exif.Image.Orientation"] = uint16_t(6);  // not among the tags copied

    const Bytes file = WriteDirectly(exif, Exiv2::IptcData(), Exiv2::XmpData());
    TiffReader tiff(file);
    ASSERT_NE(tiff.get(), nullptr);
    EXPECT_EQ(Text(tiff, TIFFTAG_MAKE), "Maker");
    EXPECT_EQ(Text(tiff, TIFFTAG_ARTIST), "");
    float* values = nullptr;
    EXPECT_EQ(TIFFGetField(tiff.get(), TIFFTAG_WHITEPOINT, &values), 0);
    ASSERT_EQ(TIFFGetField(tiff.get(), TIFFTAG_PRIMARYCHROMATICITIES, &values), 1);
    // The rationals arrive as floats: 64/100 gives 0.64 and the sixth value, 6/100, gives 0.06.
    EXPECT_FLOAT_EQ(values[0], 0.64f);
    EXPECT_FLOAT_EQ(values[5], 0.06f);
    uint16_t orientation = 0;
    EXPECT_EQ(TIFFGetField(tiff.get(), TIFFTAG_ORIENTATION, &orientation), 0);
}

TEST(TifExif, ARefusedTagEndsTheMainDirectoryStepOnly)
{
    InitMetadataSupport();
    Exiv2::ExifData exif;
    exif["Exif.Image.ImageDescription"] = "kept";
    // ImageDescription is set before this tag and Model after it, so the checks below show where
    // writing stopped.
    exif["Exif.Image.ResolutionUnit"] = uint16_t(7);  // libtiff refuses this unit
    exif["Exif.Image.Model"] = "never set";
    AddGps(exif);
    Exiv2::IptcData iptc;
    iptc["Iptc.Application2.City"] = "Oslo";
    Exiv2::XmpData xmp;
    xmp["Xmp.xmp.Rating"] = "3";

    const Bytes file = WriteDirectly(exif, iptc, xmp);
    TiffReader tiff(file);
    ASSERT_NE(tiff.get(), nullptr);
    EXPECT_EQ(Text(tiff, TIFFTAG_IMAGEDESCRIPTION), "kept");
    // Model, which comes after the refused unit, is never set.
    EXPECT_EQ(Text(tiff, TIFFTAG_MODEL), "");
    // After the refusal no IPTC or XMP block is written either, while the GPS directory below
    // still is.
    EXPECT_TRUE(tiff.Blob(TIFFTAG_RICHTIFFIPTC).empty());
    EXPECT_TRUE(tiff.Blob(TIFFTAG_XMLPACKET).empty());
    uint64_t offset = 0;
    EXPECT_EQ(TIFFGetField(tiff.get(), TIFFTAG_GPSIFD, &offset), 1);

    dmExiv back;
    Bytes copy = file;
    vex::VexFilePtr handle(vex::NewMemFile(copy.data(), static_cast<int64_t>(copy.size())));
    ASSERT_TRUE(back.Read(handle.get()));
    // The source has no Photo or Iop data here, so only the GPS group is compared.
    ExpectGroupsEqual(exif, back.Exif(), "direct");
}

TEST(TifExif, GroupsAreFilteredByName)
{
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Maker";
    exif["Exif.Photo.FNumber"] = Exiv2::URational(4, 1);
    exif["Exif.Iop.InteroperabilityIndex"] = "R98";
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "S";
    exif["Exif.Canon.OwnerName"] = "decoded maker note";
    exif["Exif.Thumbnail.Compression"] = uint16_t(6);

    // Collects the keys in iteration order, so the checks also cover the order the filter keeps.
    auto keys = [](const Exiv2::ExifData& data) {
        std::vector<std::string> result;
        for (const Exiv2::Exifdatum& datum : data)
            result.push_back(datum.key());
        return result;
    };
    // The Exif group takes Photo and Iop data; Image, the maker-note group and Thumbnail go into
    // neither group.
    EXPECT_EQ(keys(FilterExifGroup(exif, ExifGroup::Exif)),
              (std::vector<std::string>{"Exif.Photo.FNumber", "Exif.Iop.InteroperabilityIndex"}));
    EXPECT_EQ(keys(FilterExifGroup(exif, ExifGroup::Gps)),
              (std::vector<std::string>{"Exif.GPSInfo.GPSLatitudeRef"}));
}

TEST(TifExif, DirectoryBlobLayout)
{
    Exiv2::ExifData part;
    part["Exif.Photo.FNumber"] = Exiv2::URational(4, 1);  // 8 bytes: in the data area
    part["Exif.Photo.ISOSpeedRatings"] = uint16_t(100);   // fits in the entry
    part["Exif.Iop.InteroperabilityIndex"] = "R98";       // 4 bytes with its NUL
    const uint64_t position = 0x1000;
    Bytes blob;
    ASSERT_TRUE(EncodeExifDirectory(part, ExifGroup::Exif, position, Exiv2::bigEndian, blob));
    // Big-endian readers matching the byte order asked for in the call above.
    auto u16 = [&](size_t at) { return static_cast<uint16_t>((blob[at] << 8) | blob[at + 1]); };
    auto u32 = [&](size_t at) { return (uint32_t(u16(at)) << 16) | u16(at + 2); };

    // ISOSpeedRatings (0x8827), FNumber (0x829D), the Interoperability pointer (0xA005), sorted.
    ASSERT_EQ(u16(0), 3);
    EXPECT_EQ(u16(2), 0x829D);
    EXPECT_EQ(u16(14), 0x8827);
    EXPECT_EQ(u16(26), 0xA005);
    // 2 bytes of count, three 12-byte entries, a 4-byte next-directory offset and FNumber's 8
    // bytes: 50 in all.
    const uint32_t exifSize = 2 + 3 * 12 + 4 + 8;
    // The value field of FNumber's entry (offset 10) holds an absolute offset: 0x1000 + 42 =
    // 0x102A, just behind the next-directory offset.
    EXPECT_EQ(u32(2 + 8), position + 2 + 3 * 12 + 4);  // FNumber's value behind the entries
    // The first word of FNumber's data is its numerator, 4.
    EXPECT_EQ(u32(2 + 3 * 12 + 4), 4u);
    // The Interoperability pointer's value (offset 34) is 0x1000 + 50, the first byte after the
    // Exif directory.
    EXPECT_EQ(u32(26 + 8), position + exifSize);  // the Interoperability directory follows
    EXPECT_EQ(u16(exifSize), 1);
    EXPECT_EQ(u16(exifSize + 2), 0x0001);
    // The Iop entry begins at 50 + 2; its value field, 8 bytes further in, holds "R98" inline
    // because the four bytes fit.
    EXPECT_EQ(std::string(blob.begin() + exifSize + 10, blob.begin() + exifSize + 13), "R98");

    // Offsets must fit in 32 bits, and directories start on a word boundary.
    EXPECT_FALSE(EncodeExifDirectory(part, ExifGroup::Exif, 0xFFFFFFF0u, Exiv2::bigEndian, blob));
    // An odd position breaks the word-boundary rule.
    EXPECT_FALSE(EncodeExifDirectory(part, ExifGroup::Exif, 0x1001, Exiv2::bigEndian, blob));
    // This part holds no GPSInfo data, so the GPS group has nothing to encode and the call reports
    // false.
    EXPECT_FALSE(EncodeExifDirectory(part, ExifGroup::Gps, 0x1000, Exiv2::bigEndian, blob));
}

}  // namespace
