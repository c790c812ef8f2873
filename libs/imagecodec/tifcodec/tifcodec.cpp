#include "imagecodec/tifcodec/tifcodec.h"

#include <algorithm>

#include <tiffio.h>

#include "imagecodec/tiffreporthandlers.h"

namespace {

// Written only by a preference panel; plain values, like the other codecs' options.
int tiffCompression = TiffCompressionNone;
int tiffJpegQuality = 100;
char tiffByteOrder = 'b';

}  // namespace

int GetTiffCompression()
{
    return tiffCompression;
}

void SetTiffCompression(int option)
{
    tiffCompression = option;
}

int GetTiffJpegQuality()
{
    return tiffJpegQuality;
}

void SetTiffJpegQuality(int quality)
{
    tiffJpegQuality = std::clamp(quality, 1, 100);
}

char GetTiffByteOrder()
{
    return tiffByteOrder;
}

void SetTiffByteOrder(char order)
{
    tiffByteOrder = order;
}

std::unique_ptr<FormatDecoder> TifCodec::CreateDecoder() const
{
    return std::make_unique<TifDecoder>();
}

std::unique_ptr<FormatEncoder> TifCodec::CreateEncoder() const
{
    return std::make_unique<TifEncoder>();
}

std::unique_ptr<FormatCodec> CreateTifCodec()
{
    // Handles opened by the codec have handlers of their own; these catch
    // whatever libtiff says outside a handle, which would otherwise go to stderr.
    TIFFSetWarningHandler(&TiffWarningHandler);
    TIFFSetErrorHandler(&TiffErrorHandler);
    return std::make_unique<TifCodec>();
}
