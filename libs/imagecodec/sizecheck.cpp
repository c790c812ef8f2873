/*
 * Overflow-checked 64-bit size arithmetic for image decoders. CheckedMul and CheckedAdd report
 * wrap-around as an empty optional, and the row and image helpers are built from them, so a
 * failure at any step reaches the caller as an empty result rather than a small wrapped number.
 */
#include "imagecodec/sizecheck.h"

#include <limits>

std::optional<uint64_t> CheckedMul(uint64_t a, uint64_t b)
{
    uint64_t result = 0;
    if (__builtin_mul_overflow(a, b, &result))
        return std::nullopt;
    return result;
}

std::optional<uint64_t> CheckedAdd(uint64_t a, uint64_t b)
{
    uint64_t result = 0;
    if (__builtin_add_overflow(a, b, &result))
        return std::nullopt;
    return result;
}

std::optional<uint64_t> RowBytes(int64_t width, uint32_t bitsPerPixel)
{
    if (width < 0)
        return std::nullopt;
    const auto bits = CheckedMul(static_cast<uint64_t>(width), bitsPerPixel);
    if (!bits)
        return std::nullopt;
    // Rounds up to whole bytes: a width of 3 at 1 bit per pixel gives 3 bits, and (3 + 7) / 8 = 1
    // byte.
    const auto rounded = CheckedAdd(*bits, 7);
    if (!rounded)
        return std::nullopt;
    return *rounded / 8;
}

std::optional<uint64_t> PaddedRowBytes(int64_t width, uint32_t bitsPerPixel, uint32_t alignment)
{
    const auto bytes = RowBytes(width, bitsPerPixel);
    // An alignment of 0 is refused here, before it could be used as a divisor below.
    if (!bytes || alignment == 0)
        return std::nullopt;
    const auto rounded = CheckedAdd(*bytes, alignment - 1);
    if (!rounded)
        return std::nullopt;
    // Rounds up to a multiple of the alignment: 5 bytes aligned to 4 gives (5 + 3) / 4 * 4 = 8.
    return *rounded / alignment * alignment;
}

std::optional<uint64_t> ImageBytes(uint64_t rowBytes, int64_t height)
{
    if (height < 0)
        return std::nullopt;
    return CheckedMul(rowBytes, static_cast<uint64_t>(height));
}

bool IsValidImageSize(int64_t width, int64_t height)
{
    constexpr int64_t limit = std::numeric_limits<int32_t>::max();
    // Zero and negative sides fail, and so does anything above INT32_MAX.
    return width > 0 && height > 0 && width <= limit && height <= limit;
}
