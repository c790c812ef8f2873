#include "imagecodec/gifcodec/gifreader.h"

#include <cstring>
#include <new>

#include "imagecodec/byteorder.h"
#include "imagecodec/filepositionkeeper.h"
#include "imagecodec/memorybudget.h"
#include "imagecodec/sizecheck.h"
#include "vex/vexfile.h"

namespace {

constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kGraphicControlLabel = 0xF9;

constexpr uint8_t kHasColorTable = 0x80;
constexpr uint8_t kInterlaced = 0x40;

// Bytes of a colour table whose packed size field is `packed & 7`.
size_t ColorTableBytes(uint8_t packed)
{
    return size_t{3} << ((packed & 7) + 1);
}

// Graphic control values that apply to the next image.
struct GraphicControl {
    int32_t transparentIndex = -1;
    int32_t disposal = -1;
    int32_t delayMs = -1;
};

class GifFileWalker {
public:
    explicit GifFileWalker(GifContext& context) : context_(context), reader_(*context.reader) {}

    GifResult Run();

private:
    GifResult ReadScreen();
    GifResult ReadExtension();
    GifResult ReadFrame();
    GifResult SkipToTrailer();
    void SkipFrame();
    // Skips data sub-blocks up to the empty block or the end of the file.
    void SkipSubBlocks();

    GifContext& context_;
    ChunkReader& reader_;
    GraphicControl control_;
};

GifResult GifFileWalker::Run()
{
    GifResult result = ReadScreen();
    if (result != GifResult::Ok)
        return result;

    bool sawTrailer = false;
    uint8_t introducer = 0;
    while (reader_.Next(introducer)) {
        if (introducer == kTrailer) {
            sawTrailer = true;
            break;
        }
        if (introducer == kExtensionIntroducer) {
            result = ReadExtension();
        } else if (introducer == kImageSeparator) {
            result = ReadFrame();
            if (result == GifResult::Ok && !context_.allFrames)
                break;
        } else {
            continue;  // stray bytes between blocks are passed over
        }
        if (result != GifResult::Ok)
            return result;
    }

    // A file that ends before its first image is cut; one that says it ends
    // there has no image.
    if (context_.decodedFrames == 0)
        return sawTrailer ? GifResult::FormatError : GifResult::EndMissing;
    context_.decoded = true;
    context_.currentFrame = 0;
    return sawTrailer ? GifResult::Ok : SkipToTrailer();
}

GifResult GifFileWalker::ReadScreen()
{
    uint8_t header[6 + 7];
    constexpr size_t kSignatureBytes = 3;
    if (!reader_.Read(header, kSignatureBytes))
        return GifResult::EndMissing;
    if (std::memcmp(header, "GIF", kSignatureBytes) != 0)
        return GifResult::FormatError;
    if (!reader_.Read(header + kSignatureBytes, sizeof header - kSignatureBytes))
        return GifResult::EndMissing;
    const uint8_t* screen = header + 6;
    context_.screenWidth = LoadLE16(screen);
    context_.screenHeight = LoadLE16(screen + 2);
    const uint8_t packed = screen[4];
    if ((packed & kHasColorTable) != 0) {
        context_.backgroundIndex = screen[5];
        if (!reader_.Read(context_.globalTable.data(), ColorTableBytes(packed)))
            return GifResult::EndMissing;
    }
    return GifResult::Ok;
}

GifResult GifFileWalker::ReadExtension()
{
    uint8_t label = 0;
    if (!reader_.Next(label))
        return GifResult::Ok;  // the end of the file ends the scan
    if (label != kGraphicControlLabel) {
        SkipSubBlocks();
        return GifResult::Ok;
    }
    // Block size (4), packed fields, delay, transparent index, terminator.
    uint8_t block[6];
    if (!reader_.Read(block, sizeof block))
        return GifResult::EndMissing;
    const uint8_t packed = block[1];
    control_.delayMs = LoadLE16(block + 2) * 10;
    control_.disposal = (packed >> 2) & 7;
    if ((packed & 1) != 0)
        control_.transparentIndex = block[4];
    return GifResult::Ok;
}

GifResult GifFileWalker::ReadFrame()
{
    context_.frames.push_back(std::make_unique<GifFrame>());
    GifFrame& frame = *context_.frames.back();

    uint8_t descriptor[9];
    if (!reader_.Read(descriptor, sizeof descriptor))
        return GifResult::EndMissing;
    frame.left = LoadLE16(descriptor);
    frame.top = LoadLE16(descriptor + 2);
    frame.width = LoadLE16(descriptor + 4);
    frame.height = LoadLE16(descriptor + 6);
    const uint8_t packed = descriptor[8];
    if (!IsValidImageSize(frame.width, frame.height))
        return GifResult::FormatError;
    frame.transparentIndex = control_.transparentIndex;
    frame.disposal = control_.disposal;
    frame.delayMs = control_.delayMs;

    // A 16-bit width and height can still ask for 4 GiB of indices.
    const auto bytes = ImageBytes(static_cast<uint64_t>(frame.width), frame.height);
    if (!bytes || !ChargeDecoderMemory(*bytes) || !frame.pixels.Allocate(*bytes))
        return GifResult::OutOfMemory;

    if ((packed & kHasColorTable) != 0) {
        if (!reader_.Read(frame.colorTable.data(), ColorTableBytes(packed)))
            return GifResult::EndMissing;
    } else {
        frame.colorTable = context_.globalTable;
    }

    uint8_t minimumCodeSize = 0;
    if (!reader_.Next(minimumCodeSize))
        return GifResult::EndMissing;
    GifCodeReader codes(reader_);
    const GifResult result = GifDecodeLzw(frame, (packed & kInterlaced) != 0, minimumCodeSize, codes);
    if (result != GifResult::Ok && result != GifResult::EndMissing && result != GifResult::LastRowShort)
        return result;
    codes.SkipRemainingData();
    if (result != GifResult::Ok && codes.FileEnded()) {
        // The file ends inside the image's data and its rows are not all
        // there: a cut file, even when only the last row lacks pixels.
        return GifResult::EndMissing;
    }
    // Short data in a file that goes on is no cut file but a damaged one.
    if (result == GifResult::EndMissing)
        return GifResult::DataEndsEarly;
    ++context_.decodedFrames;
    return GifResult::Ok;
}

GifResult GifFileWalker::SkipToTrailer()
{
    // The image is whole by now. A file that ends anywhere after it, without
    // its trailer or inside a later block, is read as viewers read it: what
    // is missing is nothing this reader shows. Only bytes that are no block
    // at all refuse it.
    uint8_t introducer = 0;
    while (reader_.Next(introducer)) {
        switch (introducer) {
        case kTrailer:
            return GifResult::Ok;
        case kExtensionIntroducer: {
            uint8_t label = 0;
            if (reader_.Next(label))
                SkipSubBlocks();
            break;
        }
        case kImageSeparator:
            SkipFrame();
            break;
        case 0:
            break;
        default:
            return GifResult::NoTrailer;
        }
    }
    return GifResult::Ok;
}

void GifFileWalker::SkipFrame()
{
    // A frame cut anywhere ends the file; the loop above then stops.
    uint8_t descriptor[9];
    if (!reader_.Read(descriptor, sizeof descriptor))
        return;
    const uint8_t packed = descriptor[8];
    if ((packed & kHasColorTable) != 0 && !reader_.Skip(ColorTableBytes(packed)))
        return;
    uint8_t minimumCodeSize = 0;
    if (reader_.Next(minimumCodeSize))
        SkipSubBlocks();
}

void GifFileWalker::SkipSubBlocks()
{
    uint8_t length = 0;
    while (reader_.Next(length) && length != 0) {
        if (!reader_.Skip(length))
            return;
    }
}

}  // namespace

void GifFreeFrames(GifContext& context)
{
    context.frames.clear();
    context.currentFrame = 0;
    context.decodedFrames = 0;
    context.decoded = false;
}

bool GifTestSignature(vex::VexFile* file)
{
    if (file == nullptr)
        return false;
    FilePositionKeeper keeper(file);
    uint8_t signature[3];
    return file->Read(signature, sizeof signature) == sizeof signature &&
           std::memcmp(signature, "GIF", 3) == 0;
}

GifResult GifReadImage(GifContext& context)
{
    if (!context.reader)
        return GifResult::FormatError;
    GifResult result;
    try {
        result = GifFileWalker(context).Run();
    } catch (const std::bad_alloc&) {
        result = GifResult::OutOfMemory;
    }
    if (result != GifResult::Ok)
        GifFreeFrames(context);
    return result;
}
