#include "imagecodec/jpgcodec/jpgencoder.h"

#include <ctime>
#include <cstring>
#include <new>

#include "imagecodec/exivmetadata.h"
#include "imagecodec/jpgcodec/jpgcodec.h"
#include "vex/vexfile.h"

namespace {

const vex::PixelFormat JpgEncoderFormats[] = {vex::kPixelGrey8, vex::kPixelRGB8, vex::kPixelCMYK8};

// Largest profile the ICC marker chain can hold: 255 markers of 65519 bytes.
constexpr uint64_t kMaxIccBytes = 255ull * 65519ull;

// The metadata rewrite reads the whole file back, rewrites it in memory,
// writes it again and syncs it, on one thread: for a 24000 x 16000 photo on
// 8 cores that took 55 % of the job's wall time with the cores to itself,
// and 31 to 40 % with them busy with other work. Its progress is told as it
// goes; this is only the room the job's progress leaves it.
constexpr float kMetadataRewriteShare = 0.45f;

// JFIF keeps the density in 16-bit fields.
UINT16 DensityField(double dpi)
{
    const double rounded = dpi + 0.5;
    if (!(rounded >= 0.0))  // also NaN
        return 0;
    if (rounded >= 65535.0)
        return 65535;
    return static_cast<UINT16>(rounded);
}

std::string TodayAsIptcDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// A CMYK file has an Adobe marker instead of a JFIF marker, so its
// resolution only reaches the file through the metadata; the date gives it
// something to write when the source had no IPTC data.
bool NeedsDate(const ImageInfo& info)
{
    const dmMetadata* source = info.GetMetadata();
    return info.GetFormat().GetColorModelWithAlpha() == vex::kModelCMYK &&
           (source == nullptr || !source->HasIptc());
}

}  // namespace

JpgEncoder::JpgEncoder() = default;

JpgEncoder::~JpgEncoder()
{
    DestroyCompressor();
}

int JpgEncoder::SupportedFormatCount() const
{
    return static_cast<int>(std::size(JpgEncoderFormats));
}

const vex::PixelFormat* JpgEncoder::SupportedFormats() const
{
    return JpgEncoderFormats;
}

void JpgEncoder::DestroyCompressor()
{
    strips_.reset();
    if (cinfo_)
        jpeg_destroy_compress(cinfo_.get());
    cinfo_.reset();
    errors_.reset();
    destination_.reset();
}

bool JpgEncoder::LibraryFailed()
{
    const std::string message = errors_ ? errors_->message : "";
    DestroyCompressor();
    return Fail(message.empty() ? "File write error" : message.c_str());
}

bool JpgEncoder::WriteHeader()
{
    cmykRow_.clear();
    DestroyCompressor();
    const ImageInfo* info = GetInfo();
    if (info == nullptr)
        return false;

    const int formatId = info->GetFormat().GetId();
    if (formatId != vex::kPixelGrey8 && formatId != vex::kPixelRGB8 && formatId != vex::kPixelCMYK8)
        return false;
    try {
        if (formatId == vex::kPixelCMYK8)
            cmykRow_.resize(static_cast<size_t>(info->GetBytesPerLine()));
        cinfo_ = std::make_unique<jpeg_compress_struct>();
        errors_ = std::make_unique<JpgErrorManager>();
        // The buffer is written before it is read; only its header is set up.
        destination_ = std::make_unique_for_overwrite<JpgDestinationManager>();
    } catch (const std::bad_alloc&) {
        DestroyCompressor();
        cmykRow_.clear();
        return false;
    }
    std::memset(cinfo_.get(), 0, sizeof(jpeg_compress_struct));

    JpgCompressorSettings settings;
    settings.width = static_cast<JDIMENSION>(info->GetWidth());
    settings.height = static_cast<JDIMENSION>(info->GetHeight());
    switch (formatId) {
    case vex::kPixelRGB8:
        settings.components = 3;
        settings.colorSpace = JCS_RGB;
        break;
    case vex::kPixelCMYK8:
        settings.components = 4;
        settings.colorSpace = JCS_CMYK;
        break;
    default:
        settings.components = 1;
        settings.colorSpace = JCS_GRAYSCALE;
        break;
    }
    settings.quality = GetJpegQuality();

    const bool embedIcc = ShouldEmbedIcc() && info->GetIccSize() <= kMaxIccBytes;
    if (!StartCompressor(settings, embedIcc))
        return LibraryFailed();
    StartStrips(settings);
    return true;
}

void JpgEncoder::StartStrips(const JpgCompressorSettings& settings)
{
    const int stripRows = JpgStripWriter::ChooseStripRows(cinfo_.get(), encodeThreads_, stripMcuRows_);
    if (stripRows <= 0)
        return;
    try {
        strips_ =
            std::make_unique<JpgStripWriter>(cinfo_.get(), *errors_, settings, encodeThreads_, stripRows);
    } catch (const std::exception&) {
        // Without memory or threads for strips, one thread codes it all.
        strips_.reset();
    }
}

bool JpgEncoder::StartCompressor(const JpgCompressorSettings& settings, bool embedIcc)
{
    const ImageInfo* info = GetInfo();
    jpeg_compress_struct* cinfo = cinfo_.get();
    cinfo->err = InitJpgErrorManager(*errors_);
    if (setjmp(errors_->jump) != 0)
        return false;

    jpeg_create_compress(cinfo);
    InstallJpgDestination(cinfo, *destination_, this);
    ApplyJpgCompressorSettings(cinfo, settings);
    cinfo->density_unit = 1;  // dots per inch
    cinfo->X_density = DensityField(info->GetXResolution());
    cinfo->Y_density = DensityField(info->GetYResolution());
    jpeg_start_compress(cinfo, TRUE);
    if (embedIcc)
        jpeg_write_icc_profile(cinfo, info->GetIccData(), info->GetIccSize());
    return true;
}

bool JpgEncoder::WriteRow(const LineBuffer& line)
{
    const ImageInfo* info = GetInfo();
    if (!cinfo_ || info == nullptr || line.GetData() == nullptr)
        return false;
    const uint64_t rowBytes = uint64_t(cinfo_->image_width) * uint64_t(cinfo_->input_components);
    if (line.GetBytesPerLine() < rowBytes)
        return false;

    const uint8_t* row = line.GetData();
    if (strips_) {
        if (!strips_->WriteRow(row))
            return LibraryFailed();
        return true;
    }
    if (cinfo_->input_components == 4) {
        // CMYK is stored inverted (0 is full ink).
        if (cmykRow_.size() < rowBytes)
            return false;
        for (uint64_t i = 0; i < rowBytes; ++i)
            cmykRow_[i] = static_cast<uint8_t>(~row[i]);
        row = cmykRow_.data();
    } else if (cinfo_->input_components != 1 && cinfo_->input_components != 3) {
        return false;
    }
    if (!WriteScanline(row, IsLastRow()))
        return LibraryFailed();
    return true;
}

bool JpgEncoder::WriteScanline(const uint8_t* row, bool last)
{
    if (setjmp(errors_->jump) != 0)
        return false;
    // The library takes rows as non-const but only reads them.
    JSAMPROW rows[1] = {const_cast<JSAMPROW>(row)};
    if (jpeg_write_scanlines(cinfo_.get(), rows, 1) != 1)
        return false;
    if (last)
        jpeg_finish_compress(cinfo_.get());
    return true;
}

bool JpgEncoder::OnClose()
{
    cmykRow_.clear();
    cmykRow_.shrink_to_fit();
    DestroyCompressor();

    const ImageInfo* info = GetInfo();
    // Without every row the file has no end marker; it is not a finished image.
    const bool complete = info != nullptr && GetRow() == info->GetHeight();
    outputPath_ = GetFile() != nullptr ? std::string(GetFile()->Name().c_str()) : std::string();
    const bool closed = ReleaseFile();
    return complete && closed && WriteMetadata();
}

bool JpgEncoder::GetsMetadata() const
{
    const ImageInfo* info = GetInfo();
    return info != nullptr && (info->HasMetadata() || NeedsDate(*info));
}

float JpgEncoder::FinishingShare() const
{
    return GetsMetadata() ? kMetadataRewriteShare : 0.0f;
}

bool JpgEncoder::WriteMetadata()
{
    const ImageInfo* info = GetInfo();
    if (info == nullptr || outputPath_.empty() || !GetsMetadata())
        return true;
    const bool needsDate = NeedsDate(*info);
    try {
        std::unique_ptr<dmExiv> work;
        if (info->HasMetadata())
            work = CloneExiv(*info->GetMetadata());
        else
            work = std::make_unique<dmExiv>();
        if (needsDate)
            work->Iptc()["Iptc.Application2.DigitizationDate"] = TodayAsIptcDate();
        work->UpdateForImage(*info);
        work->SetWriteProgress(GetClosingProgress());
        work->Write(outputPath_);
    } catch (const MetadataFileError& error) {
        // The file system failed (a full disk, say): the output would lack
        // what the user's source carried, so it is no finished image.
        systemError_ = error.SystemError();
        return Fail("File write error");
    } catch (const std::bad_alloc&) {
        return Fail("Not enough memory");
    } catch (const std::exception& error) {
        // Metadata the library cannot encode (its own errors, and what its
        // encoders throw on odd values): the image is complete and stays as
        // written, and the warning says why it has no metadata.
        Report(ReportLevelWarning, error.what());
    }
    return true;
}
