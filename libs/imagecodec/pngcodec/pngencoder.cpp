#include <csetjmp>
#include <string>

#include "imagecodec/pngcodec/pngcodec.h"
#include "imagecodec/resolution.h"

namespace {

// zlib level of written files. Only a preference panel would change it.
int PngCompressionLevel = 1;

// Widest and tallest image the library may write: the PNG limit, not the
// library's default of a million pixels.
constexpr png_uint_32 kMaxSide = PNG_UINT_31_MAX;

// The library keeps only the printable Latin-1 characters of a profile's
// name and fails the whole file when none remain (an empty name, blanks,
// control characters), so such a name is replaced. Descriptions copied by
// the encoder frame name every profile "ICC Profile" today; this keeps a
// description that arrives otherwise from costing the image.
std::string UsableIccName(const std::string& name)
{
    for (const unsigned char c : name) {
        if ((c > 32 && c <= 126) || c >= 161)
            return name;
    }
    return "ICC Profile";
}

}  // namespace

int GetPngCompressionLevel()
{
    return PngCompressionLevel;
}

void SetPngCompressionLevel(int level)
{
    PngCompressionLevel = level;
}

int EffectivePngCompressionLevel(int level)
{
    // Compared as unsigned, so negative values fall outside too.
    return static_cast<unsigned>(level) < 10u ? level : 1;
}

PngEncoder::~PngEncoder()
{
    DestroyLibrary();
}

void PngEncoder::DestroyLibrary()
{
    DestroyPngStructures(PngDirection::Write, png_, pngInfo_);
}

bool PngEncoder::OnClose()
{
    // A file that never got its last row has no end chunk: it is not a
    // complete PNG, and the caller must not keep it.
    const bool complete = finished_;
    DestroyLibrary();
    return complete;
}

int PngEncoder::SupportedFormatCount() const
{
    return PngEncoderFormatCount();
}

const vex::PixelFormat* PngEncoder::SupportedFormats() const
{
    return PngEncoderFormats();
}

bool PngEncoder::FailFromLibrary()
{
    return Fail(io_.message[0] != '\0' ? io_.message : "File write error");
}

bool PngEncoder::WriteHeader()
{
    DestroyLibrary();
    finished_ = false;
    const ImageInfo& info = *GetInfo();
    layout_ = FindPngWriteLayout(info.GetFormat());
    if (!layout_.valid)
        return Fail("Unknown image type");
    const auto rowBytes =
        RowBytes(info.GetWidth(), static_cast<uint32_t>(info.GetFormat().GetBitsPerPixel()));
    if (!rowBytes || !IsValidImageSize(info.GetWidth(), info.GetHeight()))
        return Fail("Image is too large for image format");
    rowBytes_ = *rowBytes;

    embedIcc_ = ShouldEmbedIcc();
    iccName_ = embedIcc_ ? UsableIccName(info.GetIccName()) : std::string();
    xPixelsPerMetre_ = DpiToPixelsPerMetre(info.GetXResolution());
    yPixelsPerMetre_ = DpiToPixelsPerMetre(info.GetYResolution());
    compressionLevel_ = EffectivePngCompressionLevel(PngCompressionLevel);

    io_.Reset(this);
    if (!CreatePngStructures(PngDirection::Write, io_, png_, pngInfo_))
        return Fail("Not enough memory");
    if (!WriteHeaderToLibrary()) {
        DestroyLibrary();
        return FailFromLibrary();
    }
    return true;
}

bool PngEncoder::WriteHeaderToLibrary()
{
    if (setjmp(png_jmpbuf(png_)) != 0)
        return false;
    // A profile that the colour management accepts but the library finds
    // fault with is left out with a warning instead of failing the file.
    png_set_benign_errors(png_, 1);
    png_set_user_limits(png_, kMaxSide, kMaxSide);
    png_set_write_fn(png_, &io_, PngWriteData, PngFlushData);
    png_set_IHDR(png_, pngInfo_, static_cast<png_uint_32>(GetInfo()->GetWidth()),
                 static_cast<png_uint_32>(GetInfo()->GetHeight()), layout_.bitDepth, layout_.colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (embedIcc_)
        png_set_iCCP(png_, pngInfo_, iccName_.c_str(), PNG_COMPRESSION_TYPE_BASE, GetInfo()->GetIccData(),
                     GetInfo()->GetIccSize());
    png_set_pHYs(png_, pngInfo_, xPixelsPerMetre_, yPixelsPerMetre_, PNG_RESOLUTION_METER);
    png_set_compression_level(png_, compressionLevel_);
    png_write_info(png_, pngInfo_);
    // Only now does the library know the depth it writes; it ignores a swap
    // of 16-bit samples asked for earlier.
    if (layout_.packSwap)
        png_set_packswap(png_);
    if (layout_.bgr)
        png_set_bgr(png_);
    if (layout_.swap16)
        png_set_swap(png_);
    return true;
}

bool PngEncoder::WriteRow(const LineBuffer& line)
{
    if (png_ == nullptr || line.GetData() == nullptr || line.GetBytesPerLine() < rowBytes_)
        return Fail("File write error");
    if (!WriteRowToLibrary(line.GetData()))
        return FailFromLibrary();
    if (IsLastRow()) {
        if (!FinishInLibrary())
            return FailFromLibrary();
        finished_ = true;
    }
    return true;
}

bool PngEncoder::WriteRowToLibrary(const uint8_t* row)
{
    if (setjmp(png_jmpbuf(png_)) != 0)
        return false;
    png_write_row(png_, row);
    return true;
}

bool PngEncoder::FinishInLibrary()
{
    if (setjmp(png_jmpbuf(png_)) != 0)
        return false;
    png_write_end(png_, pngInfo_);
    return true;
}
