#pragma once
// The metadata holder built on Exiv2: every dmMetadata in the program is one
// of these. Codecs that need the containers themselves (to add a dataset, to
// encode blocks) include this header.
#include <functional>
#include <string>

#include <exiv2/error.hpp>
#include <exiv2/exif.hpp>
#include <exiv2/iptc.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include "imagecodec/metadata.h"

class dmExiv : public dmMetadata {
public:
    dmExiv() = default;
    dmExiv(const dmExiv& other) = default;
    dmExiv& operator=(const dmExiv& other) = default;

    bool HasExif() const override { return !exifData_.empty(); }
    bool HasIptc() const override { return !iptcData_.empty(); }
    bool HasXmp() const override { return !xmpData_.empty(); }

    bool Read(vex::VexFile* file) override;
    bool GetExifFloat(uint16_t tag, float* out) const override;
    bool GetExifShort(uint16_t tag, uint16_t* out) const override;
    void Write(const std::string& utf8Path) override;
    // Told how far Write has got, 0..1, on Write's thread: it rewrites the
    // whole file, which for a big image takes seconds.
    void SetWriteProgress(std::function<void(float done)> report) { writeProgress_ = std::move(report); }
    void UpdateForImage(const BasicImageInfo& info) override;

    const Exiv2::ExifData* GetExifData() const override { return &exifData_; }
    const Exiv2::IptcData* GetIptcData() const override { return &iptcData_; }
    const Exiv2::XmpData* GetXmpData() const override { return &xmpData_; }

    Exiv2::ExifData& Exif() { return exifData_; }
    Exiv2::IptcData& Iptc() { return iptcData_; }
    Exiv2::XmpData& Xmp() { return xmpData_; }
    const std::string& Comment() const { return comment_; }
    void SetComment(const std::string& comment) { comment_ = comment; }

    // The first Exif datum with this tag number, in the order of the data and
    // whatever its directory; null when there is none.
    const Exiv2::Exifdatum* FindExifValueByTag(uint16_t tag) const;

private:
    Exiv2::ExifData exifData_;
    Exiv2::IptcData iptcData_;
    Exiv2::XmpData xmpData_;
    std::string comment_;
    std::function<void(float done)> writeProgress_;
};

// Thrown by dmExiv::Write when the file system, not the metadata, failed:
// the file could not be read, or its rewrite could not be stored (a full
// disk, a folder that cannot be written). The file is unchanged.
class MetadataFileError : public Exiv2::AnyError {
public:
    MetadataFileError(int systemError, std::string message)
        : systemError_(systemError), message_(std::move(message))
    {
    }
    int code() const noexcept override { return Exiv2::kerTransferFailed; }
    const char* what() const noexcept override { return message_.c_str(); }
    // The system's code (errno).
    int SystemError() const { return systemError_; }

private:
    int systemError_;
    std::string message_;
};

// A working copy as a dmExiv, for code that edits the containers.
std::unique_ptr<dmExiv> CloneExiv(const dmMetadata& source);

// The resolution in dots per inch as stored in the Exif and XMP resolution
// tags: dpi x 10000 truncated, over 10000. Values that do not fit the 32-bit
// numerator are clamped (negative and non-numbers become 0).
uint32_t ResolutionNumerator(double dpi);
