// A photo's metadata carried from a JPEG into TIFF files and checked with the
// libraries other programs read them with: Exiv2 must find every datum of the
// source with its exact value (rationals included), libtiff must be able to
// walk the Exif and GPS directories, and the resolution, the profile and the
// pixels must be what was written. Every byte order and compression.
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>
#include <lcms2.h>

#include <string>

#include "codec_test_support.h"
#include "imagecodec/exivmetadata.h"
#include "imagecodec/jpgcodec/jpgcodec.h"
#include "imagecodec/tifcodec/tifcodec.h"
#include "jpeg_test_support.h"
#include "tif_test_files.h"

namespace {

using codectest::Bytes;
using codectest::TiffReader;

// Saves both process-wide TIFF options, compression and byte order, and restores them on
// destruction, since the tests below change both.
class TifOptionsGuard {
public:
    TifOptionsGuard() : compression_(GetTiffCompression()), order_(GetTiffByteOrder()) {}
    ~TifOptionsGuard()
    {
        SetTiffCompression(compression_);
        SetTiffByteOrder(order_);
    }

private:
    int compression_;
    char order_;
};

// What a camera and a cataloguing program typically leave in a photo.
void AddPhotoMetadata(Exiv2::Image& image)
{
    jpeg_test::AddSampleMetadata(image);
    Exiv2::ExifData& exif = image.exifData();
    exif["Exif.Image.Artist"] = "An Artist";
    exif["Exif.Image.Copyright"] = "(c) 2020";
    exif["Exif.Image.ImageDescription"] = "A description";
    exif["Exif.Image.Software"] = "Some program";
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 125);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
    exif["Exif.Photo.ExposureBiasValue"] = Exiv2::Rational(-1, 3);
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(200);
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
    exif["Exif.Photo.UserComment"] = "charset=Ascii a comment";
    exif["Exif.Iop.InteroperabilityIndex"] = "R98";
    Exiv2::DataValue version(Exiv2::unsignedByte);
    version.read("2 3 0 0");
    exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSVersionID"), &version);
    exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
    exif["Exif.GPSInfo.GPSLongitude"] = "2/1 17/1 4012/100";
    exif["Exif.GPSInfo.GPSAltitude"] = Exiv2::URational(12345, 100);
    exif["Exif.GPSInfo.GPSTimeStamp"] = "12/1 30/1 15/1";
    exif["Exif.GPSInfo.GPSMapDatum"] = "WGS-84";
}

Bytes MakePhoto(const jpeg_test::JpegSpec& spec)
{
    // The JPEG is encoded first; its metadata is then put in by the callback.
    return jpeg_test::WithMetadata(jpeg_test::MakeJpeg(spec), AddPhotoMetadata);
}

struct ExivView {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
};

// The three containers are copied into the returned struct, so they remain usable after the Exiv2
// image is destroyed.
ExivView ReadWithExiv2(const Bytes& file)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(file.data(), static_cast<long>(file.size()));
    image->readMetadata();
    return {image->exifData(), image->iptcData(), image->xmpData()};
}

bool IsRational(Exiv2::TypeId type)
{
    return type == Exiv2::unsignedRational || type == Exiv2::signedRational;
}

// Every datum of the sub-directories arrives with its type, count and value;
// rationals keep their own numerator and denominator.
void ExpectSubDirectoriesEqual(const Exiv2::ExifData& source, const Exiv2::ExifData& back,
                               const std::string& label)
{
    int compared = 0;
    for (const Exiv2::Exifdatum& datum : source) {
        const std::string group = datum.groupName();
        const std::string key = datum.key();
        if (group != "Photo" && group != "GPSInfo" && group != "Iop")
            continue;
        // Rebuilt by the writer, or brought up to date for the new image.
        if (key == "Exif.Photo.InteroperabilityTag" || key == "Exif.Photo.PixelXDimension" ||
            key == "Exif.Photo.PixelYDimension")
            continue;
        const auto found = back.findKey(Exiv2::ExifKey(key));
        ASSERT_NE(found, back.end()) << label << ": " << key;
        EXPECT_EQ(found->typeId(), datum.typeId()) << label << ": " << key;
        ASSERT_EQ(found->count(), datum.count()) << label << ": " << key;
        // Rationals are compared as numerator/denominator pairs, so 28/10 read back as 14/5 would
        // fail even though the values are equal.
        for (long i = 0; i < datum.count() && IsRational(datum.typeId()); ++i)
            EXPECT_EQ(found->toRational(i), datum.toRational(i)) << label << ": " << key << "[" << i << "]";
        EXPECT_EQ(found->toString(), datum.toString()) << label << ": " << key;
        ++compared;
    }
    // A floor on the number of compared data, so the test cannot pass just because the source lost
    // its sub-directories.
    EXPECT_GE(compared, 15) << label;
}

std::string Text(TIFF* tif, uint32_t tag)
{
    const char* text = nullptr;
    return TIFFGetField(tif, tag, &text) == 1 && text != nullptr ? text : "";
}

// libtiff follows both pointers and reads the directories behind them.
void ExpectLibtiffWalksTheDirectories(const Bytes& file, const Bytes& profile, const std::string& label)
{
    TiffReader tiff(file);
    ASSERT_NE(tiff.get(), nullptr) << label;
    EXPECT_FLOAT_EQ(tiff.F(TIFFTAG_XRESOLUTION), 300.0f) << label;
    EXPECT_FLOAT_EQ(tiff.F(TIFFTAG_YRESOLUTION), 300.0f) << label;
    EXPECT_EQ(tiff.U16(TIFFTAG_RESOLUTIONUNIT), RESUNIT_INCH) << label;
    EXPECT_EQ(tiff.Blob(TIFFTAG_ICCPROFILE), profile) << label;
    EXPECT_EQ(Text(tiff.get(), TIFFTAG_MAKE), "TestMaker") << label;

    uint64_t exifOffset = 0;
    uint64_t gpsOffset = 0;
    // Both pointers are read while IFD0 is still current, because TIFFReadEXIFDirectory makes the
    // Exif directory the current one.
    ASSERT_EQ(TIFFGetField(tiff.get(), TIFFTAG_EXIFIFD, &exifOffset), 1) << label;
    ASSERT_EQ(TIFFGetField(tiff.get(), TIFFTAG_GPSIFD, &gpsOffset), 1) << label;
    ASSERT_EQ(TIFFReadEXIFDirectory(tiff.get(), exifOffset), 1) << label;
    EXPECT_EQ(Text(tiff.get(), EXIFTAG_DATETIMEORIGINAL), "2020:01:02 03:04:05") << label;
    // The GPS directory is reached from the saved offset, which does not depend on which directory
    // is current.
    ASSERT_EQ(TIFFReadGPSDirectory(tiff.get(), gpsOffset), 1) << label;
    EXPECT_EQ(Text(tiff.get(), GPSTAG_LATITUDEREF), "N") << label;
    EXPECT_EQ(Text(tiff.get(), GPSTAG_MAPDATUM), "WGS-84") << label;
}

TEST(TifInterop, PhotoMetadataFromAJpegArrivesInEveryByteOrderAndCompression)
{
    TifOptionsGuard options;
    InitMetadataSupport();
    jpeg_test::JpegSpec spec;
    spec.width = 24;
    spec.height = 16;
    const Bytes jpeg = MakePhoto(spec);
    const ExivView source = ReadWithExiv2(jpeg);
    const std::unique_ptr<FormatCodec> jpgCodec = CreateJpgCodec();
    const codectest::Decoded photo = codectest::DecodeMapped(*jpgCodec, jpeg);
    ASSERT_TRUE(photo.ok) << photo.message;
    ASSERT_NE(photo.info.GetMetadata(), nullptr);
    const Bytes profile = codectest::SaveProfile(cmsCreate_sRGBProfile());

    const std::unique_ptr<FormatCodec> codec = CreateTifCodec();
    // Four formats, four compressions and two byte orders: 32 files from the one decoded photo.
    const vex::PixelFormat formats[] = {vex::kPixelGrey8, vex::kPixelGrey16, vex::kPixelRGB8,
                                        vex::kPixelBGRA16};
    const struct {
        const char* name;
        int option;
    } compressions[] = {{"none", TiffCompressionNone},
                        {"LZW", TiffCompressionLzw},
                        {"Deflate", TiffCompressionDeflate},
                        {"JPEG", TiffCompressionJpeg}};
    for (const vex::PixelFormat format : formats) {
        for (const auto& compression : compressions) {
            for (const char order : {'b', 'l'}) {
                const std::string label =
                    std::to_string(format.GetCode()) + " " + compression.name + " " + order;
                SetTiffCompression(compression.option);
                SetTiffByteOrder(order);
                ImageInfo info;
                info.Set(spec.width, spec.height, format, 300, 300);
                // The metadata decoded from the JPEG is what the TIFF encoder receives.
                info.SetMetadata(photo.info.GetMetadata());
                info.SetIccProfile(profile.data(), profile.size(), "sRGB");
                std::vector<Bytes> rows;
                for (int y = 0; y < spec.height; ++y) {
                    Bytes row(static_cast<size_t>(info.GetBytesPerLine()));
                    for (size_t i = 0; i < row.size(); ++i)
                        row[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(y) * 3);
                    rows.push_back(row);
                }
                Bytes file;
                ASSERT_TRUE(codectest::EncodeRows(*codec, info, rows, format, file)) << label;

                const ExivView back = ReadWithExiv2(file);
                ExpectSubDirectoriesEqual(source.exif, back.exif, label);
                // The source's pixel dimension is replaced by the width actually written, 24.
                EXPECT_EQ(back.exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension"))->toLong(),
                          spec.width)
                    << label;
                for (const char* key :
                     {"Exif.Image.Make", "Exif.Image.Model", "Exif.Image.Artist", "Exif.Image.Copyright",
                      "Exif.Image.ImageDescription", "Exif.Image.Software"}) {
                    const auto found = back.exif.findKey(Exiv2::ExifKey(key));
                    ASSERT_NE(found, back.exif.end()) << label << ": " << key;
                    EXPECT_EQ(found->toString(), source.exif.findKey(Exiv2::ExifKey(key))->toString())
                        << label;
                }
                ASSERT_EQ(back.iptc.size(), source.iptc.size()) << label;
                for (const Exiv2::Iptcdatum& datum : source.iptc)
                    EXPECT_EQ(back.iptc.findKey(Exiv2::IptcKey(datum.key()))->toString(), datum.toString())
                        << label;
                for (const Exiv2::Xmpdatum& datum : source.xmp)
                    EXPECT_NE(back.xmp.findKey(Exiv2::XmpKey(datum.key())), back.xmp.end())
                        << label << datum.key();
                EXPECT_EQ(back.xmp.findKey(Exiv2::XmpKey("Xmp.dc.creator"))->toString(), "Someone") << label;

                // An RGB profile goes with colour layouts without alpha only.
                const bool embedsProfile = format.GetSamplesPerPixel() == 3;
                ExpectLibtiffWalksTheDirectories(file, embedsProfile ? profile : Bytes(), label);

                const codectest::Decoded decoded = codectest::DecodeMapped(*codec, file);
                ASSERT_TRUE(decoded.ok) << label << ": " << decoded.message;
                EXPECT_DOUBLE_EQ(decoded.info.GetXResolution(), 300.0) << label;
                // Only the JPEG option with 8-bit formats without alpha is treated as lossy and
                // checked by row count only; the other formats under the JPEG option must decode
                // exactly.
                const bool lossy = compression.option == TiffCompressionJpeg &&
                                   format.GetBitsPerChannel() == 8 && !format.HasAlpha();
                if (lossy) {
                    EXPECT_EQ(decoded.rows.size(), rows.size()) << label;
                } else {
                    EXPECT_EQ(decoded.rows, rows) << label;
                }
            }
        }
    }
}

// A TIFF read back carries its own structure in its IFD0 metadata (strip
// offsets, the pointers, the profile...). Copied into a new TIFF, in the other
// byte order, none of that may leak into the new file's directory, and the
// sub-directories must be swapped correctly.
TEST(TifInterop, MetadataSurvivesATiffToTiffCopyAcrossByteOrders)
{
    TifOptionsGuard options;
    InitMetadataSupport();
    jpeg_test::JpegSpec spec;
    spec.width = 20;
    spec.height = 12;
    const Bytes jpeg = MakePhoto(spec);
    const ExivView source = ReadWithExiv2(jpeg);
    const std::unique_ptr<FormatCodec> jpgCodec = CreateJpgCodec();
    const codectest::Decoded photo = codectest::DecodeMapped(*jpgCodec, jpeg);
    ASSERT_TRUE(photo.ok) << photo.message;

    const std::unique_ptr<FormatCodec> codec = CreateTifCodec();
    SetTiffCompression(TiffCompressionLzw);
    for (const char first : {'b', 'l'}) {
        const char second = first == 'b' ? 'l' : 'b';
        const std::string label = std::string(1, first) + " then " + second;
        // First file in one byte order; its decode, including the IFD0 structure data it carries,
        // is then written again in the other order.
        SetTiffByteOrder(first);
        Bytes tiff;
        ASSERT_TRUE(codectest::EncodeRows(*codec, photo.info, photo.rows, photo.info.GetFormat(), tiff))
            << label;
        const codectest::Decoded original = codectest::DecodeMapped(*codec, tiff);
        ASSERT_TRUE(original.ok) << label << ": " << original.message;
        ASSERT_NE(original.info.GetMetadata(), nullptr) << label;

        SetTiffByteOrder(second);
        Bytes copy;
        ASSERT_TRUE(
            codectest::EncodeRows(*codec, original.info, original.rows, original.info.GetFormat(), copy))
            << label;
        // A TIFF header starts with "MM" for big-endian and "II" for little-endian.
        ASSERT_EQ(copy[0], second == 'b' ? 'M' : 'I') << label;
        const codectest::Decoded copied = codectest::DecodeMapped(*codec, copy);
        ASSERT_TRUE(copied.ok) << label << ": " << copied.message;
        EXPECT_EQ(copied.rows, original.rows) << label;

        const ExivView back = ReadWithExiv2(copy);
        ExpectSubDirectoriesEqual(source.exif, back.exif, label);
        ASSERT_EQ(back.iptc.size(), source.iptc.size()) << label;
        // The copy's directory describes the copy: one strip list, its own.
        TiffReader reader(copy);
        ASSERT_NE(reader.get(), nullptr) << label;
        EXPECT_EQ(reader.U32(TIFFTAG_IMAGEWIDTH), static_cast<uint32_t>(spec.width)) << label;
        // The StripOffsets that Exiv2 reads must be the copy's real first strip offset, so the
        // original file's value did not leak into the copy.
        EXPECT_EQ(back.exif.findKey(Exiv2::ExifKey("Exif.Image.StripOffsets"))->toLong(),
                  static_cast<long>(TIFFGetStrileOffset(reader.get(), 0)))
            << label;
    }
}

}  // namespace
