#include "common/source/imagecache.h"

#include <atomic>

#include "common/source/pixelcaches.h"
#include "common/source/sourceimage.h"

namespace {

// Decodes never overlap, but a decode on the GUI thread yields to paint
// events inside its progress dialog; those must find the caches busy.
std::atomic<int> g_loadsRunning{0};

struct LoadRunningScope {
    LoadRunningScope() { ++g_loadsRunning; }
    ~LoadRunningScope() { --g_loadsRunning; }
    LoadRunningScope(const LoadRunningScope&) = delete;
    LoadRunningScope& operator=(const LoadRunningScope&) = delete;
};

}  // namespace

Cache::~Cache() = default;

// ---- SourceImageInfo

SourceImageInfo::~SourceImageInfo() = default;

const uint8_t* SourceImageInfo::GetPixelAddress(int32_t, int32_t) const
{
    return nullptr;
}

bool SourceImageInfo::GetPixels(SourcePixels&) const
{
    return false;
}

bool SourceImageInfo::Holds(const SourceImage& record) const
{
    // Rows still arriving are held too: whoever reads them waits for them.
    SourcePixels pixels;
    return !loading_ && attempted_ && !fileName_.empty() && fileName_ == record.GetFileName() &&
           stamp_ == record.GetFileStamp() && GetArrivingPixels(pixels);
}

void SourceImageInfo::Release()
{
    Forget();
}

void SourceImageInfo::Forget()
{
    stream_.reset();
    attempted_ = false;
    fileName_.clear();
    formatName_.clear();
    stamp_ = FileStamp();
}

// ---- LineOrVexImageInfo

bool LineOrVexImageInfo::Assign(const SourceImage& record)
{
    Forget();
    fileName_ = record.GetFileName();
    formatName_ = record.GetFormatName();
    stamp_ = record.GetFileStamp();
    const ImageInfo& info = record.GetImageInfo();
    expectedWidth_ = info.GetWidth();
    expectedHeight_ = info.GetHeight();
    expectedFormat_ = info.GetFormat();
    return EnsureLoaded();
}

bool LineOrVexImageInfo::EnsureLoaded()
{
    if (attempted_)
        return !fileName_.empty();
    attempted_ = true;
    loading_ = true;
    failure_.clear();
    cancelled_ = false;
    const bool ok = Load();
    loading_ = false;
    stream_.reset();
    if (!ok) {
        if (!cancelled_)
            ReportFailure();
        fileName_.clear();
        return false;
    }
    return true;
}

void LineOrVexImageInfo::ReportFailure() const
{
    LogCouldNotOpen(fileName_, failure_);
}

bool LineOrVexImageInfo::OpenStream()
{
    if (stream_)
        return true;
    stream_ = OpenSourceFile(fileName_, formatName_);
    if (!stream_) {
        failure_ = ReasonFileCannotBeRead(fileName_);
        return false;
    }
    // The stamp of what was opened, not of what the name leads to: the
    // pixels must come from the version the record read its header (and
    // will read its metadata) from, even when the file is replaced now.
    if (!StreamIsTheRecordsVersion()) {
        stream_.reset();
        return false;
    }
    return true;
}

bool LineOrVexImageInfo::StreamIsTheRecordsVersion()
{
    if (stream_ && stream_->GetStamp() == stamp_)
        return true;
    failure_ = ReasonFileChanged();
    return false;
}

bool LineOrVexImageInfo::MatchesRecord(int32_t width, int32_t height, const vex::PixelFormat& format)
{
    if (width == expectedWidth_ && height == expectedHeight_ && format.IsEqual(expectedFormat_))
        return true;
    // Another picture than the header described: the file changed in place.
    failure_ = ReasonFileChanged();
    return false;
}

// ---- ImageCache

bool ImageCache::IsLoadInProgress()
{
    return g_loadsRunning.load() > 0;
}

bool ImageCache::Load(SourceImage& record, bool noSearch, bool inBackground)
{
    if (IsLoadInProgress())
        return false;
    if (!noSearch) {
        for (uint32_t i = 0; i < GetCount(); ++i) {
            if (!GetInfo(i).Holds(record))
                continue;
            const bool lineCacheReady = i == current_ && record.OwnsLineCache();
            current_ = i;
            if (!lineCacheReady)
                record.ConfigureLineCache();
            return true;
        }
    }
    const uint32_t previous = current_;
    Advance();
    bool ok = false;
    SourceImageInfo& slot = GetInfo(current_);
    {
        LoadRunningScope running;
        slot.AllowBackgroundDecode(inBackground);
        ok = slot.Assign(record);
        slot.AllowBackgroundDecode(false);
        // Rows left decoding keep the load running, without a moment between.
        backgroundLoad_ = ok && slot.IsDecodingInBackground();
        if (backgroundLoad_)
            ++g_loadsRunning;
    }
    if (!ok) {
        current_ = previous;
        return false;
    }
    record.ConfigureLineCache();
    return true;
}

bool ImageCache::FinishBackgroundLoad(bool stop)
{
    if (!backgroundLoad_)
        return true;
    const bool ok = GetInfo(current_).FinishBackgroundDecode(stop);
    backgroundLoad_ = false;
    --g_loadsRunning;
    return ok;
}

void ImageCache::Release()
{
    FinishBackgroundLoad(true);
    for (uint32_t i = 0; i < GetCount(); ++i)
        GetInfo(i).Release();
    current_ = 0;
}

const uint8_t* ImageCache::GetPixelAddress(int32_t x, int32_t y) const
{
    return GetInfo(current_).GetPixelAddress(x, y);
}

bool ImageCache::GetPixels(SourcePixels& pixels) const
{
    return GetInfo(current_).GetPixels(pixels);
}

bool ImageCache::GetPixelsOf(const SourceImage& record, SourcePixels& pixels) const
{
    const SourceImageInfo& info = GetInfo(current_);
    return info.Holds(record) && info.GetPixels(pixels);
}

bool ImageCache::GetArrivingPixelsOf(const SourceImage& record, SourcePixels& pixels) const
{
    const SourceImageInfo& info = GetInfo(current_);
    return info.Holds(record) && info.GetArrivingPixels(pixels);
}
