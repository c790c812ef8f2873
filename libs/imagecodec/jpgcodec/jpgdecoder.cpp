#include "imagecodec/jpgcodec/jpgdecoder.h"

#include <climits>
#include <cstring>
#include <string>

#include <jerror.h>

#include "imagecodec/memorybudget.h"
#include "imagecodec/metadata.h"
#include "imagecodec/resolution.h"
#include "imagecodec/sizecheck.h"

namespace {

constexpr uint16_t kExifXResolution = 282;
constexpr uint16_t kExifYResolution = 283;
constexpr uint16_t kExifResolutionUnit = 296;

void LimitScans(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor)
        return;
    auto* limit = reinterpret_cast<JpgScanLimit*>(cinfo->progress);
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > limit->maxScans) {
        limit->exceeded = true;
        RaiseJpgError(cinfo, JERR_NOT_COMPILED);
    }
}

}  // namespace

JpgDecoder::JpgDecoder()
{
    std::memset(&cinfo_, 0, sizeof cinfo_);
    std::memset(&scanLimit_, 0, sizeof scanLimit_);
}

JpgDecoder::~JpgDecoder()
{
    DestroyLibrary();
}

bool JpgDecoder::OnClose()
{
    DestroyLibrary();
    return true;
}

void JpgDecoder::DestroyLibrary()
{
    if (libraryCreated_)
        jpeg_destroy_decompress(&cinfo_);
    std::memset(&cinfo_, 0, sizeof cinfo_);
    libraryCreated_ = false;
    started_ = false;
    icc_.reset();
    iccSize_ = 0;
}

bool JpgDecoder::Identify()
{
    uint8_t signature[3];
    if (!ReadExact(signature, sizeof signature))
        return Fail(ReportEndOfFileMissing);
    if (signature[0] != 0xFF || signature[1] != 0xD8 || signature[2] != 0xFF)
        return Fail("Unknown header");
    return true;
}

bool JpgDecoder::ReadHeader(int level)
{
    if (level <= HeaderLevelIdentify)
        return Identify();
    if (GetFile() == nullptr || GetInfo() == nullptr)
        return false;

    DestroyLibrary();
    switch (ReadHeaderFromLibrary(level)) {
    case HeaderOutcome::Ok:
        // Files of several scans are read whole when decompression starts.
        if (started_ && IsCutShort()) {
            DestroyLibrary();
            return Fail(ReportEndOfFileMissing);
        }
        break;
    case HeaderOutcome::LibraryError:
        FailFromLibrary();
        DestroyLibrary();
        return false;
    case HeaderOutcome::UnknownType:
        DestroyLibrary();
        return Fail("Unknown image type");
    case HeaderOutcome::TooLarge:
        DestroyLibrary();
        return Fail("Not enough memory");
    }

    // The library may have read ahead; the metadata reader puts the file back
    // where it found it, so the decompressor's buffer stays valid.
    std::unique_ptr<dmMetadata> metadata = CreateMetadata();
    const bool hasExifOrIptc = metadata->Read(GetFile());
    // A file with XMP alone still carries it into the output.
    if (hasExifOrIptc || metadata->HasXmp())
        GetInfo()->SetMetadata(metadata.get());

    double x = DefaultResolution;
    double y = DefaultResolution;
    FindResolution(hasExifOrIptc ? metadata.get() : nullptr, x, y);

    if (icc_) {
        GetInfo()->SetIccProfile(icc_.get(), iccSize_, "ICC Profile");
        icc_.reset();
        iccSize_ = 0;
    }

    // Before the decompressor starts only the image size is known; it is the
    // output size too, since we never scale.
    const int64_t width = started_ ? cinfo_.output_width : cinfo_.image_width;
    const int64_t height = started_ ? cinfo_.output_height : cinfo_.image_height;
    if (!IsValidImageSize(width, height)) {
        DestroyLibrary();
        return Fail("Unknown image type");
    }
    vex::PixelFormat format = vex::kPixelBGR8;
    if (cinfo_.num_components == 1)
        format = vex::kPixelGrey8;
    else if (cinfo_.num_components == 4)
        format = vex::kPixelCMYK8;
    SetInfo(static_cast<int32_t>(width), static_cast<int32_t>(height), format, x, y);
    return true;
}

JpgDecoder::HeaderOutcome JpgDecoder::ReadHeaderFromLibrary(int level)
{
    cinfo_.err = InitJpgErrorManager(errors_);
    // Set before the library is created: a failing creation still leaves a
    // structure that jpeg_destroy_decompress can take.
    libraryCreated_ = true;
    if (setjmp(errors_.jump) != 0)
        return HeaderOutcome::LibraryError;

    jpeg_create_decompress(&cinfo_);
    // Whole-image buffers (progressive and multi-scan files) beyond the budget
    // make the library fail rather than allocate.
    const uint64_t budget = GetDecoderMemoryBudget();
    cinfo_.mem->max_memory_to_use =
        budget > static_cast<uint64_t>(LONG_MAX) ? LONG_MAX : static_cast<long>(budget);
    scanLimit_.pub.progress_monitor = LimitScans;
    scanLimit_.maxScans = JpgMaxScans;
    scanLimit_.exceeded = false;
    cinfo_.progress = &scanLimit_.pub;

    InstallJpgSource(&cinfo_, source_, GetFile());
    jpeg_save_markers(&cinfo_, JPEG_APP0 + 2, 0xFFFF);  // ICC profile chunks
    jpeg_read_header(&cinfo_, TRUE);

    if (!CheckComponents())
        return HeaderOutcome::UnknownType;
    // Grey stays grey, colour arrives in our B, G, R order, four components
    // as CMYK (YCCK is converted by the library).
    cinfo_.out_color_space = cinfo_.num_components == 1   ? JCS_GRAYSCALE
                             : cinfo_.num_components == 3 ? JCS_EXT_BGR
                                                          : JCS_CMYK;

    if (level >= HeaderLevelPrepare) {
        if (!ChargeCoefficientMemory())
            return HeaderOutcome::TooLarge;
        jpeg_start_decompress(&cinfo_);
        started_ = true;
    }

    JOCTET* profile = nullptr;
    unsigned int profileSize = 0;
    if (jpeg_read_icc_profile(&cinfo_, &profile, &profileSize)) {
        icc_.reset(profile);
        iccSize_ = profileSize;
    }
    return HeaderOutcome::Ok;
}

bool JpgDecoder::CheckComponents() const
{
    // Grey, colour and CMYK. Two components (grey with alpha is not part of
    // the format) have no defined meaning.
    return cinfo_.num_components == 1 || cinfo_.num_components == 3 || cinfo_.num_components == 4;
}

bool JpgDecoder::ChargeCoefficientMemory() const
{
    // Baseline files are decoded a band of rows at a time. Files with more
    // than one scan keep every coefficient of the image until the last scan:
    // 64 two-byte coefficients per 8 x 8 block, blocks rounded up to whole MCUs.
    if (!jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&cinfo_)))
        return true;
    uint64_t bytes = 0;
    for (int c = 0; c < cinfo_.num_components; ++c) {
        const jpeg_component_info& component = cinfo_.comp_info[c];
        const uint64_t blocks = (uint64_t(component.width_in_blocks) + uint64_t(component.h_samp_factor)) *
                                (uint64_t(component.height_in_blocks) + uint64_t(component.v_samp_factor));
        bytes += blocks * DCTSIZE2 * sizeof(JCOEF);
    }
    return ChargeDecoderMemory(bytes);
}

void JpgDecoder::FindResolution(const dmMetadata* metadata, double& x, double& y) const
{
    x = DefaultResolution;
    y = DefaultResolution;
    const double xDensity = cinfo_.X_density;
    const double yDensity = cinfo_.Y_density;
    switch (cinfo_.density_unit) {
    case 1:  // dots per inch
        x = xDensity;
        y = yDensity;
        break;
    case 2:  // dots per centimetre
        x = xDensity * 2.54;
        y = yDensity * 2.54;
        break;
    default: {
        // Only an aspect ratio, or no JFIF marker: camera files keep their
        // resolution in the Exif data.
        uint16_t unit = 0;
        if (metadata != nullptr && metadata->GetExifShort(kExifResolutionUnit, &unit)) {
            const double factor = (unit == 1 || unit == 2) ? 1.0 : unit == 3 ? 2.54 : 0.0;
            float value = 0.0f;
            if (factor > 0.0 && metadata->GetExifFloat(kExifXResolution, &value))
                x = value * factor;
            if (factor > 0.0 && metadata->GetExifFloat(kExifYResolution, &value))
                y = value * factor;
        } else {
            if (xDensity > 1.0)
                x = xDensity;
            if (yDensity > 1.0)
                y = yDensity;
        }
        break;
    }
    }
    NormalizeResolution(x, y);
}

bool JpgDecoder::ReadRow(int32_t, LineBuffer& line)
{
    if (!started_ || line.GetData() == nullptr)
        return false;
    const uint64_t rowBytes = uint64_t(cinfo_.output_width) * uint64_t(cinfo_.output_components);
    if (line.GetBytesPerLine() < rowBytes)
        return false;
    if (!ReadScanline(line.GetData())) {
        // The decompressor is unusable after an error; later rows fail too.
        started_ = false;
        return FailFromLibrary();
    }
    // A truncated file is refused rather than finished in grey.
    if (IsCutShort()) {
        started_ = false;
        return Fail(ReportEndOfFileMissing);
    }
    if (cinfo_.output_components == 4) {
        // CMYK is stored inverted (0 is full ink).
        uint8_t* bytes = line.GetData();
        for (uint64_t i = 0; i < rowBytes; ++i)
            bytes[i] = static_cast<uint8_t>(~bytes[i]);
    }
    return true;
}

bool JpgDecoder::IsCutShort() const
{
    // A file whose only loss is its end marker, or whose damage the library
    // could skip (stray bytes before a marker), is whole: only missing bits
    // of picture data, at the end of the data, mean its end is gone.
    return source_.endReached && errors_.dataMissing;
}

bool JpgDecoder::FailFromLibrary()
{
    if (scanLimit_.exceeded)
        return Fail("Too many scans in progressive JPEG file");
    // The library failed after it had read all the file has (a header cut
    // off before its image, say): what it complains about is missing.
    if (source_.endReached)
        return Fail(ReportEndOfFileMissing);
    // Otherwise the library's own text says best what is wrong with the file.
    const std::string message(errors_.message);
    return Fail(message.empty() ? "Unknown image type" : message.c_str());
}

bool JpgDecoder::ReadScanline(uint8_t* row)
{
    if (setjmp(errors_.jump) != 0)
        return false;
    JSAMPROW rows[1] = {row};
    return jpeg_read_scanlines(&cinfo_, rows, 1) == 1;
}
