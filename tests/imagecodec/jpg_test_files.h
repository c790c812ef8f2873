#pragma once
// Small valid JPEG files in the layouts the decoder meets, for the decoder
// robustness test: each a few hundred bytes, so that mutants stay quick.
#include <cstdint>
#include <vector>

#include "jpeg_test_support.h"

namespace codectest {

inline std::vector<std::vector<uint8_t>> JpgRobustnessFixtures()
{
    using jpeg_test::JpegSpec;
    using jpeg_test::MakeJpeg;
    std::vector<std::vector<uint8_t>> files;

    JpegSpec colour;
    colour.width = 16;
    colour.height = 8;
    colour.quality = 50;
    colour.densityUnit = 1;
    colour.xDensity = 300;
    colour.yDensity = 300;
    files.push_back(MakeJpeg(colour));

    JpegSpec progressive = colour;
    progressive.progressive = true;
    files.push_back(MakeJpeg(progressive));

    JpegSpec grey = colour;
    grey.components = 1;
    grey.restartInterval = 1;  // restart markers after every MCU
    files.push_back(MakeJpeg(grey));

    JpegSpec cmyk = colour;
    cmyk.components = 4;
    cmyk.width = 8;
    files.push_back(MakeJpeg(cmyk));

    JpegSpec withProfile = grey;
    withProfile.restartInterval = 0;
    withProfile.icc.assign(200, 0x41);
    files.push_back(MakeJpeg(withProfile));

    // Exif with a resolution, IPTC and XMP: the metadata reader meets the
    // mutants too.
    JpegSpec plain = colour;
    plain.width = 8;
    plain.densityUnit = 0;
    files.push_back(jpeg_test::WithMetadata(MakeJpeg(plain), [](Exiv2::Image& image) {
        image.exifData()["Exif.Image.ResolutionUnit"] = uint16_t(2);
        image.exifData()["Exif.Image.XResolution"] = Exiv2::URational(240, 1);
        image.exifData()["Exif.Photo.PixelXDimension"] = uint32_t(8);
        image.iptcData()["Iptc.Application2.City"] = "Oslo";
        image.xmpData()["Xmp.dc.creator"] = "Me";
    }));
    return files;
}

}  // namespace codectest
