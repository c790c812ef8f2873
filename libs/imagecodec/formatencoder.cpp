#include "imagecodec/formatencoder.h"

#include <lcms2.h>

#include <algorithm>

#include "imagecodec/formatutil.h"

FormatEncoder::~FormatEncoder()
{
    // Normally the caller has closed us; a file left open must not leak.
    ReleaseFile();
}

bool FormatEncoder::Open(vex::VexFile* file, const ImageInfo& description)
{
    file_ = file;
    info_.reset();
    closedCleanly_ = false;
    if (!AllowsLargeImages() && (static_cast<uint32_t>(description.GetWidth()) > MaxStandardImageSide ||
                                 static_cast<uint32_t>(description.GetHeight()) > MaxStandardImageSide)) {
        Fail("Image is too large for image format");
        ReleaseFile();
        state_ = FormatStateFailed;
        return false;
    }
    info_ = std::make_unique<ImageInfo>(description);
    row_ = 0;
    ChooseOutputFormat();
    if (!WriteHeader()) {
        // A file whose header failed must not be finished by Close.
        state_ = FormatStateFailed;
        return false;
    }
    state_ = FormatStateOpen;
    return true;
}

bool FormatEncoder::WriteLine(const LineBuffer& line)
{
    if (state_ != FormatStateOpen || !info_ || row_ >= info_->GetHeight())
        return false;

    bool ok;
    if (line.GetFormat().IsEqual(info_->GetFormat()) && line.GetWidth() == info_->GetWidth()) {
        ok = WriteRow(line);
    } else {
        // Codecs write GetWidth() pixels, so the converted copy always has
        // the image's width even when the caller's row is shorter.
        LineBuffer converted;
        ok = converted.Init(info_->GetWidth(), line.GetFormat(), nullptr, line.GetPalette());
        if (ok) {
            const uint64_t bytes = std::min(line.GetBytesPerLine(), converted.GetBytesPerLine());
            if (line.GetData() != nullptr && bytes > 0)
                std::copy_n(line.GetData(), bytes, converted.GetData());
            ok = converted.ConvertTo(info_->GetFormat()) && WriteRow(converted);
        } else {
            Fail("Not enough memory");
        }
    }
    ++row_;
    if (ok)
        return true;
    state_ = FormatStateFailed;
    Close();
    return false;
}

bool FormatEncoder::Close()
{
    if (state_ == FormatStateClosed)
        return closedCleanly_;
    bool ok = state_ != FormatStateFailed;
    if (ok) {
        state_ = FormatStateClosed;
        ok = OnClose();
    }
    // The file must close cleanly too: a codec that writes its last data at
    // close would otherwise report a full disk as success.
    if (!ReleaseFile())
        ok = false;
    if (state_ != FormatStateFailed)
        info_.reset();
    closedCleanly_ = ok;
    return ok;
}

bool FormatEncoder::IsLastRow() const
{
    return info_ && row_ == info_->GetHeight() - 1;
}

bool FormatEncoder::ShouldEmbedIcc() const
{
    if (!info_ || !info_->HasIccProfile() || info_->GetIccSize() == 0)
        return false;
    cmsHPROFILE profile = cmsOpenProfileFromMem(info_->GetIccData(), info_->GetIccSize());
    if (profile == nullptr)
        return false;
    const cmsColorSpaceSignature space = cmsGetColorSpace(profile);
    cmsCloseProfile(profile);
    switch (info_->GetFormat().GetColorModelWithAlpha()) {
    case vex::kModelLab:
        return space == cmsSigLabData;
    case vex::kModelRGB:
    case vex::kModelBGR:
        return space == cmsSigRgbData;
    case vex::kModelGrey:
        return space == cmsSigGrayData;
    case vex::kModelCMYK:
        return space == cmsSigCmykData || space == cmsSigCmyData;
    default:
        // No profile goes with an alpha layout or a palette.
        return false;
    }
}

void FormatEncoder::ChooseOutputFormat()
{
    if (info_)
        info_->SetFormat(ChooseNearestFormat(SupportedFormats(), SupportedFormatCount(), info_->GetFormat()));
}

void DeleteEncoder(std::unique_ptr<FormatEncoder>& encoder)
{
    encoder.reset();
}
