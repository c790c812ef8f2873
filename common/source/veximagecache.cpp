#include "common/source/veximagecache.h"

#include "common/source/pixelcaches.h"

const uint8_t* VexImageInfo::GetPixelAddress(int32_t x, int32_t y) const
{
    if (image_ == nullptr || loading_)
        return nullptr;
    return image_->GetRow(y) + static_cast<size_t>(x) * image_->GetFormat().GetBitsPerPixel() / 8;
}

bool VexImageInfo::GetPixels(SourcePixels& pixels) const
{
    if (image_ == nullptr || loading_ || !image_->HasPixels())
        return false;
    pixels = SourcePixels();
    pixels.firstRow = image_->GetFirstRow();
    pixels.stride = image_->GetStride();
    pixels.width = image_->GetWidth();
    pixels.height = image_->GetHeight();
    pixels.format = image_->GetFormat();
    return true;
}

void VexImageInfo::Release()
{
    image_ = nullptr;
    SourceImageInfo::Release();
}

bool VexImageInfo::Load()
{
    image_ = nullptr;
    DecodedImageCache& decoded = GetDecodedImageCache();
    // The key is read once, before decoding, so an entry never claims a
    // newer version of the file than the pixels it holds.
    const DecodedImageKey key = DecodedImageCache::MakeKey(fileName_, formatName_);
    if (CachedImage* entry = decoded.Find(key)) {
        if (!entry->IsUsable())
            return false;
        const vex::VexImage& image = *entry->image;
        if (!MatchesRecord(image.GetWidth(), image.GetHeight(), image.GetFormat()))
            return false;
        image_ = &image;
        return true;
    }
    if (!OpenStream())
        return false;
    std::unique_ptr<vex::VexImage> image = LoadVexImage(stream_.get(), formatName_, &failure_);
    stream_.reset();
    if (!image)
        return false;
    const bool matches = MatchesRecord(image->GetWidth(), image->GetHeight(), image->GetFormat());
    CachedImage* entry = decoded.Insert(key, std::move(image), nullptr);
    if (entry == nullptr || !matches)
        return false;
    image_ = entry->image.get();
    return true;
}
