/*
 * Builds small JPEG files in memory with libjpeg, decodes them back with libjpeg, and rewrites
 * their metadata through Exiv2. MakeJpeg fills a packed pixel buffer from spec.sample and hands it
 * to detail::Compress, and RawDecode wraps detail::Decompress. Both detail functions route libjpeg
 * errors through ThrowInto, so a library error jumps back to their setjmp and becomes false, which
 * the public wrappers turn into std::runtime_error. WithMetadata lets a caller such as
 * AddSampleMetadata edit a file's metadata and answers the whole rewritten file.
 */
#pragma once
// JPEG files made inside the tests: pixels, JFIF density, ICC profile and
// Exif/IPTC/XMP metadata as each test needs them.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

#include <exiv2/exiv2.hpp>

namespace jpeg_test {

// Each field goes straight into detail::Compress, where components also picks the input colour
// space: 1 grey, 3 RGB, 4 CMYK, and 2 is written as JCS_UNKNOWN.
struct JpegSpec {
    int width = 16;
    int height = 8;
    int components = 3;  // 1, 2, 3 or 4
    bool progressive = false;
    bool jfif = true;     // write a JFIF marker (grey and colour only)
    int densityUnit = 0;  // JFIF: 0 aspect ratio, 1 dpi, 2 dots per cm
    int xDensity = 1;
    int yDensity = 1;
    std::vector<uint8_t> icc;  // embedded when not empty
    int quality = 95;
    std::vector<jpeg_scan_info> scans;  // a scan script of our own (progressive) when not empty
    int restartInterval = 0;            // MCUs between restart markers; 0 for none
    // Sample value of component c at (x, y); stored as given (CMYK is not inverted here).
    std::function<uint8_t(int x, int y, int c)> sample = [](int x, int y, int c) {
        // For example x = 1, y = 2, c = 1 gives 16 + 8 + 60 = 84, while x = 15, y = 7, c = 2 gives
        // 388, which the mask wraps to 132.
        return static_cast<uint8_t>((x * 16 + y * 4 + c * 60) & 0xFF);
    };
};

namespace detail {
// pub must stay the first member, because JumpBack casts the jpeg_error_mgr pointer that libjpeg
// holds back to a ThrowingErrors.
struct ThrowingErrors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};
// Takes the place of libjpeg's default error_exit, which ends the process; the handler must not
// return, so it jumps to the setjmp saved in jump.
inline void JumpBack(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ThrowingErrors*>(cinfo->err)->jump, 1);
}
inline void Quiet(j_common_ptr) {}

// Points `cinfo` at `errors`: a library error jumps back to the caller's
// setjmp, and messages are dropped.
template <typename Info> void ThrowInto(Info& cinfo, ThrowingErrors& errors)
{
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = JumpBack;
    errors.pub.output_message = Quiet;
}

// Separate function: the setjmp frame holds no object with a destructor.
inline bool Compress(const JpegSpec& spec, const std::vector<uint8_t>& pixels, unsigned char** out,
                     unsigned long* outSize)
{
    jpeg_compress_struct cinfo{};
    ThrowingErrors errors{};
    ThrowInto(cinfo, errors);
    // setjmp answers 0 on the first pass and 1 when JumpBack lands here after an error, and the
    // struct is then destroyed.
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // The output buffer is allocated by libjpeg; MakeJpeg frees it with std::free whether or not
    // compression succeeded.
    jpeg_mem_dest(&cinfo, out, outSize);
    cinfo.image_width = static_cast<JDIMENSION>(spec.width);
    cinfo.image_height = static_cast<JDIMENSION>(spec.height);
    cinfo.input_components = spec.components;
    cinfo.in_color_space = spec.components == 1   ? JCS_GRAYSCALE
                           : spec.components == 3 ? JCS_RGB
                           : spec.components == 4 ? JCS_CMYK
                                                  : JCS_UNKNOWN;
    // jpeg_set_defaults reads in_color_space, so that is set first, and every setting after this
    // line overrides a default.
    jpeg_set_defaults(&cinfo);
    if (spec.components == 2)
        jpeg_set_colorspace(&cinfo, JCS_UNKNOWN);
    // JFIF allows only grey or YCbCr data, so the marker is written for 1 or 3 components alone,
    // even when spec.jfif is set.
    cinfo.write_JFIF_header = spec.jfif && (spec.components == 1 || spec.components == 3) ? TRUE : FALSE;
    cinfo.density_unit = static_cast<UINT8>(spec.densityUnit);
    cinfo.X_density = static_cast<UINT16>(spec.xDensity);
    cinfo.Y_density = static_cast<UINT16>(spec.yDensity);
    jpeg_set_quality(&cinfo, spec.quality, TRUE);
    if (spec.progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.restart_interval = static_cast<unsigned>(spec.restartInterval);
    // This comes after jpeg_simple_progression so that a script of our own replaces the one it set
    // up.
    if (!spec.scans.empty()) {
        cinfo.scan_info = spec.scans.data();
        cinfo.num_scans = static_cast<int>(spec.scans.size());
    }
    jpeg_start_compress(&cinfo, TRUE);
    // The profile is written between start_compress and the first scanline, the only point at
    // which libjpeg accepts extra markers.
    if (!spec.icc.empty())
        jpeg_write_icc_profile(&cinfo, spec.icc.data(), static_cast<unsigned>(spec.icc.size()));
    // Rows are packed with no padding: a 16-pixel RGB row is 48 bytes, and row y starts at 48 * y.
    const size_t rowBytes = static_cast<size_t>(spec.width) * spec.components;
    for (int y = 0; y < spec.height; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + rowBytes * y);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}
}  // namespace detail

// Interleaves the components pixel by pixel, rows top to bottom, which is the layout Compress
// reads; the default spec gives 16 * 8 * 3 = 384 bytes.
inline std::vector<uint8_t> Pixels(const JpegSpec& spec)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(spec.width) * spec.height * spec.components);
    size_t i = 0;
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x)
            for (int c = 0; c < spec.components; ++c)
                pixels[i++] = spec.sample(x, y, c);
    return pixels;
}

inline std::vector<uint8_t> MakeJpeg(const JpegSpec& spec)
{
    const std::vector<uint8_t> pixels = Pixels(spec);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const bool ok = detail::Compress(spec, pixels, &out, &outSize);
    std::vector<uint8_t> bytes;
    if (ok && out != nullptr)
        bytes.assign(out, out + outSize);
    // free does nothing on a null pointer, so freeing before the throw releases the buffer on
    // every path.
    std::free(out);
    if (!ok)
        throw std::runtime_error("test JPEG could not be made");
    return bytes;
}

// What libjpeg itself makes of a file, with no conversion of the stored
// components (CMYK stays as stored).
struct RawImage {
    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<uint8_t> pixels;
};

namespace detail {
inline bool Decompress(const std::vector<uint8_t>& bytes, RawImage* image)
{
    jpeg_decompress_struct cinfo{};
    ThrowingErrors errors{};
    ThrowInto(cinfo, errors);
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    image->width = static_cast<int>(cinfo.output_width);
    image->height = static_cast<int>(cinfo.output_height);
    image->components = cinfo.output_components;
    image->pixels.resize(static_cast<size_t>(image->width) * image->height * image->components);
    // output_scanline grows by the rows read, so each row lands at its own offset in the packed
    // buffer, which was sized only after start_decompress set the output dimensions.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image->pixels.data() +
                       static_cast<size_t>(cinfo.output_scanline) * image->width * image->components;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}
}  // namespace detail

inline RawImage RawDecode(const std::vector<uint8_t>& bytes)
{
    RawImage image;
    if (!detail::Decompress(bytes, &image))
        throw std::runtime_error("libjpeg cannot read the file");
    return image;
}

// Lets `edit` change the metadata of the image in `bytes` through Exiv2 and
// answers the rewritten file.
inline std::vector<uint8_t> WithMetadata(const std::vector<uint8_t>& bytes,
                                         const std::function<void(Exiv2::Image&)>& edit)
{
    // writeMetadata rewrites the image held by io(), which is then rewound and read whole, so the
    // answer is the complete new file.
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size()));
    image->readMetadata();
    edit(*image);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    Exiv2::DataBuf data = io.read(static_cast<long>(io.size()));
    return std::vector<uint8_t>(data.pData_, data.pData_ + data.size_);
}

// Typical camera metadata: resolution, a maker, GPS, IPTC and XMP.
inline void AddSampleMetadata(Exiv2::Image& image)
{
    // The pixel dimensions of 16 by 8 match JpegSpec's default size.
    Exiv2::ExifData& exif = image.exifData();
    exif["Exif.Image.Make"] = "TestMaker";
    exif["Exif.Image.Model"] = "Model 7";
    exif["Exif.Image.XResolution"] = Exiv2::URational(180, 1);
    exif["Exif.Image.YResolution"] = Exiv2::URational(180, 1);
    exif["Exif.Image.ResolutionUnit"] = uint16_t(2);
    exif["Exif.Photo.PixelXDimension"] = uint32_t(16);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(8);
    exif["Exif.Photo.DateTimeOriginal"] = "2020:01:02 03:04:05";
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    exif["Exif.GPSInfo.GPSLatitude"] = "48/1 51/1 2964/100";
    Exiv2::IptcData& iptc = image.iptcData();
    iptc["Iptc.Application2.Headline"] = "A headline";
    iptc["Iptc.Application2.City"] = "Paris";
    Exiv2::XmpData& xmp = image.xmpData();
    xmp["Xmp.dc.creator"] = "Someone";
    xmp["Xmp.tiff.XResolution"] = "180/1";
    xmp["Xmp.exif.PixelXDimension"] = "16";
    image.setComment("a comment");
}

// No error is reported: when the path cannot be opened nothing is written, and ReadFile then
// answers an empty vector.
inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace jpeg_test
