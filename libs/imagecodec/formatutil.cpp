/*
 * Picks, from a codec's list, the pixel format closest to the one an image has. It scores colour
 * model first and depth second. It also reorders packed sub-byte pixels, and keeps the
 * process-wide switch that lets CMYK and Lab layouts through.
 */
#include "imagecodec/formatutil.h"

#include <atomic>
#include <limits>

namespace {

// Atomic, so one thread can set the switch while another reads it. Off by default, so
// ChooseNearestFormat skips CMYK and Lab candidates.
std::atomic<bool> cmykLabEnabled{false};

// Cost of delivering a wanted colour model (row) in a candidate model
// (column), models 1 palette .. 8 Lab. A palette candidate is never a good
// substitute; losing colour costs more than losing alpha.
constexpr int kModelCost[8][8] = {
    // pal grey g+a RGB BGR ARGB CMYK Lab
    {9, 3, 4, 0, 0, 1, 5, 8},  // palette
    {9, 0, 1, 2, 2, 3, 5, 8},  // grey
    {9, 2, 0, 3, 3, 1, 5, 8},  // grey+alpha
    {9, 4, 5, 0, 0, 1, 3, 8},  // RGB
    {9, 4, 5, 0, 0, 2, 3, 8},  // BGR
    {9, 5, 4, 1, 2, 0, 3, 8},  // ARGB
    {9, 4, 5, 1, 3, 2, 0, 8},  // CMYK
    {9, 5, 6, 1, 2, 3, 4, 0},  // Lab
};

int ModelCost(int wanted, int candidate)
{
    // 999 is above every table entry, so a candidate with an unknown model loses to any known one.
    if (wanted < 1 || wanted > 8 || candidate < 1 || candidate > 8)
        return 999;
    return kModelCost[wanted - 1][candidate - 1];
}

bool IsCmykOrLab(const vex::PixelFormat& format)
{
    // Counts every model numbered after ARGB, which in the table's order are CMYK and Lab.
    return format.GetColorModelWithAlpha() > vex::kModelARGB;
}

}  // namespace

vex::PixelFormat ChooseNearestFormat(const vex::PixelFormat* formats, int count, vex::PixelFormat wanted)
{
    if (formats == nullptr || count <= 0)
        return wanted;
    if (count == 1 && formats[0].IsId(vex::kPixelInvalid))
        return wanted;

    const int wantedModel = wanted.GetColorModelWithAlpha();
    const int wantedBits = wanted.GetBitsPerChannel();
    const bool skipCmykLab = !IsCmykLabEnabled();
    int best = -1;
    long bestCost = std::numeric_limits<long>::max();
    for (int i = 0; i < count; ++i) {
        const vex::PixelFormat& candidate = formats[i];
        if (candidate.IsEqual(wanted))
            return candidate;
        if (skipCmykLab && IsCmykOrLab(candidate))
            continue;
        const int depth = candidate.GetBitsPerChannel() - wantedBits;
        // The model cost sits above bit 16, so any model change outweighs any depth change. For
        // wanted RGB 8-bit, RGB 16 costs 8, RGB 4 costs -4+256=252, and ARGB 8 costs 65536.
        const long cost =
            (static_cast<long>(ModelCost(wantedModel, candidate.GetColorModelWithAlpha())) << 16) +
            (depth >= 0 ? depth : depth + 256);
        if (cost < bestCost) {
            bestCost = cost;
            best = i;
        }
    }
    // If every candidate was skipped as CMYK or Lab, the first format is returned anyway.
    return best >= 0 ? formats[best] : formats[0];
}

void ReverseSubBytePixels(uint8_t* bytes, size_t count, int bitsPerPixel, bool invert)
{
    if (bytes == nullptr)
        return;
    for (size_t i = 0; i < count; ++i) {
        uint8_t b = bytes[i];
        switch (bitsPerPixel) {
        case 1:
            b = static_cast<uint8_t>(((b & 0xF0) >> 4) | ((b & 0x0F) << 4));
            b = static_cast<uint8_t>(((b & 0xCC) >> 2) | ((b & 0x33) << 2));
            b = static_cast<uint8_t>(((b & 0xAA) >> 1) | ((b & 0x55) << 1));
            break;
        case 2:
            // For 2-bit pixels, 00 01 10 11 becomes 11 10 01 00, and each pixel keeps its own bit
            // order.
            b = static_cast<uint8_t>(((b & 0xF0) >> 4) | ((b & 0x0F) << 4));
            b = static_cast<uint8_t>(((b & 0xCC) >> 2) | ((b & 0x33) << 2));
            break;
        case 4:
            b = static_cast<uint8_t>((b >> 4) | (b << 4));
            break;
        default:
            break;
        }
        bytes[i] = invert ? static_cast<uint8_t>(~b) : b;
    }
}

bool IsCmykLabEnabled()
{
    return cmykLabEnabled.load();
}

void SetCmykLabEnabled(bool enabled)
{
    cmykLabEnabled = enabled;
}
