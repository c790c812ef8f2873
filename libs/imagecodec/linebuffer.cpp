#include "imagecodec/linebuffer.h"

#include <cstring>
#include <new>

#include "imagecodec/imageinfo.h"
#include "imagecodec/sizecheck.h"
#include "vex/pixelconvert.h"

namespace {

std::unique_ptr<uint8_t[]> AllocateRow(uint64_t bytes)
{
    if (bytes > SIZE_MAX)
        return nullptr;
    // At least one byte, so an empty row still has a valid address.
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes == 0 ? 1 : bytes]());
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
        const auto bytes = RowBytes(width, format.GetBitsPerPixel());
        owned_ = bytes ? AllocateRow(*bytes) : nullptr;
        if (!owned_) {
            Clear();
            return false;
        }
        data_ = owned_.get();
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
    owned_.reset();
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
    const auto bytes = RowBytes(width_, target.GetBitsPerPixel());
    auto block = bytes ? AllocateRow(*bytes) : nullptr;
    if (!block)
        return false;
    const bool paletted = format_.IsValid() && format_.IsPaletted();
    const Palette* palette = paletted ? palette_.get() : nullptr;
    if (!vex::ConvertPixelRow(data_, block.get(), format_, target, false, width_,
                              palette ? palette->GetArgbEntries() : nullptr,
                              palette ? static_cast<int>(palette->GetCount()) : 0))
        return false;
    format_ = target;
    if (!(target.IsValid() && target.IsPaletted()))
        palette_.reset();
    owned_ = std::move(block);
    data_ = owned_.get();
    return true;
}

void LineBuffer::Clear()
{
    width_ = 0;
    format_ = vex::PixelFormat();
    owned_.reset();
    data_ = nullptr;
    palette_.reset();
}
