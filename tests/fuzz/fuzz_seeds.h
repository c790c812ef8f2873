/*
 * Each format's function fills the test builders' field structs or specs, varies one layout at a
 * time from a shared base, and collects the built files as named Seed entries after that format's
 * robustness fixtures. AllSeedSets pairs every list with its target name and codec factory, then
 * builds the registry target's list by copying each codec seed under a target-prefixed name. A
 * seed's name becomes its file name in make_fuzz_seeds, so names must stay unique within one set
 * or a later seed overwrites an earlier one. That program calls InitMetadataSupport before
 * AllSeedSets builds the Exiv2-based metadata seeds.
 */
#pragma once
// The seed corpora of the fuzz targets, made from the codec tests' own file
// builders: one small valid file for every layout a decoder reads past its
// header, so that mutation starts inside each decoding path instead of having
// to find it. tools/fuzz.sh writes them out with make_fuzz_seeds; the codec
// tests check that every seed decodes cleanly.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "imagecodec/bmp_test_files.h"
#include "imagecodec/bmpcodec/bmpcodec.h"
#include "imagecodec/gif_test_files.h"
#include "imagecodec/gifcodec/gifcodec.h"
#include "imagecodec/jpg_test_files.h"
#include "imagecodec/jpgcodec/jpgcodec.h"
#include "imagecodec/png_test_files.h"
#include "imagecodec/pngcodec/pngcodec.h"
#include "imagecodec/tga_test_files.h"
#include "imagecodec/tgacodec/tgacodec.h"
#include "imagecodec/tif_test_files.h"
#include "imagecodec/tifcodec/tifcodec.h"

namespace fuzzing {

using codectest::Bytes;

// One seed file: make_fuzz_seeds stops with an error on a seed whose bytes are empty, so every
// builder here must succeed.
struct Seed {
    std::string name;  // the layout, used as the file name
    Bytes bytes;
};
using SeedList = std::vector<Seed>;

// Appends the files under their index, so a prefix "fixture" and three files give "fixture-0",
// "fixture-1" and "fixture-2".
inline void AddSeeds(SeedList& seeds, const std::string& prefix, const std::vector<Bytes>& files)
{
    for (size_t i = 0; i < files.size(); ++i)
        seeds.push_back({prefix + "-" + std::to_string(i), files[i]});
}

// ---- BMP ----

inline Bytes Bmp16(uint32_t headerSize, uint32_t compression, std::vector<uint32_t> masks)
{
    // A 3 by 2 image at 16 bits: each row has three 2-byte pixels plus 2 bytes of padding to a
    // 4-byte boundary, so the list holds 16 bytes for two rows of 8.
    codectest::BmpFields s = codectest::BmpImage(
        3, 2, 16, {0x1F, 0xF8, 0xE0, 0x07, 0x00, 0xF8, 0, 0, 0x34, 0x12, 0xFF, 0x7F, 0x00, 0x80, 0, 0});
    s.headerSize = headerSize;
    s.compression = compression;
    s.masks = std::move(masks);
    return codectest::BuildBmp(s);
}

inline SeedList BmpSeeds()
{
    using codectest::BmpFields;
    using codectest::BmpImage;
    using codectest::BuildBmp;
    SeedList seeds;
    AddSeeds(seeds, "fixture", codectest::BmpRobustnessFixtures());

    // 16 bits: without bit fields, and every mask set the decoder knows,
    // after a 40-byte header (compression 3) and in a 56-byte header.
    seeds.push_back({"16-no-bit-fields", Bmp16(40, 0, {})});
    // The first three mask sets follow a 40-byte header with compression 3, where the masks are
    // stored after the header.
    seeds.push_back({"16-bit-fields-565", Bmp16(40, 3, {0xF800, 0x07E0, 0x001F})});
    seeds.push_back({"16-bit-fields-555", Bmp16(40, 3, {0x7C00, 0x03E0, 0x001F})});
    seeds.push_back({"16-bit-fields-444", Bmp16(40, 3, {0x0F00, 0x00F0, 0x000F})});
    // With 56 bytes, the header itself holds four masks, the fourth being alpha, and a zero alpha
    // mask leaves the image opaque.
    seeds.push_back({"16-v3-1555", Bmp16(56, 3, {0x7C00, 0x03E0, 0x001F, 0x8000})});
    seeds.push_back({"16-v3-555", Bmp16(56, 3, {0x7C00, 0x03E0, 0x001F, 0})});
    seeds.push_back({"16-v3-565", Bmp16(56, 3, {0xF800, 0x07E0, 0x001F, 0})});
    // Compression stays 0 here, so the masks are present in the header while the file does not ask
    // for bit fields.
    seeds.push_back({"16-v3-444", Bmp16(56, 0, {0x0F00, 0x00F0, 0x000F, 0})});

    // 32 bits: bit fields R, G, B in the top bytes (shifted down), an alpha
    // mask, and fourth bytes that carry alpha after a 40-byte header.
    const Bytes pixels32 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // A 2 by 2 image at 32 bits needs 8 bytes per row and no padding, which is what pixels32's 16
    // bytes cover.
    BmpFields shifted = BmpImage(2, 2, 32, pixels32);
    shifted.headerSize = 56;
    shifted.compression = 3;
    shifted.masks = {0xFF000000, 0x00FF0000, 0x0000FF00, 0};
    seeds.push_back({"32-v3-bit-fields", BuildBmp(shifted)});
    // A negative height stores rows top-down; this seed keeps the compression BmpImage gives it
    // while the header carries an alpha mask.
    BmpFields alpha = BmpImage(2, -2, 32, pixels32);
    alpha.headerSize = 56;
    alpha.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    seeds.push_back({"32-v3-alpha-top-down", BuildBmp(alpha)});
    // Fourth bytes of zero: a decoder that read them as alpha would make this image fully
    // transparent.
    seeds.push_back({"32-opaque", BuildBmp(BmpImage(2, 1, 32, {1, 2, 3, 0, 4, 5, 6, 0}))});

    // Palettes: 1, 4 and 8 bits, short and full, and the 12-byte header's
    // three-byte entries.
    Bytes colours;
    // Sixteen 4-byte entries, 64 bytes, shared by the 8-bit, 4-bit and RLE seeds below.
    for (int i = 0; i < 16; ++i)
        colours.insert(colours.end(), {uint8_t(i * 16), uint8_t(200 - i), uint8_t(i * 7), 0});
    // Five 8-bit pixels plus 3 bytes of padding make 8-byte rows, 16 bytes for two rows;
    // colorsUsed limits the palette to its 16 entries.
    BmpFields eight = BmpImage(5, 2, 8, {0, 3, 7, 15, 9, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0});
    eight.colorsUsed = 16;
    eight.palette = colours;
    seeds.push_back({"8-palette-16", BuildBmp(eight)});
    // A copy with compression 3 set on a palette image, a combination the decoder has to accept or
    // reject without reading masks it lacks.
    BmpFields eightFields = eight;
    eightFields.compression = 3;
    seeds.push_back({"8-compression-3", BuildBmp(eightFields)});
    // Seven 4-bit pixels take 4 bytes, already a multiple of 4, so two rows are 8 bytes; this seed
    // leaves colorsUsed unset.
    BmpFields four = BmpImage(7, 2, 4, {0x01, 0x23, 0x45, 0x60, 0xFE, 0xDC, 0xBA, 0x90});
    four.palette = colours;
    seeds.push_back({"4-palette-16", BuildBmp(four)});
    BmpFields fourFields = four;
    fourFields.compression = 3;
    seeds.push_back({"4-compression-3", BuildBmp(fourFields)});
    // Ten 1-bit pixels take 2 bytes, padded to 4, so two rows are 8 bytes.
    BmpFields coreOne = BmpImage(10, 2, 1, {0xAA, 0xC0, 0, 0, 0x55, 0x40, 0, 0});
    coreOne.headerSize = 12;
    // Two 3-byte entries, 6 bytes, as the 12-byte header stores them instead of 4-byte ones.
    coreOne.palette = {0, 0, 0, 255, 255, 255};
    seeds.push_back({"1-core-header", BuildBmp(coreOne)});
    // Two 24-bit pixels take 6 bytes, padded to 8, so two rows are 16 bytes.
    BmpFields core24 = BmpImage(2, 2, 24, Bytes(16, 0x7E));
    core24.headerSize = 12;
    seeds.push_back({"24-core-header", BuildBmp(core24)});

    // RLE8: runs, end of line, a move of the pen, odd and even literals,
    // end of bitmap; bottom-up and top-down, with a colour palette.
    BmpFields rle =
        BmpImage(6, 4, 8, {2, 1, 0, 4, 9, 8, 7, 6, 0, 0, 0, 2, 1, 1, 0, 3, 4, 5, 6, 0, 0, 0, 6, 2, 0, 1});
    // Compression 1 is RLE8 in BMP, so the byte list above is read as run and escape codes, not as
    // plain pixels.
    rle.compression = 1;
    rle.palette = colours;
    rle.colorsUsed = 16;
    seeds.push_back({"8-rle", BuildBmp(rle)});
    BmpFields rleTopDown = rle;
    // The same codes with a negative height, so the decoder writes rows from the top down.
    rleTopDown.height = -4;
    seeds.push_back({"8-rle-top-down", BuildBmp(rleTopDown)});
    return seeds;
}

// ---- GIF ----

inline Bytes ReadWholeFile(const std::string& path)
{
    // A path that cannot be opened leaves the stream failed, the two iterators compare equal at
    // once, and the result is empty.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// testData: the folder of the tests' checked-in files (empty: none).
inline SeedList GifSeeds(const std::string& testData)
{
    SeedList seeds;
    AddSeeds(seeds, "fixture", codectest::GifRobustnessFixtures());
    // Without a folder only the in-memory fixtures are used, and a missing file is skipped rather
    // than seeded as empty bytes.
    if (!testData.empty()) {
        const Bytes interlaced = ReadWholeFile(testData + "/gif-interlaced-64-colours.gif");
        if (!interlaced.empty())
            seeds.push_back({"interlaced-64-colours", interlaced});
    }
    return seeds;
}

// ---- JPEG ----

inline SeedList JpgSeeds()
{
    using jpeg_test::JpegSpec;
    using jpeg_test::MakeJpeg;
    SeedList seeds;
    AddSeeds(seeds, "fixture", codectest::JpgRobustnessFixtures());

    // Every JPEG seed starts from this 16 by 16 spec at quality 40 and changes only what its name
    // says.
    JpegSpec base;
    base.width = 16;
    base.height = 16;
    base.quality = 40;
    JpegSpec greyProgressive = base;
    greyProgressive.components = 1;
    greyProgressive.progressive = true;
    seeds.push_back({"grey-progressive", MakeJpeg(greyProgressive)});
    JpegSpec cmykProgressive = base;
    cmykProgressive.components = 4;
    // The four-component seed is narrowed to 8 columns, keeping the progressive file small.
    cmykProgressive.width = 8;
    cmykProgressive.progressive = true;
    seeds.push_back({"cmyk-progressive", MakeJpeg(cmykProgressive)});
    JpegSpec colourRestarts = base;
    // A restart interval of 1 puts a restart marker after every MCU, and density unit 2 is dots
    // per centimetre in JFIF, 118 being about 300 dpi.
    colourRestarts.restartInterval = 1;
    colourRestarts.densityUnit = 2;
    colourRestarts.xDensity = 118;
    colourRestarts.yDensity = 118;
    seeds.push_back({"colour-restarts-dpcm", MakeJpeg(colourRestarts)});
    JpegSpec noJfif = base;
    noJfif.jfif = false;
    // 9 by 5 is not a multiple of the 8 by 8 block, so the decoder has to crop partly filled
    // blocks, here with no JFIF header.
    noJfif.width = 9;
    noJfif.height = 5;
    seeds.push_back({"colour-odd-size-no-jfif", MakeJpeg(noJfif)});
    return seeds;
}

// ---- PNG ----

inline SeedList PngSeeds()
{
    using codectest::MakePng;
    using codectest::PngLayout;
    SeedList seeds;
    AddSeeds(seeds, "fixture", codectest::PngRobustnessFixtures());

    // The row data's size tracks each layout, as with one byte per pixel here: three rows of four
    // bytes for this 4 by 3 image.
    codectest::PngSpec palette8 = PngLayout(4, 3, PNG_COLOR_TYPE_PALETTE, 8);
    palette8.rows = codectest::PatternRows(3, 4, 0);
    // 256 entries of three bytes, the full palette an 8-bit index can address.
    for (int i = 0; i < 256; ++i)
        palette8.palette.insert(palette8.palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
    seeds.push_back({"palette-8", MakePng(palette8)});
    // Seven 4-bit pixels fill 4 bytes per row, the last half-byte unused.
    codectest::PngSpec grey4 = PngLayout(7, 3, PNG_COLOR_TYPE_GRAY, 4);
    grey4.rows = codectest::PatternRows(3, 4, 1);
    seeds.push_back({"grey-4", MakePng(grey4)});
    // The last argument makes the image interlaced; nine 2-bit pixels need 3 bytes per row.
    codectest::PngSpec grey2 = PngLayout(9, 2, PNG_COLOR_TYPE_GRAY, 2, true);
    grey2.rows = codectest::PatternRows(2, 3, 2);
    seeds.push_back({"grey-2-interlaced", MakePng(grey2)});
    codectest::PngSpec rgba8 = PngLayout(3, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8);
    rgba8.rows = codectest::PatternRows(3, 12, 3);
    // A pHYs chunk with unit unknown gives only the pixel aspect ratio, here 1 to 1, not a
    // resolution.
    rgba8.phys = std::array<uint32_t, 2>{72, 72};
    rgba8.physUnit = PNG_RESOLUTION_UNKNOWN;
    seeds.push_back({"rgba-8-aspect", MakePng(rgba8)});

    // Colour-key transparency of grey and RGB images.
    codectest::PngSpec rgb8 = PngLayout(4, 2, PNG_COLOR_TYPE_RGB, 8);
    rgb8.rows = codectest::PatternRows(2, 12, 4);
    // The tRNS chunk is added to the built file; for RGB it holds three 16-bit samples, six bytes.
    seeds.push_back(
        {"rgb-8-trns", codectest::WithPngChunk(MakePng(rgb8), "IDAT", "tRNS", {0, 4, 0, 17, 0, 30})});
    codectest::PngSpec grey16 = PngLayout(3, 2, PNG_COLOR_TYPE_GRAY, 16);
    grey16.rows = codectest::PatternRows(2, 6, 5);
    // For grey tRNS holds a single 16-bit sample, two bytes.
    seeds.push_back({"grey-16-trns", codectest::WithPngChunk(MakePng(grey16), "IDAT", "tRNS", {0x12, 0x05})});
    return seeds;
}

// ---- TGA ----

inline SeedList TgaSeeds()
{
    using codectest::BuildTga;
    using codectest::TgaImage;
    SeedList seeds;
    AddSeeds(seeds, "fixture", codectest::TgaRobustnessFixtures());

    // Three colour-map entries of 3 bytes each, 9 bytes.
    const Bytes map24 = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    seeds.push_back({"mapped-24", BuildTga(codectest::TgaColorMapped(1, 24, 0, map24, {0, 1, 2, 1}, 4))});
    seeds.push_back({"mapped-rle-32",
                     BuildTga(codectest::TgaColorMapped(9, 32, 3, Bytes(8, 0x42), {0x82, 3, 0x00, 4}, 4))});
    seeds.push_back({"16-555", BuildTga(TgaImage(2, 2, 2, 16, 0x20, {1, 2, 3, 4, 5, 6, 7, 8}))});
    seeds.push_back({"16-1555", BuildTga(TgaImage(2, 2, 1, 16, 0x21, {1, 0x82, 3, 4}))});
    seeds.push_back({"16-4444-rle", BuildTga(TgaImage(10, 3, 1, 16, 0x24, {0x82, 0x34, 0xF2}))});
    seeds.push_back({"32-rle-alpha", BuildTga(TgaImage(10, 2, 2, 32, 0x08,
                                                       {0x81, 1, 2, 3, 4, 0x01, 5, 6, 7, 8, 9, 10, 11, 12,
                                                        0x80, 0, 0, 0, 0}))});
    seeds.push_back({"24-right-to-left", BuildTga(TgaImage(2, 3, 1, 24, 0x30, {1, 2, 3, 4, 5, 6, 7, 8, 9}))});
    seeds.push_back({"grey-16", BuildTga(TgaImage(3, 2, 1, 16, 0x00, {0x34, 0x12, 0xFF, 0xFF}))});
    seeds.push_back({"grey-rle-8", BuildTga(TgaImage(11, 5, 2, 8, 0x20, {0x83, 9, 0x00, 1, 0x84, 7}))});
    // An unused colour map before a true-colour image, which the decoder has to skip to reach the
    // pixels.
    codectest::TgaFields unusedMap = TgaImage(2, 1, 1, 24, 0x20, {1, 2, 3});
    unusedMap.colorMapType = 1;
    unusedMap.mapEntryBits = 24;
    // Two 24-bit entries need 6 bytes, which is what the map below holds.
    unusedMap.mapLength = 2;
    unusedMap.map = Bytes(6, 9);
    seeds.push_back({"24-unused-map", BuildTga(unusedMap)});
    return seeds;
}

// ---- TIFF ----

inline SeedList TifSeeds()
{
    using codectest::MakeTiff;
    using codectest::TiffSpec;
    SeedList seeds;
    AddSeeds(seeds, "fixture", codectest::TifRobustnessFixtures());

    // Every TIFF seed derives from this 5 by 3 spec, or from one derived from it, changing only
    // what its name says.
    TiffSpec base;
    base.width = 5;
    base.height = 3;
    TiffSpec cmyk = base;
    cmyk.photometric = PHOTOMETRIC_SEPARATED;
    cmyk.samplesPerPixel = 4;
    seeds.push_back({"cmyk-8", MakeTiff(cmyk)});
    TiffSpec lab8 = base;
    lab8.photometric = PHOTOMETRIC_CIELAB;
    lab8.samplesPerPixel = 3;
    seeds.push_back({"lab-8", MakeTiff(lab8)});
    // Copied from lab8, so it keeps the CIELAB photometric and three samples.
    TiffSpec lab16 = lab8;
    lab16.bitsPerSample = 16;
    lab16.compression = COMPRESSION_LZW;
    seeds.push_back({"lab-16-lzw", MakeTiff(lab16)});
    TiffSpec rgb16 = base;
    rgb16.photometric = PHOTOMETRIC_RGB;
    rgb16.samplesPerPixel = 3;
    rgb16.bitsPerSample = 16;
    rgb16.compression = COMPRESSION_LZW;
    // The horizontal predictor stores differences between neighbouring samples before LZW, so the
    // decoder has to undo it after decompressing.
    rgb16.moreTags = [](TIFF* tif) { TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL); };
    seeds.push_back({"rgb-16-lzw-predictor", MakeTiff(rgb16)});
    TiffSpec rgbTiles = base;
    rgbTiles.photometric = PHOTOMETRIC_RGB;
    rgbTiles.samplesPerPixel = 3;
    rgbTiles.tiled = true;
    // A width of 18 is not a multiple of 16, the granule TIFF tile widths use, so the last tile in
    // each row is only partly filled.
    rgbTiles.width = 18;
    rgbTiles.compression = COMPRESSION_ADOBE_DEFLATE;
    seeds.push_back({"rgb-8-tiles-deflate", MakeTiff(rgbTiles)});
    // Copied from rgbTiles for its RGB samples; tiling and deflate are reset so only the 32-bit
    // sample size is new.
    TiffSpec rgb32 = rgbTiles;
    rgb32.tiled = false;
    rgb32.width = 3;
    rgb32.bitsPerSample = 32;
    rgb32.compression = COMPRESSION_NONE;
    seeds.push_back({"rgb-32", MakeTiff(rgb32)});
    TiffSpec grey4 = base;
    grey4.bitsPerSample = 4;
    // Seven 4-bit samples are 28 bits, so each row ends on a half-filled byte.
    grey4.width = 7;
    seeds.push_back({"grey-4", MakeTiff(grey4)});
    TiffSpec greyAlpha = base;
    greyAlpha.samplesPerPixel = 2;
    // Two samples per pixel, the second declared as unassociated alpha, in a big-endian file.
    greyAlpha.extraSamples = {EXTRASAMPLE_UNASSALPHA};
    greyAlpha.bigEndian = true;
    seeds.push_back({"grey-alpha-8-big-endian", MakeTiff(greyAlpha)});
    TiffSpec grey32 = base;
    grey32.bitsPerSample = 32;
    seeds.push_back({"grey-32", MakeTiff(grey32)});
    TiffSpec whiteIsZero = base;
    whiteIsZero.photometric = PHOTOMETRIC_MINISWHITE;
    whiteIsZero.bitsPerSample = 16;
    seeds.push_back({"grey-16-min-is-white", MakeTiff(whiteIsZero)});
    // YCbCr in JPEG strips: read through libtiff's RGBA reader.
    TiffSpec ycbcr = base;
    ycbcr.photometric = PHOTOMETRIC_YCBCR;
    ycbcr.samplesPerPixel = 3;
    ycbcr.width = 16;
    ycbcr.height = 16;
    // One strip holds all 16 rows, and JPEGCOLORMODE_RGB has libtiff's JPEG codec convert between
    // RGB and the stored YCbCr.
    ycbcr.rowsPerStrip = 16;
    ycbcr.compression = COMPRESSION_JPEG;
    ycbcr.moreTags = [](TIFF* tif) { TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB); };
    seeds.push_back({"ycbcr-jpeg", MakeTiff(ycbcr)});
    return seeds;
}

// ---- metadata ----

// Exif with a resolution and GPS, IPTC and XMP, as a camera or an editor
// leaves them (TIFF and PNG carry no comment, so none is set).
inline void AddSeedMetadata(Exiv2::Image& image)
{
    Exiv2::ExifData& exif = image.exifData();
    exif["Exif.Image.Make"] = "Maker";
    exif["Exif.Image.XResolution"] = Exiv2::URational(180, 1);
    exif["Exif.Image.YResolution"] = Exiv2::URational(180, 1);
    // ResolutionUnit 2 is inches in Exif.
    exif["Exif.Image.ResolutionUnit"] = uint16_t(2);
    exif["Exif.Photo.PixelXDimension"] = uint32_t(5);
    // GPSLatitude is written as three rationals, degrees, minutes and seconds.
    exif["Exif.GPSInfo.GPSLatitude"] = "48/1 51/1 2964/100";
    image.iptcData()["Iptc.Application2.City"] = "Paris";
    image.xmpData()["Xmp.dc.creator"] = "Someone";
    image.xmpData()["Xmp.tiff.XResolution"] = "180/1";
}

// Each format appears twice, bare and with metadata added, so the fuzzer starts both from files
// without any block and from files that have all three.
inline SeedList MetadataSeeds()
{
    SeedList seeds;
    jpeg_test::JpegSpec small;
    small.width = 8;
    small.height = 8;
    small.quality = 30;
    const Bytes jpeg = jpeg_test::MakeJpeg(small);
    seeds.push_back({"jpeg-plain", jpeg});
    seeds.push_back({"jpeg-exif-iptc-xmp", jpeg_test::WithMetadata(jpeg, jpeg_test::AddSampleMetadata)});

    codectest::TiffSpec tiffSpec;
    const Bytes tiff = codectest::MakeTiff(tiffSpec);
    seeds.push_back({"tiff-plain", tiff});
    // TIFF and PNG take AddSeedMetadata, which sets no comment; the JPEG seed uses
    // jpeg_test::AddSampleMetadata instead.
    seeds.push_back({"tiff-exif-iptc-xmp", jpeg_test::WithMetadata(tiff, AddSeedMetadata)});

    codectest::PngSpec pngSpec = codectest::PngLayout(2, 2, PNG_COLOR_TYPE_GRAY, 8);
    pngSpec.rows = codectest::PatternRows(2, 2, 0);
    const Bytes png = codectest::MakePng(pngSpec);
    seeds.push_back({"png-plain", png});
    seeds.push_back({"png-exif-iptc-xmp", jpeg_test::WithMetadata(png, AddSeedMetadata)});
    return seeds;
}

// ---- the targets ----

// One fuzz target's seeds; codec is null for targets that are no single codec.
struct SeedSet {
    std::string target;
    // Creates the target's codec, or null for the registry and metadata targets.
    std::unique_ptr<FormatCodec> (*codec)();
    SeedList seeds;
};

inline std::vector<SeedSet> AllSeedSets(const std::string& testData)
{
    std::vector<SeedSet> sets;
    // The six codec sets have to come first, because the registry set below is built from whatever
    // sets holds at that point.
    sets.push_back({"bmp", &CreateBmpCodec, BmpSeeds()});
    sets.push_back({"gif", &CreateGifCodec, GifSeeds(testData)});
    sets.push_back({"jpg", &CreateJpgCodec, JpgSeeds()});
    sets.push_back({"png", &CreatePngCodec, PngSeeds()});
    sets.push_back({"tga", &CreateTgaCodec, TgaSeeds()});
    sets.push_back({"tif", &CreateTifCodec, TifSeeds()});
    // The registry target starts from every format's seeds.
    SeedList everything;
    for (const SeedSet& set : sets)
        for (const Seed& seed : set.seeds)
            everything.push_back({set.target + "-" + seed.name, seed.bytes});
    sets.push_back({"registry", nullptr, everything});
    // Added after the registry list was copied, so the metadata seeds are not among the
    // registry's.
    sets.push_back({"metadata", nullptr, MetadataSeeds()});
    return sets;
}

}  // namespace fuzzing
