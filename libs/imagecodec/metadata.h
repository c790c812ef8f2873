#pragma once
// Exif, IPTC and XMP metadata carried from a source image into the written
// file. Descriptions (ImageInfo) own one object each; the JPEG and TIFF
// decoders fill it while reading a header, the JPEG and TIFF encoders put it
// into their output.
#include <cstdint>
#include <memory>
#include <string>

namespace vex {
class VexFile;
}
namespace Exiv2 {
class ExifData;
class IptcData;
class XmpData;
}  // namespace Exiv2

class BasicImageInfo;

class dmMetadata {
public:
    virtual ~dmMetadata();

    virtual bool HasExif() const = 0;
    virtual bool HasIptc() const;
    virtual bool HasXmp() const;

    // Reads the metadata of the image file that `file` holds. The file's
    // position is the same afterwards. Never throws. Answers true when Exif
    // or IPTC data were found; XMP alone answers false, but is kept (ask
    // HasXmp). Only JPEG, TIFF (with the raw files built on it) and PNG are
    // looked into; any other content answers false with nothing read.
    virtual bool Read(vex::VexFile* file) = 0;

    // The first component of the first Exif datum with this tag number,
    // whatever its directory. False when there is none.
    virtual bool GetExifFloat(uint16_t tag, float* out) const = 0;
    virtual bool GetExifShort(uint16_t tag, uint16_t* out) const = 0;

    // Rewrites the finished image file at `utf8Path` with this metadata.
    // Metadata library errors leave as exceptions; the file is then unchanged.
    virtual void Write(const std::string& utf8Path);

    // Brings the resolution and pixel dimensions in the metadata in line with
    // the image about to be written. Metadata library errors leave as
    // exceptions.
    virtual void UpdateForImage(const BasicImageInfo& info) = 0;

    // The raw containers, for writers that place the data themselves (TIFF).
    virtual const Exiv2::ExifData* GetExifData() const;
    virtual const Exiv2::IptcData* GetIptcData() const;
    virtual const Exiv2::XmpData* GetXmpData() const;
};

// A new, empty metadata object.
std::unique_ptr<dmMetadata> CreateMetadata();

// An independent deep copy of `source`.
std::unique_ptr<dmMetadata> CloneMetadata(const dmMetadata& source);

// The XMP toolkit sets itself up lazily on first use, which is not safe when
// two threads get there at once. The application calls this once at start-up
// (repeated calls are harmless) and ShutdownMetadataSupport once at exit.
void InitMetadataSupport();
void ShutdownMetadataSupport();
