/*
 * Sets a compressor's size, components and colour space, then the library defaults and the
 * quality, in that order, because the defaults depend on the colour space.
 */
#include "imagecodec/jpgcodec/jpgcompressorsettings.h"

void ApplyJpgCompressorSettings(j_compress_ptr cinfo, const JpgCompressorSettings& settings)
{
    cinfo->image_width = settings.width;
    cinfo->image_height = settings.height;
    cinfo->input_components = settings.components;
    cinfo->in_color_space = settings.colorSpace;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, settings.quality, TRUE);
}
