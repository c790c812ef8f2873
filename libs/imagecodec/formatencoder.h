#pragma once
// One open write of an image file, row by row.
//
// A codec derives from FormatEncoder and implements the pure operations; the
// frame chooses the output format, converts rows, counts them and closes.
#include <cstdint>
#include <functional>
#include <memory>

#include "imagecodec/formatbase.h"
#include "imagecodec/imageinfo.h"
#include "imagecodec/linebuffer.h"
#include "vex/pixelformat.h"

// Widest and tallest image an encoder that does not allow large images takes.
inline constexpr uint32_t MaxStandardImageSide = 65500;

class FormatEncoder : public FormatBase {
public:
    FormatEncoder() = default;
    // Releases a file that is still attached. A failed encoder's codec frees
    // its library state in its own destructor without writing anything more.
    ~FormatEncoder() override;

    // ---- what a codec implements ----

    // True when the rows should arrive bottom row first (BMP).
    virtual bool WantsBottomUpRows() const = 0;
    virtual int SupportedFormatCount() const = 0;
    virtual const vex::PixelFormat* SupportedFormats() const = 0;
    // False limits width and height to MaxStandardImageSide.
    virtual bool AllowsLargeImages() const { return true; }
    // How many threads the encoder may spread its work over; called before
    // Open. Encoders that work on one thread ignore it.
    virtual void SetEncodeThreads(int /*threads*/) {}
    // The part of a resize job's time that Close is expected to take, 0..1:
    // 0 for a codec whose file is finished with its last row, more for one
    // that still has real work then (told through the closing progress), so
    // that the job's progress keeps moving until the file is complete.
    // Asked once the encoder is open.
    virtual float FinishingShare() const { return 0.0f; }
    // Starts the file in GetInfo()->GetFormat(). Failure: Fail("...") and false.
    virtual bool WriteHeader() = 0;
    // Writes rows 0 to height - 1 in that order, each in the output format.
    virtual bool WriteRow(const LineBuffer& line) = 0;

    // ---- the frame ----

    // Takes ownership of the file, copies the description, chooses the output
    // format and writes the header. When the header fails the encoder is
    // failed (state 4): Close will not finish the file.
    bool Open(vex::VexFile* file, const ImageInfo& description);
    // Converts the line to the output format when needed and writes it. A
    // failing write fails the encoder for good and closes it.
    bool WriteLine(const LineBuffer& line);
    // Finishes the file (unless the encoder failed) and closes it. False when
    // the encoder had failed, the codec could not finish the file or the file
    // did not close cleanly: the output must then not be trusted.
    bool Close();

    // Asked while writing: is the row being written the last one?
    bool IsLastRow() const;
    // Whether the description's ICC profile suits the output format.
    bool ShouldEmbedIcc() const;
    void ChooseOutputFormat();

    // Told, on the thread that closes, how much of the work that Close does
    // after the last row is done, 0..1, rising.
    using ClosingProgress = std::function<void(float done)>;
    void SetClosingProgress(ClosingProgress report) { closingProgress_ = std::move(report); }
    const ClosingProgress& GetClosingProgress() const { return closingProgress_; }

    ImageInfo* GetInfo() { return info_.get(); }
    const ImageInfo* GetInfo() const { return info_.get(); }
    int32_t GetRow() const { return row_; }
    bool HasFailed() const { return state_ == FormatStateFailed; }

private:
    std::unique_ptr<ImageInfo> info_;
    ClosingProgress closingProgress_;
    int32_t row_ = 0;
    bool closedCleanly_ = false;
};

// Deletes the encoder (without closing it: callers close first) and clears the pointer.
void DeleteEncoder(std::unique_ptr<FormatEncoder>& encoder);
