#include "imagecodec/pngcodec/pngio.h"

#include <cstdio>

#include "imagecodec/formatbase.h"

namespace {

PngIoState* IoState(png_structp png)
{
    return static_cast<PngIoState*>(png_get_io_ptr(png));
}

[[noreturn]] void PngRecordError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<PngIoState*>(png_get_error_ptr(png));
    if (state != nullptr)
        std::snprintf(state->message, sizeof state->message, "%s", message != nullptr ? message : "");
    png_longjmp(png, 1);
}

// Warnings are about damage the library could work around (a bad ancillary
// chunk, an odd profile). The image still reads or writes, and nobody would
// see a message printed to the console, so they are dropped.
void PngIgnoreWarning(png_structp, png_const_charp) {}

}  // namespace

bool CreatePngStructures(PngDirection direction, PngIoState& state, png_structp& png, png_infop& info)
{
    png = direction == PngDirection::Read
              ? png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, PngRecordError, PngIgnoreWarning)
              : png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, PngRecordError, PngIgnoreWarning);
    info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr)
        DestroyPngStructures(direction, png, info);
    return info != nullptr;
}

void DestroyPngStructures(PngDirection direction, png_structp& png, png_infop& info)
{
    png_infopp infoToFree = info != nullptr ? &info : nullptr;
    if (png != nullptr && direction == PngDirection::Read)
        png_destroy_read_struct(&png, infoToFree, nullptr);
    else if (png != nullptr)
        png_destroy_write_struct(&png, infoToFree);
    png = nullptr;
    info = nullptr;
}

void PngReadData(png_structp png, png_bytep data, size_t length)
{
    PngIoState* state = IoState(png);
    if (state == nullptr || state->codec == nullptr || !state->codec->ReadExact(data, length)) {
        if (state != nullptr)
            state->readFellShort = true;
        png_error(png, "Read Error");
    }
}

void PngWriteData(png_structp png, png_bytep data, size_t length)
{
    PngIoState* state = IoState(png);
    if (state == nullptr || state->codec == nullptr || !state->codec->WriteAll(data, length))
        png_error(png, "File write error (disk full?)");
}

void PngFlushData(png_structp)
{
    // Our writes go straight to the codec's file, which is flushed when it
    // closes; there is nothing buffered here.
}
