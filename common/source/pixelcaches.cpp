#include "common/source/pixelcaches.h"

#include "common/source/sourceimage.h"
#include "vex/measureunit.h"

namespace {

// Built on first use and destroyed at exit in the reverse order: the image
// caches point into the decoded-image cache, and everything fills the line
// cache.
struct ProcessCaches {
    LineCache lineCache;
    DecodedImageCache decodedImages;
    VexImageCache vexImages;
    LineImageCache lineImages;
};

ProcessCaches& Caches()
{
    static ProcessCaches caches;
    return caches;
}

}  // namespace

LineCache& GetLineCache()
{
    return Caches().lineCache;
}

DecodedImageCache& GetDecodedImageCache()
{
    return Caches().decodedImages;
}

VexImageCache& GetVexImageCache()
{
    return Caches().vexImages;
}

LineImageCache& GetLineImageCache()
{
    return Caches().lineImages;
}

void ReleasePixelCaches()
{
    ProcessCaches& caches = Caches();
    caches.vexImages.Release();
    caches.lineImages.Release();
    caches.decodedImages.Clear();
    caches.lineCache.Setup(0, vex::PixelFormat(), 0);
    caches.lineCache.SetOwner(LineCacheOwner());
}

void SelectImageCache(SourceImage& record)
{
    const ImageInfo& info = record.GetImageInfo();
    const int64_t bytes = vex::ImageByteSize(info.GetWidth(), info.GetHeight(), info.GetFormat());
    if (bytes < kLineImageThreshold)
        record.SetImageCache(&GetVexImageCache());
    else
        record.SetImageCache(&GetLineImageCache());
}
