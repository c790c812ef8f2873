#pragma once
// Exif, IPTC and XMP metadata put into a TIFF file while libtiff writes it.
//
// The encoder calls WriteExifToTiff after setting its own tags and before
// any image data: selected IFD0 tags, the IPTC block and the XMP packet go
// into the main directory; the directory is then written (checkpointed) and
// the Exif and GPS sub-directories are appended to the file behind it, the
// main directory pointing at them. The strips follow, so every offset stays
// valid when libtiff writes the main directory again at the end.
#include <cstdint>

#include <exiv2/error.hpp>
#include <exiv2/exif.hpp>
#include <exiv2/iptc.hpp>
#include <exiv2/xmp_exiv2.hpp>
#include <tiffio.h>

#include "imagecodec/tifcodec/exifdirectory.h"

// The whole operation. Never throws: a failure ends it quietly and leaves
// what was set before in place, so the image itself is still written.
void WriteExifToTiff(TIFF* tif, const Exiv2::ExifData& exif, const Exiv2::IptcData& iptc,
                     const Exiv2::XmpData& xmp);

// libtiff's field setter that throws when the field is refused.
template <typename... Values> void SetTiffField(TIFF* tif, uint32_t tag, Values... values)
{
    if (TIFFSetField(tif, tag, values...) != 1)
        throw Exiv2::Error(Exiv2::kerErrorMessage, "TIFFSetField failed");
}

// The IFD0 tags libtiff knows (descriptions, make, model, resolution, dates,
// colorimetry, copyright), then the IPTC block and the XMP packet. A datum
// whose type is not the standard one for its tag is skipped. Throws on the
// first refusal, leaving later tags, IPTC and XMP unset.
void WriteIfd0Tags(TIFF* tif, const Exiv2::ExifData& exif, const Exiv2::IptcData& iptc,
                   const Exiv2::XmpData& xmp);

// A copy holding only the data of one sub-directory: for Exif the "Photo"
// and "Iop" groups (a maker note that was not decoded stays as the raw
// Exif.Photo.MakerNote; decoded maker-note groups are dropped, since their
// offsets cannot be rebuilt), for GPS the "GPSInfo" group.
Exiv2::ExifData FilterExifGroup(const Exiv2::ExifData& exif, ExifGroup group);
