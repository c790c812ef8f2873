#include <cmath>
#include <csetjmp>
#include <cstring>
#include <new>

#include "imagecodec/pngcodec/pngcodec.h"
#include "imagecodec/resolution.h"

namespace {

constexpr size_t kSignatureBytes = 8;
// Sides up to the frame's limit: the memory budget, not the library's
// default of a million pixels, decides what is too large.
constexpr png_uint_32 kMaxSide = PNG_UINT_31_MAX;
// Ancillary chunks: at most this many kept, and none that inflates to more
// than this many bytes (a compressed ICC profile could otherwise ask for any amount).
constexpr png_uint_32 kMaxCachedChunks = 1000;
constexpr png_alloc_size_t kMaxChunkBytes = 16u << 20;
// Ancillary chunks the decoder never looks at. The library would read each of
// them whole into memory first, and on reading it only warns about a chunk
// longer than the limit above, so a text chunk claiming 2 GiB in a file of a
// hundred bytes was allocated as claimed. Skipped chunks are read past in small
// pieces instead. Kept: PLTE, tRNS, iCCP and pHYs (and the critical chunks).
constexpr png_byte kUnusedChunks[] = {
    'b', 'K', 'G', 'D', '\0', 'c', 'H', 'R', 'M', '\0', 'e', 'X', 'I', 'f', '\0', 'g', 'A', 'M', 'A', '\0',
    'h', 'I', 'S', 'T', '\0', 'i', 'T', 'X', 't', '\0', 'o', 'F', 'F', 's', '\0', 'p', 'C', 'A', 'L', '\0',
    's', 'B', 'I', 'T', '\0', 's', 'C', 'A', 'L', '\0', 's', 'P', 'L', 'T', '\0', 's', 'R', 'G', 'B', '\0',
    't', 'E', 'X', 't', '\0', 't', 'I', 'M', 'E', '\0', 'z', 'T', 'X', 't', '\0',
};
constexpr int kUnusedChunkCount = static_cast<int>(sizeof kUnusedChunks / 5);
// Rows the library and the frame hold at once beside the image: the
// library's current and previous row, our line and its converted copy.
constexpr uint64_t kRowsInFlight = 4;

// pHYs pixels per unit to whole dots per inch, as if the unit were the metre.
double PhysToDpi(png_uint_32 pixelsPerUnit)
{
    const float dpi = static_cast<float>(pixelsPerUnit) * 2.54f / 100.0f + 0.5f;
    return std::trunc(static_cast<double>(dpi));
}

}  // namespace

PngDecoder::~PngDecoder()
{
    DestroyLibrary();
}

bool PngDecoder::OnClose()
{
    DestroyLibrary();
    return true;
}

void PngDecoder::DestroyLibrary()
{
    DestroyPngStructures(PngDirection::Read, png_, pngInfo_);
    image_.Free();
    rowPointers_.clear();
    rowPointers_.shrink_to_fit();
    libraryFailed_ = false;
    hasIcc_ = false;
    iccData_ = nullptr;
    iccName_ = nullptr;
    hasPhys_ = false;
    rowBytes_ = 0;
}

bool PngDecoder::FailFromLibrary()
{
    libraryFailed_ = true;
    if (io_.readFellShort)
        return Fail(ReportEndOfFileMissing);
    return Fail(io_.message[0] != '\0' ? io_.message : "Unknown image type");
}

bool PngDecoder::ReadSignature()
{
    uint8_t signature[kSignatureBytes];
    if (!ReadExact(signature, sizeof signature))
        return Fail(ReportEndOfFileMissing);
    if (png_sig_cmp(signature, 0, sizeof signature) != 0)
        return Fail("Unknown header");
    return true;
}

bool PngDecoder::ReadHeader(int level)
{
    DestroyLibrary();
    if (!ReadSignature())
        return false;
    if (level == HeaderLevelIdentify)
        return true;

    // Only reading rows needs the library after the header.
    const bool ok = ReadHeaderWithLibrary(level);
    if (!ok || level != HeaderLevelPrepare)
        DestroyLibrary();
    return ok;
}

bool PngDecoder::ReadHeaderWithLibrary(int level)
{
    io_.Reset(this);
    if (!CreatePngStructures(PngDirection::Read, io_, png_, pngInfo_))
        return Fail("Not enough memory");
    if (!ReadInfoFromLibrary())
        return FailFromLibrary();

    layout_ = FindPngReadLayout(colorType_, bitDepth_);
    if (!layout_.format.IsValid() || !IsValidImageSize(width_, height_))
        return Fail("Unknown image type");
    if (!SetTransformationsInLibrary())
        return FailFromLibrary();

    // The unit is not consulted: files that state only an aspect ratio
    // usually carry values close to 1, which end up at the default below.
    double xDpi = DefaultResolution;
    double yDpi = DefaultResolution;
    if (hasPhys_) {
        xDpi = PhysToDpi(xPixelsPerUnit_);
        yDpi = PhysToDpi(yPixelsPerUnit_);
    }
    NormalizeResolution(xDpi, yDpi);

    SetInfo(static_cast<int32_t>(width_), static_cast<int32_t>(height_), layout_.format, xDpi, yDpi);
    if (layout_.format.HasAlpha())
        GetInfo()->SetAlphaKind(AlphaKindUnassociated);
    if (hasIcc_ && !GetInfo()->SetIccProfile(iccData_, iccSize_, iccName_))
        return Fail("Not enough memory");
    return level != HeaderLevelPrepare || PrepareRows();
}

bool PngDecoder::ReadInfoFromLibrary()
{
    if (setjmp(png_jmpbuf(png_)) != 0)
        return false;
    png_set_user_limits(png_, kMaxSide, kMaxSide);
    png_set_chunk_cache_max(png_, kMaxCachedChunks);
    png_set_chunk_malloc_max(png_, kMaxChunkBytes);
    // Unknown chunks, then the known ones we do not use, are skipped unread.
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, kUnusedChunks, kUnusedChunkCount);
    png_set_sig_bytes(png_, static_cast<int>(kSignatureBytes));
    png_set_read_fn(png_, &io_, PngReadData);
    png_read_info(png_, pngInfo_);

    width_ = png_get_image_width(png_, pngInfo_);
    height_ = png_get_image_height(png_, pngInfo_);
    bitDepth_ = png_get_bit_depth(png_, pngInfo_);
    colorType_ = png_get_color_type(png_, pngInfo_);
    interlaceType_ = png_get_interlace_type(png_, pngInfo_);
    hasIcc_ = png_get_iCCP(png_, pngInfo_, &iccName_, &iccCompression_, &iccData_, &iccSize_) != 0 &&
              iccData_ != nullptr && iccSize_ > 0;
    hasPhys_ = png_get_pHYs(png_, pngInfo_, &xPixelsPerUnit_, &yPixelsPerUnit_, &physUnit_) != 0;
    return true;
}

bool PngDecoder::SetTransformationsInLibrary()
{
    if (setjmp(png_jmpbuf(png_)) != 0)
        return false;
    if (layout_.packSwap)
        png_set_packswap(png_);
    if (layout_.expandPalette)
        png_set_expand(png_);
    if (layout_.bgr)
        png_set_bgr(png_);
    if (layout_.stripAlpha)
        png_set_strip_alpha(png_);
    if (layout_.swap16)
        png_set_swap(png_);
    return true;
}

bool PngDecoder::PrepareRows()
{
    // The library allocates its own rows when it starts: check their size
    // first, so a crafted width is refused instead of allocated.
    const auto expected = RowBytes(width_, static_cast<uint32_t>(layout_.format.GetBitsPerPixel()));
    const auto rowsInFlight = expected ? CheckedMul(*expected, kRowsInFlight) : std::nullopt;
    if (!rowsInFlight || !ChargeDecoderMemory(*rowsInFlight))
        return Fail("Not enough memory");
    if (!PrepareRowsInLibrary())
        return FailFromLibrary();

    // The library's rows are copied into lines of our format: they must be
    // exactly as long, or a row would run past the line.
    if (*expected != rowBytes_)
        return Fail("Unknown image type");
    if (interlaceType_ == PNG_INTERLACE_NONE)
        return true;

    // Interlaced rows only come out whole after the last pass, so the whole
    // image is decoded now.
    const auto pixels = ImageBytes(rowBytes_, height_);
    const auto pointers = CheckedMul(height_, sizeof(png_bytep));
    const auto total = pixels && pointers ? CheckedAdd(*pixels, *pointers) : std::nullopt;
    if (!total || !ChargeDecoderMemory(*total) || !image_.Allocate(*pixels))
        return Fail("Not enough memory");
    try {
        rowPointers_.resize(height_);
    } catch (const std::bad_alloc&) {
        return Fail("Not enough memory");
    }
    for (size_t y = 0; y < height_; ++y)
        rowPointers_[y] = image_.GetData() + y * rowBytes_;
    if (!ReadImageFromLibrary())
        return FailFromLibrary();
    return true;
}

bool PngDecoder::PrepareRowsInLibrary()
{
    if (setjmp(png_jmpbuf(png_)) != 0)
        return false;
    // Asked before the update, so the library knows it will deliver whole
    // rows of an interlaced file.
    png_set_interlace_handling(png_);
    png_read_update_info(png_, pngInfo_);
    rowBytes_ = png_get_rowbytes(png_, pngInfo_);
    return true;
}

bool PngDecoder::ReadImageFromLibrary()
{
    if (setjmp(png_jmpbuf(png_)) != 0)
        return false;
    png_read_image(png_, rowPointers_.data());
    return true;
}

bool PngDecoder::ReadRowFromLibrary(uint8_t* row)
{
    if (setjmp(png_jmpbuf(png_)) != 0)
        return false;
    png_read_row(png_, row, nullptr);
    return true;
}

bool PngDecoder::ReadRow(int32_t y, LineBuffer& line)
{
    if (png_ == nullptr || libraryFailed_ || y < 0 || static_cast<png_uint_32>(y) >= height_ ||
        line.GetData() == nullptr || line.GetBytesPerLine() != rowBytes_)
        return false;
    if (!image_.IsEmpty()) {
        std::memcpy(line.GetData(), rowPointers_[static_cast<size_t>(y)], rowBytes_);
        return true;
    }
    // Rows of a plain file come in order; the frame asks for them that way.
    if (!ReadRowFromLibrary(line.GetData()))
        return FailFromLibrary();
    return true;
}

std::unique_ptr<FormatDecoder> PngCodec::CreateDecoder() const
{
    return std::make_unique<PngDecoder>();
}

std::unique_ptr<FormatEncoder> PngCodec::CreateEncoder() const
{
    return std::make_unique<PngEncoder>();
}

std::unique_ptr<FormatCodec> CreatePngCodec()
{
    return std::make_unique<PngCodec>();
}
