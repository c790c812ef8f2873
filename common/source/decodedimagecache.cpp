/*
 * Keeps decoded images in a vector, oldest first, and adds each entry's byte count to a running
 * total so that Insert can drop entries from the front until the new one fits the budget. Find
 * scans the whole list, skipping stale entries. Matches needs a non-empty path and a valid stamp.
 */
#include "common/source/decodedimagecache.h"

#include <new>

#include <wx/filename.h>

#include "common/source/sourceloader.h"

uint64_t ImageBytes(const vex::VexImage* image)
{
    if (image == nullptr || image->GetHeight() <= 0)
        return 0;
    // A negative stride (rows stored bottom up) counts by its size: stride -1200 and height 100
    // give 120,000 bytes.
    const int64_t stride =
        image->GetStride() < 0 ? -static_cast<int64_t>(image->GetStride()) : image->GetStride();
    return static_cast<uint64_t>(stride) * static_cast<uint64_t>(image->GetHeight());
}

uint64_t ImageBytes(const LineImage* image)
{
    if (image == nullptr || image->GetHeight() <= 0)
        return 0;
    return image->GetBytesPerLine() * static_cast<uint64_t>(image->GetHeight());
}

bool DecodedImageKey::Matches(const DecodedImageKey& other) const
{
    // Only this key's path and stamp are tested for being set; the equality tests then carry that
    // over to the other key.
    return !fullPath.empty() && stamp.valid && fullPath == other.fullPath && stamp == other.stamp;
}

CachedImage::CachedImage() = default;
CachedImage::~CachedImage() = default;

bool CachedImage::IsUsable() const
{
    return !stale && image && image->GetWidth() != 0;
}

uint64_t CachedImage::Bytes() const
{
    return ImageBytes(image.get()) + ImageBytes(lineImage.get());
}

DecodedImageCache::DecodedImageCache(uint64_t budget) : budget_(budget) {}

DecodedImageCache::~DecodedImageCache() = default;

DecodedImageKey DecodedImageCache::MakeKey(const wxString& fileName, const wxString& formatName,
                                           const vex::FileStamp& stamp)
{
    DecodedImageKey key;
    if (fileName.empty())
        return key;
    wxFileName name(fileName);
    name.MakeAbsolute();
    key.fullPath = name.GetFullPath();
    // With a format name the stamp stays at its default.
    if (formatName.empty())
        key.stamp = stamp;
    return key;
}

CachedImage* DecodedImageCache::Find(const DecodedImageKey& key)
{
    for (const std::unique_ptr<CachedImage>& entry : entries_) {
        if (!entry->stale && entry->key.Matches(key))
            return entry.get();
    }
    return nullptr;
}

void DecodedImageCache::EvictFor(uint64_t needed)
{
    // The loop also ends once the list is empty. Example: budget 100, total 80, needed 30: oldest
    // entries go until the total is at most 70.
    while (!entries_.empty() && total_ + needed > budget_) {
        const uint64_t bytes = entries_.front()->Bytes();
        // The total is never allowed below zero, even when an entry counts more bytes than the
        // total.
        total_ = bytes <= total_ ? total_ - bytes : 0;
        entries_.erase(entries_.begin());
    }
}

CachedImage* DecodedImageCache::Insert(const DecodedImageKey& key, std::unique_ptr<vex::VexImage> image,
                                       std::unique_ptr<LineImage> lineImage)
{
    const uint64_t needed = ImageBytes(image.get()) + ImageBytes(lineImage.get());
    if (total_ + needed > budget_)
        EvictFor(needed);
    std::unique_ptr<CachedImage> entry(new (std::nothrow) CachedImage());
    // On either failure the images are freed on return, and any evictions already made stay made.
    if (!entry)
        return nullptr;
    entry->key = key;
    entry->image = std::move(image);
    entry->lineImage = std::move(lineImage);
    try {
        entries_.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Counted only once the entry is stored, so a failed insert leaves the total as the evictions
    // left it.
    total_ += needed;
    return entries_.back().get();
}

void DecodedImageCache::Clear()
{
    entries_.clear();
    total_ = 0;
}
