/*
 * Loads a source image decoded as separate rows and hands out its pixels; while a load is under
 * way or when no image is held, the pixel accessors return null or false. Load decodes from the
 * opened stream, then keeps the result only if the file stayed the record's version and matches
 * the record's size and format.
 */
#include "common/source/lineimagecache.h"

const uint8_t* LineImageInfo::GetPixelAddress(int32_t x, int32_t y) const
{
    if (!image_ || loading_)
        return nullptr;
    return image_->GetPixelAddress(x, y);
}

bool LineImageInfo::GetPixels(SourcePixels& pixels) const
{
    // An image without rows gives no pixels.
    if (!image_ || loading_ || image_->GetRowCount() == 0)
        return false;
    pixels = SourcePixels();
    pixels.rows = image_->GetRows();
    pixels.width = image_->GetWidth();
    pixels.height = image_->GetHeight();
    pixels.format = image_->GetFormat();
    return true;
}

void LineImageInfo::Release()
{
    image_.reset();
    SourceImageInfo::Release();
}

bool LineImageInfo::Load()
{
    // The previous image goes first, so a failed load leaves none.
    image_.reset();
    if (!OpenStream())
        return false;
    std::unique_ptr<LineImage> image = LoadLineImage(stream_.get(), formatName_, &failure_, &cancelled_);
    // Rows read from a file that was written meanwhile are partly each version.
    if (image && !StreamIsTheRecordsVersion())
        image.reset();
    stream_.reset();
    // An image whose width, height or format differ from the record is dropped.
    if (!image || !MatchesRecord(image->GetWidth(), image->GetHeight(), image->GetFormat()))
        return false;
    image_ = std::move(image);
    return true;
}
