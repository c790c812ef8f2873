#pragma once
// The source accessor: rows of the document's oriented source image, read
// through the line cache and widened to the working format.
#include <cstdint>

#include "common/method/imageaccessorbase.h"

class SourceImage;

class ImageAccessorSourceImage : public ImageAccessorBase {
public:
    // The source must have been loaded in its display format (the job's
    // output format) before the accessor is made; it is not owned.
    ImageAccessorSourceImage(AccessorOwner* owner, FormatEncoder* encoder, SourceImage* source);

    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }

    void ReadRowsUnclamped(int x, int y, int width, uint16_t* out, void* context) override;
    // A source is never written.
    void WriteRows(int, int, int, const uint16_t*, void*) override {}

private:
    SourceImage* m_source;
    vex::PixelFormat m_displayFormat;
    int m_width = 0;
    int m_height = 0;
};
