#pragma once
// The image cache for sources small enough to hold in one block. The block
// itself belongs to the decoded-image cache, so returning to an earlier
// image finds it there without decoding again. Its rows may be decoded on a
// thread of their own (ImageCache::Load with inBackground); the block goes
// to the decoded-image cache only once it is complete.
#include <memory>

#include "common/source/decodedimagecache.h"
#include "common/source/imagecache.h"

class BackgroundDecode;

class VexImageInfo : public LineOrVexImageInfo {
public:
    VexImageInfo();
    ~VexImageInfo() override;

    const uint8_t* GetPixelAddress(int32_t x, int32_t y) const override;
    bool GetPixels(SourcePixels& pixels) const override;
    bool GetArrivingPixels(SourcePixels& pixels) const override;
    bool Load() override;
    void Release() override;
    bool IsDecodingInBackground() const override { return decode_ != nullptr; }
    bool FinishBackgroundDecode(bool stop) override;

    const vex::VexImage* GetImage() const { return image_; }

private:
    // Readers other than the one that asked for the rows as they arrive see
    // an image only once it is whole, as while any other load runs.
    bool AllRowsThere() const;

    // The decoded-image cache's block, or the one still being decoded.
    const vex::VexImage* image_ = nullptr;
    std::unique_ptr<BackgroundDecode> decode_;
    DecodedImageKey decodeKey_;  // what the block is stored under once decoded
};

class VexImageCache : public SingleSlotImageCache<VexImageInfo> {};
