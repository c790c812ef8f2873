#include "common/source/sourceimage.h"

#include <wx/log.h>

#include "common/source/imagecache.h"
#include "common/source/pixelcaches.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/reportsink.h"
#include "vex/translate.h"

namespace {

// Rows of less than a byte per pixel cannot be addressed by column; deliver
// such sources widened to whole bytes.
vex::PixelFormat WholeBytePixels(const vex::PixelFormat& format)
{
    if (!format.IsValid() || format.GetBitsPerPixel() >= 8)
        return format;
    if (format.GetColorModel() == vex::kModelGrey)
        return vex::PixelFormat(vex::kPixelGrey8);
    return vex::PixelFormat(vex::kPixelBGR8);
}

}  // namespace

SourceImage::SourceImage() = default;

SourceImage::SourceImage(const wxString& path, const wxString& formatName)
{
    SourceImage opened;
    opened.fileName_ = path;
    opened.formatName_ = formatName;
    wxString failure;
    if (opened.Open(true, &failure)) {
        SelectImageCache(opened);
        CopyFrom(opened);
        return;
    }
    opened.LogOpenFailure(failure);
}

void SourceImage::LogOpenFailure(const wxString& failure) const
{
    if (formatName_.empty())
        LogCouldNotOpen(fileName_, failure);
    else
        wxLogError(L"%s", vex::TranslateWx("Could not open document."));
}

SourceImage::SourceImage(const SourceImage& other)
{
    CopyFrom(other);
}

SourceImage& SourceImage::operator=(const SourceImage& other)
{
    // The document assigns its rebuilt record this way: the same file keeps
    // its transform and state.
    if (this != &other && fileName_ != other.fileName_)
        CopyFrom(other);
    return *this;
}

SourceImage::~SourceImage() = default;

const SourceImage& SourceImage::Empty()
{
    static const SourceImage empty;
    return empty;
}

void SourceImage::CopyFrom(const SourceImage& other)
{
    fileName_ = other.fileName_;
    sourceFormat_ = other.sourceFormat_;
    displayFormat_ = other.displayFormat_;
    fileSize_ = other.fileSize_;
    stamp_ = other.stamp_;
    opened_ = other.opened_;
    complete_ = other.complete_;
    formatName_ = other.formatName_;
    if (other.info_.GetWidth() != 0)
        info_ = other.info_;
    imageCache_ = other.imageCache_;
    transform_ = other.transform_;
}

namespace {

// Why no codec could read the header: an empty file, no codec that knows
// the file, or the codec's own message (damage when it gave none).
wxString ReasonHeaderCannotBeRead(vex::VexFile& file, bool formatGiven)
{
    if (file.GetSize() == 0 && !formatGiven)
        return vex::TranslateWx("The file is empty");
    const std::string message = GetLastReportMessage();
    if (!message.empty())
        return vex::TranslateWx(wxString::FromUTF8(message.c_str()));
    file.Seek(0, vex::VexFile::kFromStart);
    if (!formatGiven && FindCodecForFile(&file) == nullptr)
        return vex::TranslateWx("Unrecognized file format");
    return vex::TranslateWx("The file is damaged");
}

}  // namespace

bool SourceImage::Open(bool headerOnly, wxString* failure)
{
    if (opened_ && complete_)
        return true;

    vex::VexFilePtr file = OpenSourceFile(fileName_, formatName_);
    if (!file) {
        if (failure != nullptr)
            *failure = ReasonFileCannotBeRead(fileName_);
        return false;
    }
    // The stamp of what is read, not of what the name leads to, which
    // another program may change at any moment.
    const FileStamp stamp = file->GetStamp();
    if (!headerOnly && stamp != stamp_) {
        // Metadata of another picture must never travel with this one's
        // pixels, which come from the version the header was read from.
        if (failure != nullptr)
            *failure = ReasonFileChanged();
        return false;
    }
    if (!headerOnly)
        complete_ = true;  // a complete read of this version that fails is not tried again
    ImageInfo info;
    ClearLastReportMessage();
    const bool ok = ReadImageInfo(file.get(), info, headerOnly ? HeaderLevelInfo : HeaderLevelExtras,
                                  formatName_.utf8_str().data());
    if (!headerOnly && file->GetStamp() != stamp_) {
        // Written while its metadata was read: what was read is partly
        // another version's. Not counted as a complete read, so that a
        // later one is refused too rather than passing without metadata.
        complete_ = false;
        if (failure != nullptr)
            *failure = ReasonFileChanged();
        return false;
    }
    const int64_t size = file->GetSize();
    fileSize_ = size >= 0 ? static_cast<uint64_t>(size) : UINT64_MAX;
    if (!ok && failure != nullptr)
        *failure = ReasonHeaderCannotBeRead(*file, !formatName_.empty());
    file.reset();
    if (!ok)
        return !headerOnly;

    if (headerOnly) {
        complete_ = false;
        stamp_ = stamp;
        sourceFormat_ = info.GetFormat();
        if (sourceFormat_.IsPaletted())
            info.SetFormat(vex::PixelFormat(vex::kPixelBGR8));
        info_ = info;
        transform_.Init(info_);
        opened_ = true;
    } else {
        // The complete read adds metadata and the colour profile; the
        // geometry stays what the header said.
        info.Set(info_.GetWidth(), info_.GetHeight(), info_.GetFormat(), info_.GetXResolution(),
                 info_.GetYResolution());
        info_ = info;
    }
    return true;
}

uint32_t SourceImage::GetSourceWidth() const
{
    return static_cast<uint32_t>(std::max(0, info_.GetWidth()));
}

uint32_t SourceImage::GetSourceHeight() const
{
    return static_cast<uint32_t>(std::max(0, info_.GetHeight()));
}

OrientedSize SourceImage::GetSize() const
{
    if (!HasFile())
        return {};
    return transform_.GetOrientedSize();
}

BasicImageInfo SourceImage::GetInfo() const
{
    BasicImageInfo info(info_);
    const OrientedSize size = GetSize();
    info.Set(static_cast<int32_t>(size.width), static_cast<int32_t>(size.height), info.GetFormat(),
             info.GetXResolution(), info.GetYResolution());
    return info;
}

bool SourceImage::GetFullInfo(ImageInfo& info)
{
    if (!complete_) {
        wxString failure;
        if (!Open(false, &failure)) {
            LogOpenFailure(failure);
            return false;
        }
    }
    info = info_;
    const OrientedSize size = GetSize();
    info.Set(static_cast<int32_t>(size.width), static_cast<int32_t>(size.height), info.GetFormat(),
             info.GetXResolution(), info.GetYResolution());
    return true;
}

vex::PixelFormat SourceImage::GetDisplayFormat(const vex::PixelFormat& wanted) const
{
    if (info_.GetFormat().HasAlpha())
        return vex::PixelFormat(vex::kPixelBGRA8);
    return wanted;
}

bool SourceImage::SetDisplayFormat(vex::PixelFormat format)
{
    if (!format.IsValid())
        format = info_.GetFormat();
    format = WholeBytePixels(format);
    if (format.IsEqual(displayFormat_) && format.IsValid() == displayFormat_.IsValid())
        return false;
    displayFormat_ = format;
    ConfigureLineCache();
    return true;
}

bool SourceImage::Load(vex::PixelFormat format)
{
    return LoadPixels(format, false);
}

bool SourceImage::StartLoad(vex::PixelFormat format)
{
    return LoadPixels(format, true);
}

bool SourceImage::LoadPixels(vex::PixelFormat format, bool inBackground)
{
    if (!HasFile() || imageCache_ == nullptr)
        return false;
    // A paint that arrives while a decode waits in its progress dialog must
    // neither be given pixels nor change the format the decode's caller
    // asked for.
    if (ImageCache::IsLoadInProgress())
        return false;
    SetDisplayFormat(format);
    return imageCache_->Load(*this, false, inBackground);
}

bool SourceImage::FinishLoad(bool stop)
{
    return imageCache_ == nullptr || imageCache_->FinishBackgroundLoad(stop);
}

bool SourceImage::Reload()
{
    if (!HasFile() || imageCache_ == nullptr)
        return false;
    return imageCache_->Load(*this, true);
}

LineCacheOwner SourceImage::MakeLineCacheOwner() const
{
    LineCacheOwner owner;
    owner.fileName = fileName_;
    owner.stamp = stamp_;
    owner.orientation = transform_.GetOrientationIndex();
    owner.crop = transform_.GetPixelCrop();
    return owner;
}

void SourceImage::ConfigureLineCache()
{
    LineCache& cache = GetLineCache();
    const uint32_t width = displayFormat_.IsValid() ? GetSize().width : 0;
    cache.Setup(width, displayFormat_, 0);
    cache.SetOwner(MakeLineCacheOwner());
}

bool SourceImage::OwnsLineCache() const
{
    const LineCache& cache = GetLineCache();
    return cache.GetCount() > 0 && cache.GetFormat().IsEqual(displayFormat_) &&
           cache.GetLineWidth() == GetSize().width && cache.GetOwner() == MakeLineCacheOwner();
}

const uint8_t* SourceImage::GetPixelAddress(int32_t x, int32_t y, int32_t count)
{
    return GetLineCache().GetLine(*this, LineRequest{x, y, count});
}
