#include "common/source/veximagecache.h"

#include "common/source/backgrounddecode.h"
#include "common/source/pixelcaches.h"
#include "vex/translate.h"

VexImageInfo::VexImageInfo() = default;

VexImageInfo::~VexImageInfo() = default;

bool VexImageInfo::AllRowsThere() const
{
    return image_ != nullptr && (!decode_ || decode_->Rows().Ready() >= image_->GetHeight());
}

const uint8_t* VexImageInfo::GetPixelAddress(int32_t x, int32_t y) const
{
    if (loading_ || !AllRowsThere())
        return nullptr;
    return image_->GetRow(y) + static_cast<size_t>(x) * image_->GetFormat().GetBitsPerPixel() / 8;
}

bool VexImageInfo::GetPixels(SourcePixels& pixels) const
{
    if (!AllRowsThere() || !GetArrivingPixels(pixels))
        return false;
    pixels.arriving = nullptr;
    return true;
}

bool VexImageInfo::GetArrivingPixels(SourcePixels& pixels) const
{
    if (image_ == nullptr || loading_ || !image_->HasPixels())
        return false;
    pixels = SourcePixels();
    pixels.firstRow = image_->GetFirstRow();
    pixels.stride = image_->GetStride();
    pixels.width = image_->GetWidth();
    pixels.height = image_->GetHeight();
    pixels.format = image_->GetFormat();
    if (decode_)
        pixels.arriving = &decode_->Rows();
    return true;
}

void VexImageInfo::Release()
{
    FinishBackgroundDecode(true);
    image_ = nullptr;
    SourceImageInfo::Release();
}

bool VexImageInfo::Load()
{
    image_ = nullptr;
    // Pixels, decoded now or earlier, only while the file is still the
    // version the record was opened from (OpenStream checks the file it
    // opened), so an entry never holds another version than its key says.
    if (!OpenStream())
        return false;
    DecodedImageCache& decoded = GetDecodedImageCache();
    const DecodedImageKey key = DecodedImageCache::MakeKey(fileName_, formatName_, stamp_);
    if (CachedImage* entry = decoded.Find(key)) {
        stream_.reset();
        if (!entry->IsUsable())
            return false;
        const vex::VexImage& image = *entry->image;
        if (!MatchesRecord(image.GetWidth(), image.GetHeight(), image.GetFormat()))
            return false;
        image_ = &image;
        return true;
    }
    auto loader = std::make_unique<ImageLoader>();
    loader->formatName = formatName_;
    if (backgroundAllowed_) {
        if (!BeginImageLoad(*loader, stream_.get(), true)) {
            failure_ = loader->failure;
            return false;
        }
        const vex::VexImage& image = *loader->image;
        if (MatchesRecord(image.GetWidth(), image.GetHeight(), image.GetFormat())) {
            decodeKey_ = key;
            image_ = &image;
            decode_ = std::make_unique<BackgroundDecode>(std::move(loader), std::move(stream_), stamp_);
            return true;
        }
        DecodeImageRowsShowingProgress(*loader);
    } else {
        // Opening the file can be most of the work (an interlaced PNG is
        // decoded whole then): the progress covers it too.
        LoadImageFile(*loader, stream_.get(), true);
    }
    std::unique_ptr<vex::VexImage> decodedImage = std::move(loader->image);  // none after a failure
    failure_ = loader->failure;
    cancelled_ = loader->cancelled;
    loader.reset();  // the decoder is closed before its file
    // A picture read from a file that was written meanwhile is partly each
    // version: it must neither be used nor kept under the version's key.
    const bool sameVersion = decodedImage && StreamIsTheRecordsVersion();
    stream_.reset();
    if (!sameVersion)
        return false;
    // Pixels of another picture than the key's version are kept by nobody.
    if (!MatchesRecord(decodedImage->GetWidth(), decodedImage->GetHeight(), decodedImage->GetFormat()))
        return false;
    CachedImage* entry = decoded.Insert(key, std::move(decodedImage), nullptr);
    if (entry == nullptr) {
        failure_ = vex::TranslateWx("Not enough memory");
        return false;
    }
    image_ = entry->image.get();
    return true;
}

bool VexImageInfo::FinishBackgroundDecode(bool stop)
{
    if (!decode_)
        return true;
    const bool complete = decode_->Finish(stop);
    std::unique_ptr<vex::VexImage> image = complete ? decode_->TakeImage() : nullptr;
    failure_ = complete ? wxString() : decode_->Failure();
    decode_.reset();
    image_ = nullptr;
    if (image) {
        if (CachedImage* entry = GetDecodedImageCache().Insert(decodeKey_, std::move(image), nullptr)) {
            image_ = entry->image.get();
            return true;
        }
    }
    // Stopped, failed or no room for the entry: the slot holds nothing, as
    // after a Load that failed; only a decode that failed by itself has
    // something to tell.
    if (!failure_.empty())
        ReportFailure();
    fileName_.clear();
    return false;
}
