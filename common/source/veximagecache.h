#pragma once
// The image cache for sources small enough to hold in one block. The block
// itself belongs to the decoded-image cache, so returning to an earlier
// image finds it there without decoding again.
#include "common/source/imagecache.h"

class VexImageInfo : public LineOrVexImageInfo {
public:
    const uint8_t* GetPixelAddress(int32_t x, int32_t y) const override;
    bool GetPixels(SourcePixels& pixels) const override;
    bool Load() override;
    void Release() override;

    const vex::VexImage* GetImage() const { return image_; }

private:
    const vex::VexImage* image_ = nullptr;  // owned by the decoded-image cache
};

class VexImageCache : public SingleSlotImageCache<VexImageInfo> {};
