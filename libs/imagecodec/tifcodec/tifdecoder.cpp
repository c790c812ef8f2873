/*
 * Decodes a TIFF in stages chosen by the header level. ReadHeader checks the signature, opens
 * libtiff through client_, reads the size, resolution and layout tags, and publishes them with the
 * ICC profile, the image resources and the metadata. At full level it then prepares one of two
 * routes. The RGBA route decodes the whole image into raster_, and ReadRow converts its rows. The
 * Direct route sets up rows_, and ReadRow fetches each stored row and passes it through CopyRow.
 * Failures after libtiff calls go through FailAfterLibrary, which is why client_.errorCount is
 * reset before each such call.
 */
#include <algorithm>
#include <cstring>

#include "imagecodec/formatutil.h"
#include "imagecodec/metadata.h"
#include "imagecodec/resolution.h"
#include "imagecodec/tifcodec/tifcodec.h"
#include "imagecodec/tifcodec/tiffcutcheck.h"
#include "imagecodec/tifcodec/tiffrawrational.h"
#include "imagecodec/tifcodec/tiffsampleorder.h"
#include "vex/vexfile.h"

namespace {

// Photometric 0 means 0 is white, so the decoder inverts grey samples.
constexpr uint16_t kMinIsWhite = 0;
constexpr uint16_t kCompressionNone = 1;
constexpr uint16_t kUnitInch = 2;
constexpr uint16_t kUnitCentimetre = 3;

// Keeps the first copySamples of every stride samples and drops the rest. For example, with stride
// 4 and copySamples 3, the fourth sample of each pixel is skipped.
template <typename Sample>
void CopySamples(const uint8_t* source, uint8_t* target, uint32_t width, int copySamples, int stride,
                 bool invertFirst)
{
    const auto* in = reinterpret_cast<const Sample*>(source);
    auto* out = reinterpret_cast<Sample*>(target);
    // This is the all-ones value of the sample type: 255 or 65535.
    constexpr Sample kMax = static_cast<Sample>(~Sample{0});
    for (uint32_t x = 0; x < width; ++x, in += stride, out += copySamples) {
        std::memcpy(out, in, sizeof(Sample) * static_cast<size_t>(copySamples));
        if (invertFirst)
            out[0] = static_cast<Sample>(kMax - out[0]);
    }
}

// Floating-point grey in 0..1 (as TIFF defines it) to 16-bit grey. NaN and
// values below 0 are black, values above 1 white.
uint16_t ScaleFloatGrey(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 65535;
    // The scaled value is rounded to nearest. For example, 0.5 gives 32767.5 + 0.5, which
    // truncates to 32768.
    return static_cast<uint16_t>(value * 65535.0f + 0.5f);
}

}  // namespace

TifDecoder::TifDecoder() = default;

TifDecoder::~TifDecoder()
{
    Reset();
}

// rows_ was prepared with the raw pointers of these handles, so it is cleared before they are
// closed.
void TifDecoder::Reset()
{
    rows_.Clear();
    planeHandles_.clear();
    handle_.reset();
    raster_.Free();
    route_ = Route::None;
    format_ = vex::PixelFormat();
    width_ = height_ = 0;
    photometric_ = 0;
    compression_ = kCompressionNone;
    sampleFormat_ = 1;
    planarConfig_ = 1;
    bitsPerSample_ = 1;
    samplesPerPixel_ = 1;
    extraSamples_ = 0;
    copySamples_ = 0;
    floatGrey_ = false;
    planes_ = 1;
    rowStride_ = 0;
    alphaKindFromFile_ = -1;
    bigEndian_ = false;
    // Replacing client_ also drops its owner. ReadHeader sets the owner again after each Reset.
    client_ = TiffClient();
}

bool TifDecoder::OnClose()
{
    Reset();
    return true;
}

bool TifDecoder::CanReadRowsInAnyOrder() const
{
    // Without compression any row can be fetched on its own, and the RGBA route has the whole
    // image in memory already.
    return compression_ == kCompressionNone || route_ == Route::Rgba;
}

bool TifDecoder::FailAfterLibrary(const char* message)
{
    // What libtiff made of the missing bytes of a cut file (a directory it
    // could not read, a short strip) says less than this.
    if (EndsEarly())
        return Fail(ReportEndOfFileMissing);
    // Otherwise libtiff has usually said what went wrong; that message stays the last one.
    if (client_.errorCount > 0)
        return false;
    return Fail(message);
}

bool TifDecoder::EndsEarly() const
{
    if (TiffDirectoryPassesTheEnd(GetFile()))
        return true;
    // Without a file the size is -1, and only the directory check applies.
    const int64_t size = GetFile() != nullptr ? GetFile()->GetSize() : -1;
    return handle_ && size >= 0 && TiffStripsPassTheEnd(handle_.get(), static_cast<uint64_t>(size));
}

bool TifDecoder::CheckSignature()
{
    // The first four bytes hold the byte-order mark and the version 42 in that order.
    uint8_t header[4];
    if (!ReadExact(header, sizeof header))
        return Fail(ReportEndOfFileMissing);
    // BigTIFF (version 43) is not read.
    if (header[0] == 'I' && header[1] == 'I' && header[2] == 42 && header[3] == 0) {
        bigEndian_ = false;
        return true;
    }
    if (header[0] == 'M' && header[1] == 'M' && header[2] == 0 && header[3] == 42) {
        bigEndian_ = true;
        return true;
    }
    return Fail("Unknown header");
}

void TifDecoder::ReadResolution(double& x, double& y)
{
    TIFF* tif = handle_.get();
    x = y = DefaultResolution;
    // Without a unit tag, inches are assumed. Any other unit, such as none, keeps the default
    // resolution.
    uint16_t unit = kUnitInch;
    TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (unit != kUnitInch && unit != kUnitCentimetre)
        return;
    float xValue = 0.0f;
    float yValue = 0.0f;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xValue) != 1 ||
        TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yValue) != 1)
        return;
    double axes[2] = {xValue, yValue};
    // libtiff gives 0 for a rational with a zero denominator; some writers
    // store the resolution in the numerator of such a value.
    const uint16_t tags[2] = {TIFFTAG_XRESOLUTION, TIFFTAG_YRESOLUTION};
    for (int i = 0; i < 2; ++i) {
        TiffRational raw;
        if (ReadRawRational(GetFile(), bigEndian_, TIFFCurrentDirOffset(tif), tags[i], raw) &&
            raw.denominator == 0)
            axes[i] = raw.numerator <= 1 ? 0.0 : static_cast<double>(raw.numerator);
        // This converts per centimetre into per inch. For example, 118.11 per cm becomes about 300
        // dpi.
        if (unit == kUnitCentimetre)
            axes[i] *= 2.54;
    }
    x = axes[0];
    y = axes[1];
    NormalizeResolution(x, y);
}

bool TifDecoder::ChooseLayout()
{
    TIFF* tif = handle_.get();
    TiffLayoutTags tags;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel_);
    uint16_t extraCount = 0;
    uint16_t* extraValues = nullptr;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraValues) == 1 && extraCount > 0 &&
        extraValues != nullptr) {
        extraSamples_ = extraCount;
    }
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric_);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bitsPerSample_);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sampleFormat_);
    // Void samples are read as unsigned integers.
    if (sampleFormat_ == SAMPLEFORMAT_VOID)
        sampleFormat_ = SAMPLEFORMAT_UINT;

    tags.photometric = photometric_;
    tags.samplesPerPixel = samplesPerPixel_;
    tags.extraSamples = static_cast<uint16_t>(extraSamples_);
    tags.bitsPerSample = bitsPerSample_;
    tags.sampleFormat = sampleFormat_;
    // planarConfig_ has to be read before ChooseLayout is called; ReadHeader does that first.
    tags.planarConfig = planarConfig_;
    const TiffLayout layout = ChooseTiffLayout(tags);
    if (layout.route == TiffRoute::Refused)
        return false;
    route_ = layout.route == TiffRoute::Rgba ? Route::Rgba : Route::Direct;
    format_ = layout.format;
    copySamples_ = layout.copySamples;
    floatGrey_ = layout.floatGrey;
    planes_ = layout.planes;
    // Separate planes are interleaved into pixels of just the planes read.
    rowStride_ = planarConfig_ == PLANARCONFIG_SEPARATE ? planes_ : samplesPerPixel_;
    if (extraSamples_ > 0)
        alphaKindFromFile_ = extraValues[0];
    return true;
}

bool TifDecoder::ReadHeader(int level)
{
    // client_.owner has to be set after Reset, because Reset replaces client_.
    Reset();
    client_.owner = this;
    if (!CheckSignature())
        return false;
    if (level == HeaderLevelIdentify)
        return true;

    // CheckSignature has consumed four bytes, and libtiff has to read the header from offset 0.
    if (!SeekTo(0))
        return Fail("File truncated");
    handle_.reset(OpenTiffClient(client_, "r"));
    if (!handle_)
        return FailAfterLibrary("Unknown header");
    TIFF* tif = handle_.get();

    // compression_ is needed later by CheckUncompressedSize and CanReadRowsInAnyOrder.
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression_);
    if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width_) != 1 ||
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height_) != 1)
        return FailAfterLibrary("Unknown header");
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planarConfig_);
    if (!IsValidImageSize(width_, height_))
        return Fail("Unknown image type");

    double xResolution = DefaultResolution;
    double yResolution = DefaultResolution;
    ReadResolution(xResolution, yResolution);

    if (!ChooseLayout())
        return Fail("Unknown image type");

    // GetInfo is only usable once SetInfo has run.
    SetInfo(static_cast<int32_t>(width_), static_cast<int32_t>(height_), format_, xResolution, yResolution);
    ImageInfo& info = *GetInfo();
    if (alphaKindFromFile_ >= 0)
        info.SetAlphaKind(alphaKindFromFile_);
    uint32_t resourceCount = 0;
    void* resources = nullptr;
    if (TIFFGetField(tif, TIFFTAG_PHOTOSHOP, &resourceCount, &resources) == 1 && resources != nullptr)
        info.SetImageResources(resources, resourceCount);
    uint32_t profileSize = 0;
    void* profile = nullptr;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &profileSize, &profile) == 1 && profile != nullptr &&
        !info.SetIccProfile(profile, profileSize, "ICC Profile")) {
        return Fail("Not enough memory");
    }
    if (level == HeaderLevelInfo)
        return true;

    // Metadata is read only at the extras level or higher.
    std::unique_ptr<dmMetadata> metadata = CreateMetadata();
    // XMP alone makes Read answer false, but it is worth carrying over too.
    if (metadata->Read(GetFile()) || metadata->HasXmp())
        info.SetMetadata(metadata.get());
    if (level == HeaderLevelExtras)
        return true;

    // The size check and the route preparation run only for a full read.
    if (!CheckUncompressedSize())
        return false;
    return route_ == Route::Rgba ? PrepareRgba() : PrepareDirect();
}

bool TifDecoder::CheckUncompressedSize()
{
    if (compression_ != kCompressionNone)
        return true;
    // Every stored row of at least one plane must be in the file; a header
    // that claims more is refused before anything is allocated for it.
    const auto claimed = CheckedMul(TIFFScanlineSize64(handle_.get()), height_);
    const int64_t size = GetFile()->GetSize();
    if (!claimed || size < 0 || *claimed > static_cast<uint64_t>(size))
        return Fail(ReportEndOfFileMissing);
    return true;
}

bool TifDecoder::PrepareRgba()
{
    // The raster takes four bytes per pixel. An overflow anywhere, or a refused memory charge, is
    // reported as a lack of memory before anything is allocated.
    const auto pixels = CheckedMul(width_, height_);
    const auto bytes = pixels ? CheckedMul(*pixels, 4) : std::nullopt;
    if (!bytes || !ChargeDecoderMemory(*bytes) || !raster_.Allocate(*bytes))
        return Fail("Not enough memory");
    client_.errorCount = 0;
    if (TIFFReadRGBAImage(handle_.get(), width_, height_, reinterpret_cast<uint32_t*>(raster_.GetData()),
                          0) != 1) {
        // Once the raster is freed, ReadRow refuses every row of the RGBA route.
        raster_.Free();
        return FailAfterLibrary("Unknown image type");
    }
    return true;
}

bool TifDecoder::PrepareDirect()
{
    TiffRowReader::Layout layout;
    layout.width = width_;
    layout.height = height_;
    layout.bitsPerSample = bitsPerSample_;
    layout.samplesPerPixel = samplesPerPixel_;
    layout.separate = planarConfig_ == PLANARCONFIG_SEPARATE;
    layout.planes = planes_;
    layout.tiled = TIFFIsTiled(handle_.get()) != 0;

    std::vector<TIFF*> handles{handle_.get()};
    // Tiled images read all their planes through the one handle.
    if (layout.planes > 1 && !layout.tiled) {
        // Each further plane of a stripped image gets a reader of its own.
        for (int plane = 1; plane < layout.planes; ++plane) {
            client_.errorCount = 0;
            TiffHandle extra(OpenTiffClient(client_, "r"));
            if (!extra)
                return FailAfterLibrary("Unknown header");
            handles.push_back(extra.get());
            planeHandles_.push_back(std::move(extra));
        }
    }
    // Any unsupported layout falls through to the generic report.
    switch (rows_.Prepare(handles, layout)) {
    case TiffRowReader::Status::Ok:
        return true;
    case TiffRowReader::Status::NotEnoughMemory:
        return Fail("Not enough memory");
    case TiffRowReader::Status::UnsupportedLayout:
        break;
    }
    return Fail("Unknown image type");
}

bool TifDecoder::ReadRow(int32_t y, LineBuffer& line)
{
    // The line must match the header exactly: the same width, the same format and a row inside the
    // image.
    if (y < 0 || static_cast<uint32_t>(y) >= height_ || line.GetData() == nullptr ||
        static_cast<uint32_t>(line.GetWidth()) != width_ || !line.GetFormat().IsEqual(format_)) {
        return false;
    }
    if (route_ == Route::Rgba) {
        if (raster_.IsEmpty())
            return false;
        // The raster's rows run bottom-up; each pixel is A, B, G, R from the
        // high byte down.
        const auto* pixel = reinterpret_cast<const uint32_t*>(raster_.GetData()) +
                            uint64_t{height_ - 1 - static_cast<uint32_t>(y)} * width_;
        uint8_t* out = line.GetData();
        for (uint32_t x = 0; x < width_; ++x, ++pixel, out += 3) {
            // The output takes red, green and blue from the low three bytes, and the alpha byte is
            // dropped.
            out[0] = static_cast<uint8_t>(*pixel);
            out[1] = static_cast<uint8_t>(*pixel >> 8);
            out[2] = static_cast<uint8_t>(*pixel >> 16);
        }
        return true;
    }
    if (route_ != Route::Direct)
        return false;
    client_.errorCount = 0;
    const uint8_t* stored = rows_.Read(static_cast<uint32_t>(y));
    if (stored == nullptr)
        return FailAfterLibrary(ReportFileDamaged);
    CopyRow(stored, line);
    return true;
}

void TifDecoder::CopyRow(const uint8_t* source, LineBuffer& line) const
{
    uint8_t* out = line.GetData();
    const bool minIsWhite = photometric_ == kMinIsWhite;
    const int bits = bitsPerSample_;

    if (bits < 8) {
        // One sample per pixel: the stored bytes are our pixels, but with the
        // first pixel in the high bits.
        const size_t bytes = static_cast<size_t>(std::min(line.GetBytesPerLine(), rows_.RowBytes()));
        std::memcpy(out, source, bytes);
        ReverseSubBytePixels(out, bytes, bits, minIsWhite);
        return;
    }
    if (floatGrey_) {
        auto* grey = reinterpret_cast<uint16_t*>(out);
        for (uint32_t x = 0; x < width_; ++x) {
            float value;
            // memcpy reads the float without an aligned load from the stored row.
            std::memcpy(&value, source + size_t{x} * 4, 4);
            grey[x] = ScaleFloatGrey(value);
            if (minIsWhite)
                grey[x] = static_cast<uint16_t>(65535 - grey[x]);
        }
        return;
    }
    switch (bits) {
    case 8:
        CopySamples<uint8_t>(source, out, width_, copySamples_, rowStride_, minIsWhite);
        break;
    case 16:
        CopySamples<uint16_t>(source, out, width_, copySamples_, rowStride_, minIsWhite);
        break;
    default: {
        // 24- and 32-bit samples: the pixels hold no extra samples.
        const size_t bytes = static_cast<size_t>(std::min(line.GetBytesPerLine(), rows_.RowBytes()));
        std::memcpy(out, source, bytes);
        if (minIsWhite) {
            for (size_t i = 0; i < bytes; ++i)
                out[i] = static_cast<uint8_t>(~out[i]);
        }
        return;
    }
    }

    // Only the 8- and 16-bit paths reach this reorder; the sub-byte, float and 24- or 32-bit paths
    // return before it.
    SwapTiffSampleOrder(format_, out, width_);
}
