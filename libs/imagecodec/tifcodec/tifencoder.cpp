#include <algorithm>
#include <cstring>

#include "imagecodec/exivmetadata.h"
#include "imagecodec/tifcodec/exivlibtiff.h"
#include "imagecodec/tifcodec/photoshopresources.h"
#include "imagecodec/tifcodec/tifcodec.h"
#include "imagecodec/tifcodec/tiffsampleorder.h"

namespace {

struct TagSet {
    int formatIndex;  // into the supported formats
    uint16_t bitsPerSample;
    uint16_t photometric;
    uint16_t samplesPerPixel;
};

// The order is the order of the supported formats.
const vex::PixelFormat kFormats[] = {
    vex::kPixelGrey8, vex::kPixelRGB8,   vex::kPixelBGRA8,  vex::kPixelCMYK8, vex::kPixelGrey16,
    vex::kPixelRGB16, vex::kPixelBGRA16, vex::kPixelCMYK16, TiffLab8Format(), TiffLab16Format(),
};

const TagSet kTags[] = {
    {0, 8, PHOTOMETRIC_MINISBLACK, 1}, {1, 8, PHOTOMETRIC_RGB, 3},         {2, 8, PHOTOMETRIC_RGB, 4},
    {3, 8, PHOTOMETRIC_SEPARATED, 4},  {4, 16, PHOTOMETRIC_MINISBLACK, 1}, {5, 16, PHOTOMETRIC_RGB, 3},
    {6, 16, PHOTOMETRIC_RGB, 4},       {7, 16, PHOTOMETRIC_SEPARATED, 4},  {8, 8, PHOTOMETRIC_CIELAB, 3},
    {9, 16, PHOTOMETRIC_CIELAB, 3},
};

const TagSet* FindTags(vex::PixelFormat format)
{
    for (const TagSet& tags : kTags) {
        if (kFormats[tags.formatIndex].IsEqual(format))
            return &tags;
    }
    return nullptr;
}

// Uncompressed images beyond this many bytes are written with Deflate.
constexpr uint64_t kLargeImageBytes = 2147418112;

uint16_t ChooseCompression(vex::PixelFormat format, uint64_t imageBytes)
{
    const int option = GetTiffCompression();
    if (option == TiffCompressionLzw)
        return COMPRESSION_LZW;
    if (option == TiffCompressionDeflate)
        return COMPRESSION_ADOBE_DEFLATE;
    if (option == TiffCompressionJpeg && format.GetBitsPerChannel() == 8)
        return TifEncoder::SupportsJpegCompression(format) ? COMPRESSION_JPEG : COMPRESSION_ADOBE_DEFLATE;
    return imageBytes > kLargeImageBytes ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_NONE;
}

}  // namespace

TifEncoder::TifEncoder() = default;

TifEncoder::~TifEncoder()
{
    ReleaseWithoutWriting();
}

void TifEncoder::ReleaseWithoutWriting()
{
    if (handle_ == nullptr)
        return;
    // libtiff flushes what it holds when it is released; a failed file gets
    // nothing more.
    client_.blocked = true;
    TIFFCleanup(handle_);
    handle_ = nullptr;
}

bool TifEncoder::FailWriting()
{
    // libtiff refuses to pass the 4 GiB offsets of a classic TIFF; say so
    // rather than blame the disk.
    return Fail(client_.fileSizeLimitHit ? "Image is too large for image format" : "File write error");
}

bool TifEncoder::SupportsJpegCompression(vex::PixelFormat format)
{
    return !format.HasAlpha();
}

int TifEncoder::SupportedFormatCount() const
{
    return static_cast<int>(std::size(kFormats));
}

const vex::PixelFormat* TifEncoder::SupportedFormats() const
{
    return kFormats;
}

bool TifEncoder::WriteHeader()
{
    ReleaseWithoutWriting();
    if (FindTags(GetInfo()->GetFormat()) == nullptr)
        return Fail("Unknown image type");
    client_ = TiffClient();
    client_.owner = this;
    client_.writing = true;
    char mode[3] = {'w', 0, 0};
    const char order = GetTiffByteOrder();
    if (order == 'b' || order == 'l')
        mode[1] = order;
    handle_ = OpenTiffClient(client_, mode);
    if (handle_ == nullptr)
        return Fail("File write error");
    if (!SetTags()) {
        client_.blocked = true;
        return FailWriting();
    }
    return true;
}

bool TifEncoder::SetTags()
{
    TIFF* tif = handle_;
    ImageInfo& info = *GetInfo();
    const vex::PixelFormat format = info.GetFormat();
    const uint32_t width = static_cast<uint32_t>(info.GetWidth());
    const uint32_t height = static_cast<uint32_t>(info.GetHeight());
    if (TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width) != 1 ||
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height) != 1)
        return false;

    if (ShouldEmbedIcc() && TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(info.GetIccSize()),
                                         info.GetIccData()) != 1) {
        return false;
    }
    if (const ImageResourceBlock* resources = info.GetImageResources();
        resources != nullptr && resources->GetSize() > 0) {
        std::vector<uint8_t> block = resources->data;
        UpdateResolutionResource(block, info.GetXResolution(), info.GetYResolution());
        if (TIFFSetField(tif, TIFFTAG_PHOTOSHOP, static_cast<uint32_t>(block.size()), block.data()) != 1)
            return false;
    }

    const TagSet* tags = FindTags(format);
    if (tags == nullptr)
        return false;
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, tags->bitsPerSample);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, tags->photometric);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, tags->samplesPerPixel);

    const uint64_t rowBytes = info.GetBytesPerLine();
    const uint64_t imageBytes = CheckedMul(rowBytes, height).value_or(UINT64_MAX);
    const uint16_t compression = ChooseCompression(format, imageBytes);
    if (TIFFSetField(tif, TIFFTAG_COMPRESSION, compression) != 1)
        return false;
    if (compression == COMPRESSION_JPEG)
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, GetTiffJpegQuality());

    uint32_t rowsPerStrip =
        static_cast<uint32_t>(std::max<uint64_t>(1, 8192 / std::max<uint64_t>(rowBytes, 1)));
    if (compression == COMPRESSION_JPEG)
        rowsPerStrip = (rowsPerStrip + 7) / 8 * 8;
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, info.GetXResolution());
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, info.GetYResolution());
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);

    SetExtraSamples();

    if (info.HasMetadata()) {
        dmMetadata* metadata = info.GetMetadata();
        try {
            metadata->UpdateForImage(info);
        } catch (...) {
            // The metadata goes out as it came in.
        }
        const Exiv2::ExifData* exif = metadata->GetExifData();
        const Exiv2::IptcData* iptc = metadata->GetIptcData();
        const Exiv2::XmpData* xmp = metadata->GetXmpData();
        const Exiv2::ExifData noExif;
        const Exiv2::IptcData noIptc;
        const Exiv2::XmpData noXmp;
        WriteExifToTiff(tif, exif ? *exif : noExif, iptc ? *iptc : noIptc, xmp ? *xmp : noXmp);
    } else {
        TIFFCheckpointDirectory(tif);
    }
    return true;
}

uint16_t TifEncoder::ExtraSampleValue() const
{
    const int32_t kind = GetInfo()->GetAlphaKind();
    return static_cast<uint16_t>(kind >= 0 && kind < 3 ? kind : EXTRASAMPLE_UNSPECIFIED);
}

void TifEncoder::SetExtraSamples()
{
    if (!GetInfo()->GetFormat().HasAlpha())
        return;
    const uint16_t extra = ExtraSampleValue();
    TIFFSetField(handle_, TIFFTAG_EXTRASAMPLES, 1, &extra);
}

void TifEncoder::RestoreExtraSamples()
{
    // Writing a directory in the other byte order swaps libtiff's own copy
    // of the ExtraSamples values in place, and the tag cannot be set again
    // once rows are written: put the value back before the directory written
    // with the header is written once more.
    if (!GetInfo() || !GetInfo()->GetFormat().HasAlpha())
        return;
    uint16_t count = 0;
    uint16_t* values = nullptr;
    if (TIFFGetField(handle_, TIFFTAG_EXTRASAMPLES, &count, &values) == 1 && count == 1 && values != nullptr)
        values[0] = ExtraSampleValue();
}

bool TifEncoder::WriteRow(const LineBuffer& line)
{
    if (handle_ == nullptr || line.GetData() == nullptr)
        return false;
    const vex::PixelFormat format = GetInfo()->GetFormat();
    const int32_t width = GetInfo()->GetWidth();
    const uint64_t bytes = GetInfo()->GetBytesPerLine();
    // libtiff may swap bytes in the buffer it is given, and some formats are
    // reordered here: always work on our own copy of the row.
    row_.resize(static_cast<size_t>(bytes));
    std::memcpy(row_.data(), line.GetData(), static_cast<size_t>(std::min(bytes, line.GetBytesPerLine())));
    SwapTiffSampleOrder(format, row_.data(), static_cast<uint32_t>(width));

    if (TIFFWriteScanline(handle_, row_.data(), static_cast<uint32_t>(GetRow()), 0) < 0) {
        client_.blocked = true;
        return FailWriting();
    }
    return true;
}

bool TifEncoder::OnClose()
{
    if (handle_ == nullptr)
        return false;
    // Messages while the last strips and the directory go out reach the
    // hooks only when the image is complete.
    const bool previous = SetReportHooksEnabled(IsLastRow());
    RestoreExtraSamples();
    client_.errorCount = 0;
    // TIFFClose cannot tell whether its last writes succeeded: flush first,
    // so a full disk fails the file.
    const bool flushed = TIFFFlush(handle_) == 1 && client_.errorCount == 0;
    if (flushed) {
        TIFFClose(handle_);
        handle_ = nullptr;
    } else {
        ReleaseWithoutWriting();
    }
    SetReportHooksEnabled(previous);
    if (!flushed)
        return FailWriting();
    return true;
}
