#include "imagecodec/formatdecoder.h"

#include <algorithm>

#include "imagecodec/filepositionkeeper.h"
#include "imagecodec/formatutil.h"
#include "imagecodec/memorybudget.h"
#include "imagecodec/sizecheck.h"
#include "vex/pixelconvert.h"
#include "vex/vexfile.h"

namespace {

bool IsCmykOrLabModel(const vex::PixelFormat& format)
{
    return format.GetColorModelWithAlpha() > vex::kModelARGB;
}

}  // namespace

FormatDecoder::FormatDecoder() = default;

FormatDecoder::~FormatDecoder() = default;

void FormatDecoder::AttachFile(vex::VexFile* file)
{
    file_ = file;
    line_.reset();
    nativeLine_.reset();
    state_ = FormatStateFileAttached;
}

void FormatDecoder::ResetInfo()
{
    info_ = std::make_unique<ImageInfo>();
    nativeFormat_ = vex::PixelFormat();
}

bool FormatDecoder::Open()
{
    memory_ = DecoderMemoryAccount();
    ChargingDecoderMemoryTo charging(memory_);
    ResetInfo();
    line_.reset();
    nativeLine_.reset();
    row_ = 0;
    openedSize_ = file_ != nullptr ? file_->GetSize() : -1;
    const bool ok = file_ != nullptr && ReadHeader(HeaderLevelPrepare) && HasUsableSize() && BeginRead() &&
                    MakeLine(line_, info_->GetFormat());
    if (!ok) {
        state_ = FormatStateFailed;
        Close();
        return false;
    }
    state_ = FormatStateOpen;
    return true;
}

bool FormatDecoder::ReadNextRow(LineBuffer& line)
{
    return ReadRowConverted(row_, line);
}

bool FormatDecoder::ReadRowConverted(int32_t y, LineBuffer& line)
{
    ChargingDecoderMemoryTo charging(memory_);
    if (!info_ || y < 0 || y >= info_->GetHeight() || line.GetData() == nullptr)
        return false;
    if (line.GetFormat().IsEqual(info_->GetFormat()) && line.GetWidth() == info_->GetWidth())
        return ReadReportedRow(y, line) || FailRow();

    // Read into our own row, then hand over as many pixels as both rows hold,
    // so a caller's row of another width can never be overrun.
    if (!line_ && !MakeLine(line_, info_->GetFormat()))
        return false;
    if (!ReadReportedRow(y, *line_))
        return FailRow();
    const int32_t count = std::min(line.GetWidth(), line_->GetWidth());
    if (line.GetFormat().IsId(vex::kPixelRGB8) && line_->GetFormat().IsId(vex::kPixelBGR8)) {
        const uint8_t* from = line_->GetData();
        uint8_t* to = line.GetData();
        for (int32_t x = 0; x < count; ++x, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    } else {
        const Palette* palette = line_->GetFormat().IsPaletted() ? line_->GetPalette() : nullptr;
        return vex::ConvertPixelRow(line_->GetData(), line.GetData(), line_->GetFormat(), line.GetFormat(),
                                    false, count, palette ? palette->GetArgbEntries() : nullptr,
                                    palette ? static_cast<int>(palette->GetCount()) : 0);
    }
    return true;
}

bool FormatDecoder::ReadReportedRow(int32_t y, LineBuffer& line)
{
    if (!nativeFormat_.IsValid())
        return ReadRow(y, line);

    // The codec delivers another layout than it reports (CMYK or Lab read as
    // RGB): read into a row of the native layout and convert.
    if (!nativeLine_ && !MakeLine(nativeLine_, nativeFormat_))
        return false;
    if (!ReadRow(y, *nativeLine_))
        return false;
    return vex::ConvertPixels(nativeFormat_, nativeLine_->GetData(), line.GetData(), line.GetFormat(), false,
                              nativeLine_->GetWidth(), true);
}

bool FormatDecoder::FailRow()
{
    // Another program cut the file while we read it. What the codec made of
    // the missing bytes (a library's read error, a row it found damaged) says
    // less than this.
    if (file_ != nullptr && openedSize_ > 0) {
        const int64_t size = file_->GetSize();
        if (size >= 0 && size < openedSize_)
            Fail(ReportEndOfFileMissing);
    }
    return false;
}

bool FormatDecoder::HasUsableSize()
{
    // Every codec checks its header's sizes; this keeps one that forgot from
    // handing impossible sizes to the rest of the program.
    if (!info_ || !IsValidImageSize(info_->GetWidth(), info_->GetHeight()) || !info_->GetFormat().IsValid())
        return Fail("Unknown image type");
    return true;
}

bool FormatDecoder::MakeLine(std::unique_ptr<LineBuffer>& line, vex::PixelFormat format)
{
    // A row is no whole image, but a crafted width can still make it huge.
    const auto bytes = RowBytes(info_->GetWidth(), static_cast<uint32_t>(format.GetBitsPerPixel()));
    if (!bytes || !ChargeDecoderMemory(*bytes))
        return Fail("Not enough memory");
    line = std::make_unique<LineBuffer>();
    const Palette* palette = format.IsPaletted() ? info_->GetPalette() : nullptr;
    if (!line->Init(info_->GetWidth(), format, nullptr, palette)) {
        line.reset();
        return Fail("Not enough memory");
    }
    return true;
}

bool FormatDecoder::ReadLine(LineBuffer& line)
{
    if (!info_ || row_ >= info_->GetHeight())
        return false;
    const bool ok = ReadNextRow(line);
    ++row_;
    return ok;
}

void FormatDecoder::Close()
{
    info_.reset();
    line_.reset();
    nativeLine_.reset();
    if (state_ != FormatStateFailed)
        state_ = FormatStateClosed;
    OnClose();
}

bool FormatDecoder::Test()
{
    if (file_ == nullptr)
        return false;
    const bool previous = SetReportErrors(false);
    ChargingDecoderMemoryTo charging(memory_);
    bool result = false;
    {
        FilePositionKeeper keeper(file_);
        try {
            result = ReadHeader(HeaderLevelIdentify);
        } catch (...) {
            SetReportErrors(previous);
            throw;
        }
    }
    SetReportErrors(previous);
    return result;
}

void FormatDecoder::SetInfo(int32_t width, int32_t height, vex::PixelFormat format, double xResolution,
                            double yResolution)
{
    if (!info_)
        info_ = std::make_unique<ImageInfo>();
    vex::PixelFormat reported = format;
    if (!IsCmykLabEnabled() && IsCmykOrLabModel(format)) {
        nativeFormat_ = format;
        reported = format.WithColorModel(vex::kModelRGB);
    } else {
        nativeFormat_ = vex::PixelFormat();
    }
    info_->Set(width, height, reported, xResolution, yResolution);
    if (info_->GetAlphaKind() == AlphaKindNotStated && reported.HasAlpha())
        info_->SetAlphaKind(AlphaKindAssociated);
}

void CloseAndDeleteDecoder(std::unique_ptr<FormatDecoder>& decoder)
{
    if (decoder) {
        decoder->Close();
        decoder.reset();
    }
}
