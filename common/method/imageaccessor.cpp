/*
 * Implements two buffer helpers of the accessor base. The first is the per-thread scan-line caches
 * that GetLines fills through ReadRowWithBorders. The second is a single-row buffer that Flush
 * writes back through WriteRows. Each cache is one malloc block holding the row pointers, then the
 * rows. When a thread asks again at the same x with an overlapping window, the pointers are
 * rotated and only the new rows are read. Caches are looked up by thread id under m_cacheLock;
 * ReleaseThread drops one thread's cache, and drops all of them when the user count reaches 0.
 */
#include "common/method/imageaccessor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

// A block above this size is given back when it is more than 8 times what a
// request needs, so one huge window does not pin its memory for good.
constexpr std::size_t kKeepLargeBlockBytes = 262144;
// The row buffer's counterpart of the limit above: a buffer larger than this is replaced when it
// is more than 8 times what a request needs.
constexpr std::size_t kKeepRowBufferBytes = 65536;

// Example: 1500 becomes 2048, and 1024 stays 1024.
std::size_t RoundUpTo1K(std::size_t bytes)
{
    return (bytes + 1023) & ~std::size_t(1023);
}

}  // namespace

// ---- ScanLineCache ---------------------------------------------------------

ImageAccessor::ScanLineCache::~ScanLineCache()
{
    std::free(m_block);
}

bool ImageAccessor::ScanLineCache::Reserve(int width, int rows, int bytesPerPixel)
{
    if (width <= 0 || rows <= 0 || bytesPerPixel <= 0)
        return false;
    // The block starts with one row pointer per row (of the real pointer
    // size), followed by the rows themselves.
    const std::size_t rowBytes = std::size_t(width) * std::size_t(bytesPerPixel);
    // Each row also costs one pointer slot. With width 100 and 8 bytes per pixel on a 64-bit
    // build, that is 808 bytes per row; 5 rows need 4040 bytes, rounded to 4096 when allocated.
    const std::size_t perRow = rowBytes + sizeof(uint16_t*);
    // Refuses a shape whose byte count would not fit in size_t rather than letting it wrap.
    if (perRow > std::numeric_limits<std::size_t>::max() / std::size_t(rows))
        return false;
    const std::size_t need = perRow * std::size_t(rows);
    const bool fits = m_block != nullptr && m_capacity >= need;
    // Example: with a 1 MiB block and a need of 100000 bytes, 131072 > 100000, so the block is
    // replaced by a smaller one.
    const bool oversized = m_capacity > kKeepLargeBlockBytes && m_capacity / 8 > need;

    // The row count must match exactly, because the pointer table and Rotate span m_rowCount
    // entries. A narrower width fits in the wider rows already laid out.
    if (fits && !oversized && width <= m_layoutWidth && rows == m_rowCount)
        return true;  // same shape: the rows held stay valid
    if (!fits || oversized) {
        // The old block goes first, and the fields are reset, so a failed malloc leaves an empty
        // cache with capacity 0.
        std::free(m_block);
        m_block = nullptr;
        m_capacity = 0;
        m_rows = nullptr;
        const std::size_t bytes = RoundUpTo1K(need);
        m_block = static_cast<uint8_t*>(std::malloc(bytes));
        if (m_block == nullptr) {
            m_layoutWidth = 0;
            m_rowCount = 0;
            MarkEmpty();
            return false;
        }
        m_capacity = bytes;
    }
    // Runs whenever the shape changes, even when the block is kept, and marks the cache empty, so
    // every row is read again.
    LayOut(width, rows, bytesPerPixel);
    return true;
}

void ImageAccessor::ScanLineCache::LayOut(int width, int rows, int bytesPerPixel)
{
    const std::size_t rowBytes = std::size_t(width) * std::size_t(bytesPerPixel);
    m_rows = reinterpret_cast<uint16_t**>(m_block);
    // Rows begin right after the pointer table, at a multiple of the pointer size, which keeps
    // them aligned for uint16_t.
    uint8_t* row = m_block + sizeof(uint16_t*) * std::size_t(rows);
    for (int i = 0; i < rows; ++i, row += rowBytes)
        m_rows[i] = reinterpret_cast<uint16_t*>(row);
    m_layoutWidth = width;
    m_rowCount = rows;
    MarkEmpty();
}

void ImageAccessor::ScanLineCache::Rotate(int by)
{
    if (m_rowCount <= 1)
        return;
    // Example: with 5 rows and by = -2, shift becomes 3, so row 2 takes what row 0 held.
    int shift = by % m_rowCount;
    if (shift < 0)
        shift += m_rowCount;
    std::rotate(m_rows, m_rows + shift, m_rows + m_rowCount);
}

// ---- ImageAccessor ---------------------------------------------------------

ImageAccessor::ImageAccessor() : m_format(vex::kPixelBGRA8) {}

ImageAccessor::~ImageAccessor()
{
    // The row buffer is freed without being flushed.
    std::free(m_rowBuffer);
    vex::VexLockGuard guard(m_cacheLock);
    m_caches.clear();
}

void ImageAccessor::AddUser()
{
    vex::VexLockGuard guard(m_cacheLock);
    ++m_users;
}

void ImageAccessor::ReleaseThread(std::thread::id thread)
{
    vex::VexLockGuard guard(m_cacheLock);
    if (m_users > 0)
        --m_users;
    // The user count never drops below 0, and the leaving thread's cache goes even while others
    // remain.
    std::erase_if(m_caches,
                  [thread](const std::unique_ptr<ScanLineCache>& cache) { return cache->Owner() == thread; });
    if (m_users == 0)
        m_caches.clear();
}

uint16_t* ImageAccessor::GetRegionBuffer(int x, int y, int width)
{
    const std::size_t need = RowBytes(std::max(width, 1));
    // A larger buffer is reused unless it exceeds kKeepRowBufferBytes and is more than 8 times the
    // need.
    const bool reusable = m_rowBuffer != nullptr && need <= m_rowBufferBytes &&
                          (m_rowBufferBytes <= kKeepRowBufferBytes || m_rowBufferBytes / 8 <= need);
    if (!reusable) {
        std::free(m_rowBuffer);
        const std::size_t bytes = RoundUpTo1K(need);
        m_rowBuffer = static_cast<uint16_t*>(std::malloc(bytes));
        m_rowBufferBytes = m_rowBuffer ? bytes : 0;
        if (m_rowBuffer == nullptr) {
            // Marks the buffer empty, so a later Flush writes nothing.
            m_rowX = kNoRow;
            return nullptr;
        }
    }
    m_rowX = x;
    m_rowY = y;
    m_rowWidth = width;
    return m_rowBuffer;
}

void ImageAccessor::Flush(void* context)
{
    if (m_rowBuffer == nullptr || m_rowX == kNoRow)
        return;
    WriteRows(m_rowX, m_rowY, m_rowWidth, m_rowBuffer, context);
    m_rowX = kNoRow;
}

ImageAccessor::ScanLineCache* ImageAccessor::GetScanLineCache(std::thread::id thread)
{
    vex::VexLockGuard guard(m_cacheLock);
    for (const auto& cache : m_caches) {
        if (cache->Owner() == thread)
            return cache.get();
    }
    // The nothrow allocation and the caught bad_alloc turn a lack of memory into a null result
    // instead of an exception.
    std::unique_ptr<ScanLineCache> cache(new (std::nothrow) ScanLineCache(thread));
    if (!cache)
        return nullptr;
    try {
        m_caches.push_back(std::move(cache));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return m_caches.back().get();
}

uint16_t** ImageAccessor::GetLines(const vex::IntRect& rect, std::thread::id thread, void* context)
{
    if (rect.width <= 0 || rect.height <= 0)
        return nullptr;
    ScanLineCache* cache = GetScanLineCache(thread);
    if (cache == nullptr || !cache->Reserve(rect.width, rect.height, GetBytesPerPixel()))
        return nullptr;

    uint16_t** rows = cache->Rows();
    const int h = rect.height;
    int firstToRead = 0;
    int endToRead = h;
    // Rows are reused only when the columns start at the same x, are at least as wide as before,
    // and the cache holds a window.
    if (cache->m_x == rect.x && cache->m_width >= rect.width && cache->m_y != kNoRow) {
        // The thread's window moved: keep the rows it still shares with the
        // new one and read only those that are new.
        const long long moved = static_cast<long long>(rect.y) - cache->m_y;
        if (moved == 0)
            return rows;
        // Example: with h = 5 and the last window at y = 10, asking for y = 12 rotates by 2 and
        // reads rows 3 and 4. Asking for y = 8 rotates by -2 and reads rows 0 and 1. A move of 5
        // or more reads all rows.
        if (moved > -h && moved < h) {
            const int by = int(moved);
            cache->Rotate(by);
            if (by > 0)
                firstToRead = h - by;
            else
                endToRead = -by;
        }
    }
    for (int i = firstToRead; i < endToRead; ++i)
        ReadRowWithBorders(rect.x, rect.y + i, rect.width, rows[i], context);
    // Recorded only after the rows are read, so the next request compares against what is actually
    // held.
    cache->m_x = rect.x;
    cache->m_y = rect.y;
    cache->m_width = rect.width;
    return rows;
}

uint16_t* ImageAccessor::GetRow(int x, int y, int width, std::thread::id thread, void* context)
{
    uint16_t** rows = GetLines(vex::IntRect{x, y, width, 1}, thread, context);
    return rows ? rows[0] : nullptr;
}

void ImageAccessor::ReadRowWithBorders(int x, int y, int width, uint16_t* out, void* context)
{
    const int imageWidth = GetWidth();
    const int imageHeight = GetHeight();
    if (width <= 0 || imageWidth <= 0 || imageHeight <= 0)
        return;
    if (y >= imageHeight)
        y = MapBorder(y, imageHeight, m_borderY);

    // Channels are 16-bit, so this is the number of uint16_t samples per pixel.
    const std::size_t samples = std::size_t(GetBytesPerPixel() / 2);
    // Columns inside the image come in one read; columns beside it copy a
    // pixel already read where they can.
    const long long end = static_cast<long long>(x) + width;
    const int inFirst = std::max(x, 0);
    const int inEnd = int(std::min<long long>(end, imageWidth));
    const bool anyInside = inFirst < inEnd;
    if (anyInside)
        ReadRows(inFirst, y, inEnd - inFirst, out + std::size_t(inFirst - x) * samples, context);

    auto fillOutside = [&](long long column) {
        uint16_t* target = out + std::size_t(column - x) * samples;
        const int mapped = MapBorder(int(column), imageWidth, m_borderX);
        // A mapped column inside the span just read is copied from out; any other column costs a
        // one-pixel ReadRows.
        if (anyInside && mapped >= inFirst && mapped < inEnd)
            std::memcpy(target, out + std::size_t(mapped - x) * samples, samples * 2);
        else
            ReadRows(mapped, y, 1, target, context);
    };
    for (long long column = x; column < std::min<long long>(inFirst, end); ++column)
        fillOutside(column);
    for (long long column = std::max<long long>(inEnd, x); column < end; ++column)
        fillOutside(column);
}

// Examples with n = 4: mirror maps -1 to 1 and 4 to 2, clamp maps -3 to 0, and wrap maps -1 to 3.
int ImageAccessor::MapBorder(int c, int n, int mode)
{
    if (n <= 0)
        return 0;
    switch (mode) {
    case kBorderClamp:
        return std::min(std::max(c, 0), n - 1);
    case kBorderWrap: {
        const int m = c % n;
        return m < 0 ? m + n : m;
    }
    case kBorderMirror: {
        // A single pixel would make the mirror period 0, and the modulo below would then divide by
        // zero.
        if (n == 1)
            return 0;
        const long long period = 2LL * n - 2;
        long long m = c % period;
        if (m < 0)
            m += period;
        return int(m >= n ? period - m : m);
    }
    default:
        return 0;
    }
}
