#pragma once
// Reads JPEG (JFIF, Exif, Adobe) files: 8-bit grey, RGB and CMYK, with the
// resolution, the ICC profile and the Exif/IPTC/XMP metadata.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "imagecodec/formatdecoder.h"
#include "imagecodec/jpgcodec/jpgerrors.h"
#include "imagecodec/jpgcodec/jpgsource.h"

class dmMetadata;

// Progressive files are decoded in as many passes as they have scans; a
// crafted file with thousands of tiny scans would take practically forever.
// Real files have a dozen or so.
inline constexpr int JpgMaxScans = 500;

// Watches the decompressor's progress to stop files with too many scans.
struct JpgScanLimit {
    jpeg_progress_mgr pub;  // must stay the first member: libjpeg only sees this part
    int maxScans;
    bool exceeded;
};

class JpgDecoder : public FormatDecoder {
public:
    JpgDecoder();
    ~JpgDecoder() override;

    bool ReadHeader(int level) override;
    bool BeginRead() override { return true; }
    bool ReadRow(int32_t y, LineBuffer& line) override;
    bool OnClose() override;

private:
    struct FreeDeleter {
        void operator()(JOCTET* bytes) const { std::free(bytes); }
    };
    enum class HeaderOutcome { Ok, LibraryError, UnknownType, TooLarge };

    bool Identify();
    // The library part of the header read, under the error jump.
    HeaderOutcome ReadHeaderFromLibrary(int level);
    bool CheckComponents() const;
    // Charges the coefficients a multi-scan file keeps until its last scan;
    // false when they do not fit the memory budget.
    bool ChargeCoefficientMemory() const;
    bool ReadScanline(uint8_t* row);
    // Reports why the library stopped; always false.
    bool FailFromLibrary();
    // The data ended before the image did and picture data is missing.
    bool IsCutShort() const;
    void DestroyLibrary();

    // Resolution in dots per inch from the JFIF marker or, failing that, the
    // Exif data; the metadata may be null.
    void FindResolution(const dmMetadata* metadata, double& x, double& y) const;

    JpgErrorManager errors_;
    jpeg_decompress_struct cinfo_;
    bool libraryCreated_ = false;
    bool started_ = false;
    JpgSourceManager source_;
    JpgScanLimit scanLimit_;
    std::unique_ptr<JOCTET, FreeDeleter> icc_;
    unsigned int iccSize_ = 0;
};
