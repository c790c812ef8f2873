#include "imagecodec/pngcodec/pnglayouts.h"

#include <png.h>

#include <iterator>

namespace {

const vex::PixelFormat kEncoderFormats[] = {
    vex::PixelFormat(vex::kPixelGrey8),      vex::PixelFormat(vex::kPixelGrey16),
    vex::PixelFormat(vex::kPixelGreyAlpha8), vex::PixelFormat(vex::kPixelGreyAlpha16),
    vex::PixelFormat(vex::kPixelRGB8),       vex::PixelFormat(vex::kPixelBGR8),
    vex::PixelFormat(vex::kPixelBGRA8),      vex::PixelFormat(vex::kPixelBGR16),
    vex::PixelFormat(vex::kPixelBGRA16),
};

PngReadLayout ReadLayoutOf(int formatId)
{
    PngReadLayout layout;
    layout.format = vex::PixelFormat(formatId);
    layout.swap16 = layout.format.GetBitsPerChannel() == 16;
    return layout;
}

}  // namespace

PngReadLayout FindPngReadLayout(int colorType, int bitDepth)
{
    PngReadLayout layout;
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
        switch (bitDepth) {
        case 1:
            layout = ReadLayoutOf(vex::kPixelGrey1);
            break;
        case 2:
            layout = ReadLayoutOf(vex::kPixelGrey2);
            break;
        case 4:
            layout = ReadLayoutOf(vex::kPixelGrey4);
            break;
        case 8:
            layout = ReadLayoutOf(vex::kPixelGrey8);
            break;
        case 16:
            layout = ReadLayoutOf(vex::kPixelGrey16);
            break;
        default:
            return {};
        }
        layout.packSwap = true;
        return layout;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        if (bitDepth != 8 && bitDepth != 16)
            return {};
        return ReadLayoutOf(bitDepth == 8 ? vex::kPixelGreyAlpha8 : vex::kPixelGreyAlpha16);
    case PNG_COLOR_TYPE_PALETTE:
        if (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8)
            return {};
        // Expanded to colour; transparency from tRNS is dropped again.
        layout = ReadLayoutOf(vex::kPixelBGR8);
        layout.expandPalette = true;
        layout.bgr = true;
        layout.stripAlpha = true;
        return layout;
    case PNG_COLOR_TYPE_RGB:
        if (bitDepth != 8 && bitDepth != 16)
            return {};
        layout = ReadLayoutOf(bitDepth == 8 ? vex::kPixelBGR8 : vex::kPixelBGR16);
        layout.bgr = true;
        layout.stripAlpha = bitDepth == 16;
        return layout;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        if (bitDepth != 8 && bitDepth != 16)
            return {};
        layout = ReadLayoutOf(bitDepth == 8 ? vex::kPixelBGRA8 : vex::kPixelBGRA16);
        layout.bgr = true;
        return layout;
    default:
        return {};
    }
}

PngWriteLayout FindPngWriteLayout(vex::PixelFormat format)
{
    PngWriteLayout layout;
    layout.valid = true;
    switch (format.IsLcmsOnly() ? vex::kPixelInvalid : format.GetId()) {
    case vex::kPixelGrey8:
    case vex::kPixelGrey16:
        layout.colorType = PNG_COLOR_TYPE_GRAY;
        layout.packSwap = true;
        break;
    case vex::kPixelGreyAlpha8:
    case vex::kPixelGreyAlpha16:
        layout.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
        break;
    case vex::kPixelRGB8:
        layout.colorType = PNG_COLOR_TYPE_RGB;
        break;
    case vex::kPixelBGR8:
    case vex::kPixelBGR16:
        layout.colorType = PNG_COLOR_TYPE_RGB;
        layout.bgr = true;
        break;
    case vex::kPixelBGRA8:
    case vex::kPixelBGRA16:
        layout.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        layout.bgr = true;
        break;
    default:
        return {};
    }
    layout.bitDepth = format.GetBitsPerChannel();
    layout.swap16 = layout.bitDepth == 16;
    return layout;
}

const vex::PixelFormat* PngEncoderFormats()
{
    return kEncoderFormats;
}

int PngEncoderFormatCount()
{
    return static_cast<int>(std::size(kEncoderFormats));
}
