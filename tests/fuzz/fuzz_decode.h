#pragma once
// What the fuzz targets do with one input. It lives in a header so that the
// regression tests replay a finding through exactly the same steps, built with
// the ordinary compiler and sanitizers.
//
// Every decode goes the way a file from outside goes through the program: a
// header read at every level on a fresh decoder, then a full open and every
// row converted to the working format (the image's colour model at 16 bits per
// channel), then the close.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "imagecodec/codecregistry.h"
#include "imagecodec/formatcodec.h"
#include "imagecodec/imageinfo.h"
#include "imagecodec/memorybudget.h"
#include "imagecodec/metadata.h"
#include "imagecodec/standardcodecs.h"
#include "vex/memfile.h"
#include "vex/pixelformat.h"

namespace fuzzing {

// What a decoder may allocate for one image. tools/fuzz.sh sets libFuzzer's
// malloc limit a few times higher: an allocation that slips past the budget
// is then reported as out-of-memory, not taken as normal.
inline constexpr uint64_t kDecoderBudget = uint64_t{16} << 20;

// Rows are read while the pixels done stay within this many. A few bytes
// can describe a picture of a billion pixels (a run-length file, a truncated
// JPEG that libjpeg fills in) that decodes correctly but slowly; that is no
// fault, and converting all of it would only make the run report hangs that
// are not there. The decoder itself still opens such files in full.
inline constexpr uint64_t kMaxPixelsRead = uint64_t{1} << 20;

// Set-up shared by all targets, done once per process.
inline void InitFuzzing()
{
    static const bool done = [] {
        SetDecoderMemoryBudget(kDecoderBudget);
        InitMetadataSupport();
        return true;
    }();
    (void)done;
}

// The codecs the program registers at start-up, for the registry target.
inline void RegisterCodecsOnce()
{
    static const bool done = [] {
        RegisterStandardCodecs();
        // The registry's list leaves its codecs alive when it goes; the
        // program deletes them at its end, and so must the fuzzer, or the
        // leak check at exit reports them.
        std::atexit(&DeleteAllCodecs);
        return true;
    }();
    (void)done;
}

// The layout the resampling works in: whole bytes per pixel (palettes and
// packed grey expanded), 16 bits per channel.
inline vex::PixelFormat WorkingFormat(const vex::PixelFormat& reported)
{
    vex::PixelFormat whole = reported;
    if (reported.IsPaletted())
        whole = vex::PixelFormat(vex::kPixelBGR8);
    else if (reported.GetBitsPerPixel() < 8)
        whole = vex::PixelFormat(vex::kPixelGrey8);
    return whole.WithBitsPerChannel(16);
}

// A read-only file over a copy of the input (the fuzzer's bytes are const).
class InputFile {
public:
    InputFile(const uint8_t* data, size_t size)
        : bytes_(data, data + size),
          file_(new vex::MemFile(bytes_.data(), static_cast<int64_t>(bytes_.size()), vex::VexFile::kModeRead))
    {}
    vex::VexFile* get() const { return file_.get(); }
    void Rewind() const { file_->Seek(0, vex::VexFile::kFromStart); }

private:
    std::vector<uint8_t> bytes_;
    vex::VexFilePtr file_;
};

using DecoderMaker = std::function<std::unique_ptr<FormatDecoder>(vex::VexFile*)>;

// Header levels 0 to 2, each on a fresh decoder, then a full decode.
inline void DecodeEverything(const InputFile& input, const DecoderMaker& makeDecoder)
{
    for (int level = HeaderLevelIdentify; level < HeaderLevelPrepare; ++level) {
        input.Rewind();
        std::unique_ptr<FormatDecoder> decoder = makeDecoder(input.get());
        if (!decoder)
            return;
        decoder->ResetInfo();
        decoder->ReadHeader(level);
        decoder->Close();
    }

    input.Rewind();
    std::unique_ptr<FormatDecoder> decoder = makeDecoder(input.get());
    if (!decoder || !decoder->Open())
        return;
    const ImageInfo& info = *decoder->GetInfo();
    const uint64_t width = static_cast<uint64_t>(info.GetWidth());
    if (width <= kMaxPixelsRead) {
        LineBuffer working(info.GetWidth(), WorkingFormat(info.GetFormat()));
        uint64_t pixels = 0;
        for (int32_t y = 0; y < info.GetHeight() && pixels + width <= kMaxPixelsRead; ++y) {
            if (!decoder->ReadLine(working))
                break;
            pixels += width;
        }
    }
    decoder->Close();
}

// Any bytes through the registry's probing, as an opened file without a
// known extension goes.
inline void FuzzRegistry(const uint8_t* data, size_t size)
{
    InitFuzzing();
    RegisterCodecsOnce();
    const InputFile input(data, size);
    DecodeEverything(input, [](vex::VexFile* file) { return CreateDecoderForFile(file); });
}

// Any bytes through one codec's decoder, whether its probe accepts them or not.
inline void FuzzCodec(const FormatCodec& codec, const uint8_t* data, size_t size)
{
    InitFuzzing();
    const InputFile input(data, size);
    {
        std::unique_ptr<FormatDecoder> probe = codec.CreateDecoderFor(input.get());
        probe->Test();
    }
    DecodeEverything(input, [&codec](vex::VexFile* file) { return codec.CreateDecoderFor(file); });
}

// The metadata reader over any bytes, then what the program does with what
// it found: the resolution queries, a copy, and the update for an output image.
inline void FuzzMetadata(const uint8_t* data, size_t size)
{
    InitFuzzing();
    const InputFile input(data, size);
    std::unique_ptr<dmMetadata> metadata = CreateMetadata();
    metadata->Read(input.get());
    float resolution = 0;
    uint16_t unit = 0;
    metadata->GetExifFloat(0x011A, &resolution);  // XResolution
    metadata->GetExifShort(0x0128, &unit);        // ResolutionUnit
    std::unique_ptr<dmMetadata> copy = CloneMetadata(*metadata);
    BasicImageInfo output;
    output.Set(640, 480, vex::PixelFormat(vex::kPixelBGR8), 300.0, 300.0);
    try {
        copy->UpdateForImage(output);
    } catch (const std::exception&) {
        // Damaged metadata may refuse the update; the job then reports it.
    }
}

}  // namespace fuzzing
