/*
 * Init is where a line gets its width, format, memory and palette, and the constructors,
 * InitFromInfo and CopyFrom all go through it. ConvertTo builds its converted pixels in a fresh
 * block and swaps it in only after the conversion succeeds.
 */
#include "imagecodec/linebuffer.h"

#include <cstring>
#include <optional>

#include "imagecodec/imageinfo.h"
#include "imagecodec/sizecheck.h"
#include "vex/pixelconvert.h"

namespace {

// A zeroed row of at least one byte, so an empty row still has an address.
bool AllocateRow(ZeroedBuffer& row, std::optional<uint64_t> bytes)
{
    // An overflowed row size arrives as no value and fails before any allocation; a width of 0
    // still gets one byte, so an owned row always has an address.
    return bytes && row.Allocate(*bytes == 0 ? 1 : *bytes);
}

}  // namespace

LineBuffer::LineBuffer(const BasicImageInfo& info)
{
    InitFromInfo(info);
}

LineBuffer::LineBuffer(const LineBuffer& source, vex::PixelFormat targetFormat)
{
    CopyFrom(source, targetFormat);
}

LineBuffer::LineBuffer(int32_t width, vex::PixelFormat format, void* data, const Palette* palette)
{
    Init(width, format, data, palette);
}

bool LineBuffer::Init(int32_t width, vex::PixelFormat format, void* data, const Palette* palette)
{
    width_ = width;
    format_ = format;
    if (data != nullptr) {
        data_ = static_cast<uint8_t*>(data);
    } else {
        if (!AllocateRow(owned_, RowBytes(width, format.GetBitsPerPixel()))) {
            // width_ and format_ were already set above, so they must be reset to leave the empty
            // line.
            Clear();
            return false;
        }
        data_ = owned_.GetData();
    }
    if (palette != nullptr && format.IsValid() && format.IsPaletted())
        palette_ = std::make_unique<Palette>(*palette);
    return true;
}

bool LineBuffer::InitFromInfo(const BasicImageInfo& info)
{
    return Init(info.GetWidth(), info.GetFormat(), nullptr, info.IsPaletted() ? info.GetPalette() : nullptr);
}

bool LineBuffer::CopyFrom(const LineBuffer& source, vex::PixelFormat targetFormat)
{
    // Init does not drop an old palette when the new format is not paletted, so the old state is
    // cleared first.
    Clear();
    if (!Init(source.width_, source.format_, nullptr, source.palette_.get()))
        return false;
    if (source.data_ != nullptr)
        std::memcpy(data_, source.data_, GetBytesPerLine());
    if (!targetFormat.IsId(0) && !targetFormat.IsEqual(source.format_))
        return ConvertTo(targetFormat);
    return true;
}

void LineBuffer::SetData(void* data)
{
    owned_.Free();
    data_ = static_cast<uint8_t*>(data);
}

uint64_t LineBuffer::GetBytesPerLineFor(vex::PixelFormat format) const
{
    return RowBytes(width_, format.GetBitsPerPixel()).value_or(0);
}

bool LineBuffer::ConvertTo(vex::PixelFormat target)
{
    if (target.IsEqual(format_))
        return true;
    ZeroedBuffer block;
    if (!AllocateRow(block, RowBytes(width_, target.GetBitsPerPixel())))
        return false;
    // A kept palette lets the conversion expand indices to ARGB; otherwise it gets no entries and
    // a count of 0.
    const bool paletted = format_.IsValid() && format_.IsPaletted();
    const Palette* palette = paletted ? palette_.get() : nullptr;
    if (!vex::ConvertPixelRow(data_, block.GetData(), format_, target, false, width_,
                              palette ? palette->GetArgbEntries() : nullptr,
                              palette ? static_cast<int>(palette->GetCount()) : 0))
        return false;
    format_ = target;
    if (!(target.IsValid() && target.IsPaletted()))
        palette_.reset();
    // The old owned row is freed only here; from now on the line owns the converted copy, even if
    // it borrowed its row before.
    owned_ = std::move(block);
    data_ = owned_.GetData();
    return true;
}

void LineBuffer::Clear()
{
    width_ = 0;
    format_ = vex::PixelFormat();
    owned_.Free();
    data_ = nullptr;
    palette_.reset();
}
