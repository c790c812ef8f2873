#pragma once
// The image cache for large sources: the image is decoded into separately
// allocated rows, which need no single huge block. Line images are not kept
// after their slot moves on to another file.
#include <memory>

#include "common/source/imagecache.h"

class LineImageInfo : public LineOrVexImageInfo {
public:
    const uint8_t* GetPixelAddress(int32_t x, int32_t y) const override;
    bool GetPixels(SourcePixels& pixels) const override;
    bool Load() override;
    void Release() override;

    const LineImage* GetImage() const { return image_.get(); }

private:
    std::unique_ptr<LineImage> image_;
};

class LineImageCache : public SingleSlotImageCache<LineImageInfo> {};
