#pragma once
// A file format's descriptor, and the one header a codec needs to include.
//
// Adding a codec: derive a FormatCodec (description, extensions, file type,
// factories), a FormatDecoder and/or a FormatEncoder, and provide a factory
// function `std::unique_ptr<FormatCodec> CreateXxxCodec()` that start-up
// passes to RegisterCodec (codecregistry.h).
#include <cstdint>
#include <memory>

#include "imagecodec/formatdecoder.h"
#include "imagecodec/formatencoder.h"
#include "imagecodec/formatutil.h"
#include "imagecodec/memorybudget.h"
#include "imagecodec/reportsink.h"
#include "imagecodec/sizecheck.h"
#include "vex/vexstring.h"

namespace vex {
class VexFile;
}

// Four characters packed with the first in the most significant byte.
constexpr uint32_t FourCharCode(const char (&text)[5])
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

class FormatCodec {
public:
    FormatCodec() = default;
    virtual ~FormatCodec();
    FormatCodec(const FormatCodec&) = delete;
    FormatCodec& operator=(const FormatCodec&) = delete;

    // Internal codecs take part neither in probing nor in the dialog filters.
    virtual bool IsInternal() const { return false; }
    // Display text used in the file dialogs' filters.
    virtual vex::string GetDescription() const = 0;
    // Null when the format cannot be read (written).
    virtual std::unique_ptr<FormatDecoder> CreateDecoder() const = 0;
    virtual std::unique_ptr<FormatEncoder> CreateEncoder() const = 0;
    // Extensions without dots, separated by ";", the default first.
    virtual vex::string GetExtensions() const = 0;
    // The four-character file type (FourCharCode).
    virtual uint32_t GetFileType() const = 0;

    bool CanDecode() const;
    bool CanEncode() const;
    // A decoder with the given open file attached (state 1); the file stays the caller's.
    std::unique_ptr<FormatDecoder> CreateDecoderFor(vex::VexFile* file) const;
    // GetExtensions split at every ";" into `extensions` (which is cleared first).
    void GetExtensionList(vex::StringArray& extensions) const;
    // Whether one of the extensions equals `extension`, ignoring ASCII case.
    bool HasExtension(const char* extension) const;
    // "*.tif;*.tiff"
    vex::string Wildcard() const;
    // "TIFF - Tagged Image File Format (*.tif;*.tiff)|*.tif;*.tiff;*.tif"
    vex::string FilterString() const;
};
