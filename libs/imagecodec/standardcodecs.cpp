/*
 * Hands the seven built-in codec factories to the registry, one call each, in the order written
 * here.
 */
#include "imagecodec/standardcodecs.h"

#include "imagecodec/bmpcodec/bmpcodec.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/gifcodec/gifcodec.h"
#include "imagecodec/internalcodec/veximagecodec.h"
#include "imagecodec/jpgcodec/jpgcodec.h"
#include "imagecodec/pngcodec/pngcodec.h"
#include "imagecodec/tgacodec/tgacodec.h"
#include "imagecodec/tifcodec/tifcodec.h"

void RegisterStandardCodecs()
{
    RegisterCodec(&CreateTifCodec);
    RegisterCodec(&CreatePngCodec);
    RegisterCodec(&CreateJpgCodec);
    RegisterCodec(&CreateBmpCodec);
    RegisterCodec(&CreateTgaCodec);
    RegisterCodec(&CreateGifCodec);
    // The internal codec is registered after every file format.
    RegisterCodec(&CreateVexImageCodec);
}
