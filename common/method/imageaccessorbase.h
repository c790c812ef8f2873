#pragma once
// The accessors a resize job creates: rows come from the document's source
// image or go to the job's encoder, converted between the image's own layout
// and the working format (the same colour model at 16 bits per channel).
#include <cstdint>

#include "common/method/imageaccessor.h"
#include "vex/pixelformat.h"

class FormatEncoder;
class LineBuffer;

// What an accessor needs from the job that owns it.
class AccessorOwner {
public:
    virtual ~AccessorOwner() = default;
    // The row that destination row `row` is converted into before the
    // encoder gets it.
    virtual LineBuffer* GetLineBuffer(int row) = 0;
    // A destination row could not be written: the job fails and stops.
    virtual void OnRowWriteFailed() = 0;
    // Source pixels could not be had: the job fails and stops.
    virtual void OnRowReadFailed() = 0;
    // A destination row has been converted and handed to the encoder: its
    // pixels are in place (for an image in memory, readable from now on).
    virtual void OnRowWritten(int /*row*/) {}
};

class ImageAccessorBase : public ImageAccessor {
public:
    // displayFormat is the format the rows are delivered or written in; the
    // working format is the same layout at 16 bits per channel. When the
    // encoder asks for bottom-up rows, every row number is mirrored, so the
    // whole pipeline runs on the upside-down image and the encoder receives
    // the last image row first.
    ImageAccessorBase(AccessorOwner* owner, FormatEncoder* encoder, vex::PixelFormat displayFormat);

    // Clamps y into the image, then ReadRowsUnclamped. A row cannot be read
    // from an empty image: out is then zero-filled.
    void ReadRows(int x, int y, int width, uint16_t* out, void* context) override;
    virtual void ReadRowsUnclamped(int x, int y, int width, uint16_t* out, void* context) = 0;

    bool IsBottomUp() const { return m_bBottomUp; }

    // Pixels x .. x + count - 1 of `row` into working samples. Columns left
    // of the row take its first pixel, columns beyond it its last.
    void ReadSpanClamped(int x, int count, const uint8_t* row, int rowWidth,
                         const vex::PixelFormat& rowFormat, uint16_t* out) const;
    // count pixels from pixel x of `row` (in rowFormat) into working samples.
    void ConvertToWorking(int x, int count, const uint8_t* row, const vex::PixelFormat& rowFormat,
                          uint16_t* out) const;
    // count pixels of working samples into `row` (in rowFormat).
    void ConvertFromWorking(int count, const uint16_t* data, uint8_t* row,
                            const vex::PixelFormat& rowFormat) const;

protected:
    int MirrorRow(int y) const { return m_bBottomUp ? GetHeight() - 1 - y : y; }
    void ZeroFill(uint16_t* out, int width) const;

    AccessorOwner* m_job;
    FormatEncoder* m_encoder;
    bool m_bBottomUp;
};
