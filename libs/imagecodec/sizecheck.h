#pragma once
// Size arithmetic for values that come out of image files.
//
// Every width, height and byte count a decoder computes from a header goes
// through these helpers, so a crafted header can never wrap an allocation size
// around to something small. Results are 64-bit; an empty optional means the
// value does not fit.
#include <cstdint>
#include <optional>

std::optional<uint64_t> CheckedMul(uint64_t a, uint64_t b);
std::optional<uint64_t> CheckedAdd(uint64_t a, uint64_t b);

// Bytes of an unpadded row: (width x bits per pixel + 7) / 8. Empty for a
// negative width.
std::optional<uint64_t> RowBytes(int64_t width, uint32_t bitsPerPixel);
// Bytes of a row padded to a multiple of `alignment` bytes (BMP pads to 4).
std::optional<uint64_t> PaddedRowBytes(int64_t width, uint32_t bitsPerPixel, uint32_t alignment);
// rowBytes x height, empty when it overflows or the height is negative.
std::optional<uint64_t> ImageBytes(uint64_t rowBytes, int64_t height);

// Both sides above 0 and within the signed 32-bit range.
bool IsValidImageSize(int64_t width, int64_t height);
