#pragma once
// The flag word of the image drawing operations (VexImage::BlendPixelARGB,
// BlitRect, DrawScaled and friends, declared in vex/veximage.h).
//
// Fixed point used by the drawing code: kernel weights with 16384 = 1.0,
// sample positions in 16.16 when enlarging, areas in 1/1024 pixel when
// reducing, blend weights out of 256.

namespace vex {

using DrawFlags = int;

// Bits 0-3: how the drawn colour S combines with the pixel D underneath.
enum BlendMode : int {
    kBlendCopy = 0,         // S
    kBlendAddSaturate = 1,  // min(255, D + S)
    kBlendSubSaturate = 2,  // max(0, D - S)
    kBlendAverage = 3,      // (D + S) / 2
    kBlendAddWrap = 4,      // (D + S) mod 256
    kBlendSubWrap = 5,      // (D - S) mod 256
    kBlendOr = 6,
    kBlendAnd = 7,
    kBlendXor = 8,
    kBlendMultiply = 9,  // D x S / 256
    kBlendMin = 10,
    kBlendMax = 11,
    // 12..15 give transparent black.
};

enum DrawFlagBits : int {
    kDrawBlendMask = 0x0F,
    kDrawSourceAlpha = 0x10,  // weigh by the alpha of the drawn colour
    kDrawKernelMask = 0xE0,   // interpolation kernel for enlarging and sampling
    kDrawKernelNearest = 0x00,
    kDrawKernelLinear = 0x20,
    kDrawKernelLagrange = 0x40,  // cubic Lagrange
    kDrawKernelBSpline = 0x60,   // cubic B-spline (also 0x80..0xE0)
    kDrawWrap = 0x100,           // wrap coordinates instead of clamping or skipping
    kDrawFilled = 0x200,         // DrawRect fills
    kDrawAntialiased = 0x400,    // DrawLine smooths
    kDrawTransparencyShift = 12,
    kDrawTransparencyMask = 0x1FF000,  // T = 0..256; the drawn colour weighs (256 - T) / 256
};

constexpr DrawFlags DrawTransparency(int t)
{
    return (t << kDrawTransparencyShift) & kDrawTransparencyMask;
}
constexpr int TransparencyOf(DrawFlags flags)
{
    return (flags & kDrawTransparencyMask) >> kDrawTransparencyShift;
}

}  // namespace vex
