#pragma once
// Row-level access to an image region with 16 bits per channel, whatever the
// image's own layout.
//
// The resampling method reads source rows through one accessor and writes
// destination rows through another (see common/method/imageaccessorsource.h and
// common/method/imageaccessordest.h). Besides plain row reads and writes the base
// class offers two helpers for filters that walk a window of rows: a
// per-thread scan-line cache that keeps overlapping rows between requests and
// fills rows outside the image by a border rule, and a single-row buffer that
// is written back with Flush.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "common/method/imagerowaccess.h"
#include "vex/geometry.h"
#include "vex/pixelformat.h"
#include "vex/vexthread.h"

class ImageAccessor : public ImageRowAccess {
public:
    // How a coordinate outside the image finds its pixel.
    enum BorderMode : int {
        kBorderMirror = 0,  // reflected at the edge; the edge pixel is not repeated
        kBorderClamp = 1,   // the nearest edge pixel
        kBorderWrap = 2,    // the image repeats
    };

    // Position of a row buffer or cache that holds nothing.
    static constexpr int kNoRow = int(0x87654321);

    // The rows of one thread's window, kept between requests.
    class ScanLineCache {
    public:
        explicit ScanLineCache(std::thread::id owner) : m_owner(owner) {}
        ~ScanLineCache();
        ScanLineCache(const ScanLineCache&) = delete;
        ScanLineCache& operator=(const ScanLineCache&) = delete;

        // Makes room for `rows` rows of `width` pixels of bytesPerPixel bytes.
        // The rows held stay when the block already fits this shape;
        // otherwise the block is laid out afresh and holds nothing. False
        // when memory runs out.
        bool Reserve(int width, int rows, int bytesPerPixel);
        // Moves the row pointers by `by` places (positive: row i takes what
        // row i + by held), so rows shared by two windows are not copied.
        void Rotate(int by);
        void MarkEmpty()
        {
            m_x = m_y = kNoRow;
            m_width = 0;
        }

        uint16_t** Rows() const { return m_rows; }
        std::thread::id Owner() const { return m_owner; }
        std::size_t Capacity() const { return m_capacity; }

        int m_x = kNoRow;  // window held: columns m_x .. m_x + m_width - 1
        int m_y = kNoRow;  // and rows m_y .. m_y + m_rowCount - 1
        int m_width = 0;
        int m_rowCount = 0;
        bool m_bInUse = false;

    private:
        void LayOut(int width, int rows, int bytesPerPixel);

        std::thread::id m_owner;
        int m_layoutWidth = 0;       // widest row the current layout holds
        uint8_t* m_block = nullptr;  // row pointers, then the rows (malloc)
        std::size_t m_capacity = 0;
        uint16_t** m_rows = nullptr;
    };

    ImageAccessor();
    ~ImageAccessor() override;
    ImageAccessor(const ImageAccessor&) = delete;
    ImageAccessor& operator=(const ImageAccessor&) = delete;

    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;

    vex::PixelFormat GetWorkingFormat() const override { return m_format; }
    int GetBytesPerPixel() const { return m_format.GetBytesPerPixel(); }

    // Users of the scan-line caches. When the last one leaves, every cache goes.
    virtual void AddUser();
    virtual void ReleaseThread(std::thread::id thread);

    // A buffer for one row of `width` pixels, to be written back to (x, y)
    // by Flush. Null when it cannot be allocated.
    virtual uint16_t* GetRegionBuffer(int x, int y, int width);
    // Writes the row buffer back and marks it empty. Nothing when it is empty.
    virtual void Flush(void* context);

    // The calling thread's cache, made on first use. Null when memory runs out.
    ScanLineCache* GetScanLineCache(std::thread::id thread);
    // Pointers to rows rect.y .. rect.y + rect.height - 1, each holding columns
    // rect.x .. rect.x + rect.width - 1, with rows and columns outside the
    // image filled by the border rules. Valid until the thread's next request.
    // Null when memory runs out or the rectangle is empty.
    uint16_t** GetLines(const vex::IntRect& rect, std::thread::id thread, void* context = nullptr);
    uint16_t* GetRow(int x, int y, int width, std::thread::id thread, void* context = nullptr);

    // One row with columns and rows beyond the image mapped by the border
    // modes; a row above the image is left to ReadRows' clamp.
    void ReadRowWithBorders(int x, int y, int width, uint16_t* out, void* context);

    // Maps coordinate c into 0 .. n - 1 by a BorderMode; any other mode gives 0.
    static int MapBorder(int c, int n, int mode);

    int m_borderX = kBorderClamp;
    int m_borderY = kBorderClamp;
    vex::PixelFormat m_format;
    bool m_bConvertFlag = false;

protected:
    std::size_t RowBytes(int width) const { return std::size_t(width) * std::size_t(GetBytesPerPixel()); }

private:
    std::vector<std::unique_ptr<ScanLineCache>> m_caches;
    vex::VexThreadLock m_cacheLock{"ImageAccessor::cacheLock"};
    int m_users = 0;

    uint16_t* m_rowBuffer = nullptr;  // malloc
    std::size_t m_rowBufferBytes = 0;
    int m_rowWidth = 0;
    int m_rowX = kNoRow;
    int m_rowY = kNoRow;
};
