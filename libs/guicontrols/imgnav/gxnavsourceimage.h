#pragma once
// The navigator's source for the application: the resize document's source
// record, drawn oriented and cropped as the resize will see it.
#include <memory>

#include "guicontrols/imgnav/navsourceimage.h"

class SourceImage;

class gxNavSourceImage : public dmNavSourceImage {
public:
    // Sources larger than this are reduced once before an overview is drawn.
    static constexpr int kOverviewMaxWidth = 1200;
    static constexpr int kOverviewMaxHeight = 800;

    // record: not owned, may be null.
    explicit gxNavSourceImage(SourceImage* record) : m_record(record) {}

    std::unique_ptr<dmNavSourceImage> Clone() const override;
    // The record names a file.
    bool IsValid() const override;
    // The oriented, cropped size.
    int GetWidth() const override;
    int GetHeight() const override;
    // ARGB for a source with alpha, else the wanted format.
    vex::PixelFormat GetPixelFormat(const vex::PixelFormat& wanted) const override;
    void CopyRegion(const vex::IntRect& source, vex::VexImage& target, int x, int y,
                    vex::DrawFlags flags) override;
    void DrawScaled(const vex::FloatRect& source, vex::VexImage& target, int x, int y, int w, int h,
                    vex::DrawFlags flags) override;
    // Through ReduceForOverview when the source is larger than the target.
    void DrawWhole(vex::VexImage& target, int x, int y, int w, int h, vex::DrawFlags flags) override;
    // Decodes the pixels (in the record's own format) unless they are cached.
    bool Load() override;

    // The whole source as a temporary image in its display format for the
    // target's: reduced by the source's own sampling to at most
    // kOverviewMaxWidth x kOverviewMaxHeight (per axis), else copied. Null
    // without memory.
    std::unique_ptr<vex::VexImage> ReduceForOverview(const vex::PixelFormat& targetFormat);

    SourceImage* GetRecord() const { return m_record; }

private:
    SourceImage* m_record;
};
