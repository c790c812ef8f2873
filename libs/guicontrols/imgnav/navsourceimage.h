#pragma once
// Where the navigator takes its pixels from. The base class wraps a VexImage
// that belongs to someone else; the application's subclass wraps the
// document's source record (gximagenavigator.h). The navigator keeps its own
// clone of the wrapper, never the image.
#include <memory>

#include "vex/drawscaled.h"
#include "vex/geometry.h"
#include "vex/pixelformat.h"

namespace vex {
class VexImage;
}

class dmNavSourceImage {
public:
    // image: not owned, may be null.
    explicit dmNavSourceImage(const vex::VexImage* image = nullptr) : m_image(image) {}
    // Deletes only the wrapper.
    virtual ~dmNavSourceImage() = default;

    // A new wrapper around the same pixels.
    virtual std::unique_ptr<dmNavSourceImage> Clone() const;
    // An image is there and has a width.
    virtual bool IsValid() const;
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    // The layout the pixels are drawn from. The wrapped image answers its own
    // format; a source that can deliver several answers the one closest to
    // `wanted`.
    virtual vex::PixelFormat GetPixelFormat(const vex::PixelFormat& wanted) const;
    // 1:1 copy of a source rectangle to (x, y) of the target.
    virtual void CopyRegion(const vex::IntRect& source, vex::VexImage& target, int x, int y,
                            vex::DrawFlags flags);
    // A source rectangle scaled into the target rectangle (x, y, w, h).
    virtual void DrawScaled(const vex::FloatRect& source, vex::VexImage& target, int x, int y, int w, int h,
                            vex::DrawFlags flags);
    // The whole source scaled into the target rectangle.
    virtual void DrawWhole(vex::VexImage& target, int x, int y, int w, int h, vex::DrawFlags flags);
    // Makes the pixels available; true on success.
    virtual bool Load();

    // The whole source copied 1:1 to (x, y).
    void CopyWhole(vex::VexImage& target, int x, int y, vex::DrawFlags flags);

    dmNavSourceImage(const dmNavSourceImage&) = default;
    dmNavSourceImage& operator=(const dmNavSourceImage&) = default;

private:
    const vex::VexImage* m_image;
};
