#pragma once
// One open read of an image file, row by row.
//
// A codec derives from FormatDecoder and implements ReadHeader, BeginRead and
// ReadRow; the frame below opens, converts rows into the caller's format,
// closes and sniffs.
#include <cstdint>
#include <memory>

#include "imagecodec/formatbase.h"
#include "imagecodec/imageinfo.h"
#include "imagecodec/memorybudget.h"
#include "imagecodec/linebuffer.h"
#include "vex/pixelformat.h"

// How much ReadHeader does.
enum HeaderLevel : int {
    HeaderLevelIdentify = 0,  // only decide whether the file is of this format
    HeaderLevelInfo = 1,      // fill the description
    HeaderLevelExtras = 2,    // ... with metadata and other extras too
    HeaderLevelPrepare = 3,   // everything, and get ready to read rows
};

class FormatDecoder : public FormatBase {
public:
    FormatDecoder();
    // Closes nothing, and never touches the file: callers close first.
    ~FormatDecoder() override;

    // ---- what a codec implements ----

    // Whether rows may be read in any order (nothing asks today).
    virtual bool CanReadRowsInAnyOrder() const { return false; }
    // Reads the header from the file's current position. Levels 1 to 3 end by
    // calling SetInfo; paletted codecs then fill GetInfo()->GetPalette().
    // Failure: Fail("...") and false. Level 0 must leave nothing to free.
    virtual bool ReadHeader(int level) = 0;
    // Called once after a level-3 header.
    virtual bool BeginRead() = 0;
    // Fills `line` with row y. Rows are asked for in order from 0; the line
    // has the image's width and the native format when one is set, else the
    // reported format.
    virtual bool ReadRow(int32_t y, LineBuffer& line) = 0;
    // Reads the current row into `line` (converting from the native format).
    virtual bool ReadNextRow(LineBuffer& line);

    // ---- the frame ----

    // Attaches an open file positioned at the start of the image (state 1).
    // The file stays the caller's.
    void AttachFile(vex::VexFile* file);
    // Gives the decoder a fresh, empty description (used before a header-only read).
    void ResetInfo();

    // Reads the header at level 3 and prepares the row line. On failure the
    // decoder is closed and in state 4.
    bool Open();
    // Reads the next row into the caller's line, converted to its format.
    // False after the last row, without touching the line.
    bool ReadLine(LineBuffer& line);
    bool ReadRowConverted(int32_t y, LineBuffer& line);
    // Frees the description and the line and lets the codec free its state.
    void Close();
    // Whether the attached file is of this format. Reports are muted and the
    // file position is restored.
    bool Test();

    // For ReadHeader: stores size, format and resolution in the description.
    // CMYK and Lab layouts are reported as RGB of the same depth (the rows are
    // converted on reading). A reported format with alpha whose alpha kind was
    // not stated before is marked associated: codecs whose alpha is straight
    // set AlphaKindUnassociated on GetInfo() before calling this.
    void SetInfo(int32_t width, int32_t height, vex::PixelFormat format, double xResolution,
                 double yResolution);

    ImageInfo* GetInfo() { return info_.get(); }
    const ImageInfo* GetInfo() const { return info_.get(); }
    int32_t GetRow() const { return row_; }
    // The codec's own format when rows need converting; id 0 otherwise.
    vex::PixelFormat GetNativeFormat() const { return nativeFormat_; }

    // What this decoder holds for its image, against the memory budget. The
    // decoder's operations charge it; a loader charges its own copy of the
    // image here too, so that both together stay within the budget.
    DecoderMemoryAccount& GetMemoryAccount() { return memory_; }

private:
    // Row y in the reported format into a line of the image's width.
    bool ReadReportedRow(int32_t y, LineBuffer& line);
    // After a row that could not be read: false, and when the file has become
    // shorter than it was when opened, the report says that its end is missing.
    bool FailRow();
    bool HasUsableSize();
    bool MakeLine(std::unique_ptr<LineBuffer>& line, vex::PixelFormat format);

    std::unique_ptr<ImageInfo> info_;
    int32_t row_ = 0;
    std::unique_ptr<LineBuffer> line_;        // one row in the reported format
    std::unique_ptr<LineBuffer> nativeLine_;  // one row in the native format, made on first use
    vex::PixelFormat nativeFormat_;
    DecoderMemoryAccount memory_;
    int64_t openedSize_ = -1;  // the file's size when Open read its header
};

// Closes and deletes the decoder, then clears the pointer.
void CloseAndDeleteDecoder(std::unique_ptr<FormatDecoder>& decoder);
