#include "common/method/previewcache.h"

#include <algorithm>
#include <new>

#include "common/method/imagerowaccess.h"

const uint16_t* PreviewCache::CacheImage::Row(int r) const
{
    return pixels.get() + size_t(r) * WordsPerRow();
}

const PreviewCache::CacheImage* PreviewCache::GetEntry(int i) const
{
    return (i >= 0 && size_t(i) < m_images.size()) ? m_images[i].get() : nullptr;
}

int PreviewCache::Lookup(ImageRowAccess* dst, const vex::IntRect& dstRect, uint32_t key)
{
    if (!dst) {
        return 0;
    }
    const auto found = std::find_if(m_images.begin(), m_images.end(),
                                    [key](const auto& image) { return image->key == key; });
    if (found == m_images.end()) {
        return 0;
    }
    const CacheImage& candidate = **found;
    // Keys are 32-bit hashes: two regions may share one. Only rows rendered at
    // this very place, width and layout are handed out, and never more rows
    // than the target rectangle has.
    const int bytesPerRow = dstRect.width * dst->GetWorkingFormat().GetBytesPerPixel();
    const bool fits = candidate.rect.x == dstRect.x && candidate.rect.y == dstRect.y &&
                      candidate.rect.width == dstRect.width && candidate.rect.height <= dstRect.height &&
                      candidate.bytesPerRow == bytesPerRow;
    if (!fits) {
        return 0;
    }
    // Most recently used first.
    std::rotate(m_images.begin(), found, found + 1);
    const CacheImage& image = *m_images.front();
    const int rows = image.Rows();
    for (int r = 0; r < rows; ++r) {
        dst->WriteRows(dstRect.x, dstRect.y + r, image.rect.width, image.Row(r), this);
    }
    return rows;
}

void PreviewCache::Store(ImageRowAccess* dst, const vex::IntRect& rect, uint32_t key)
{
    if (!dst || rect.width <= 0 || rect.height <= 0) {
        return;
    }
    const int bytesPerPixel = dst->GetWorkingFormat().GetBytesPerPixel();
    if (bytesPerPixel <= 0) {
        return;
    }
    std::erase_if(m_images, [key](const auto& image) { return image->key == key; });
    while (m_images.size() >= size_t(kCapacity)) {
        m_images.pop_back();
    }

    auto image = std::make_unique<CacheImage>();
    image->rect = rect;
    image->key = key;
    image->bytesPerRow = rect.width * bytesPerPixel;
    const size_t wordsPerRow = image->WordsPerRow();
    // A region that cannot be kept is remembered as empty, so a later lookup
    // of its key renders it afresh instead of finding an older version.
    image->pixels.reset(new (std::nothrow) uint16_t[wordsPerRow * size_t(rect.height)]);
    if (image->pixels) {
        for (int r = 0; r < rect.height; ++r) {
            dst->ReadRows(rect.x, rect.y + r, rect.width, image->pixels.get() + wordsPerRow * size_t(r),
                          this);
        }
    }
    m_images.insert(m_images.begin(), std::move(image));
}
