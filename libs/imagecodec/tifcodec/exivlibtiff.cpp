/*
 * Puts Exif, IPTC and XMP metadata into a TIFF that libtiff is writing. WriteIfd0Tags sets the
 * listed IFD0 tags and the IPTC and XMP blocks as libtiff fields. WriteExifToTiff then sets zero
 * placeholder pointers, checkpoints the directory and appends the Exif and GPS sub-directories
 * from EncodeExifDirectory at the end of the file, pointing each tag at its directory.
 * SetTiffField throws on refusal, and WriteExifToTiff catches it. Pointers still at zero are
 * removed at the end.
 */
#include "imagecodec/tifcodec/exivlibtiff.h"

#include <cstdio>
#include <string>
#include <vector>

#include <exiv2/tags.hpp>

namespace {

// Tags outside the switch cases in SetIfd0Datum are written as text.
constexpr uint16_t kIfd0Tags[] = {270, 271, 272, 282, 283, 296, 305, 306, 315, 318, 319, 529, 532, 33432};

bool IsCopiedIfd0Tag(uint16_t tag)
{
    for (uint16_t known : kIfd0Tags) {
        if (known == tag)
            return true;
    }
    return false;
}

// Sets a tag of `count` floats, when the datum has exactly that many.
void SetFloatArray(TIFF* tif, const Exiv2::Exifdatum& datum, long count)
{
    // A datum with a different count is skipped without an error.
    if (datum.count() != count)
        return;
    std::vector<float> values(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i)
        values[static_cast<size_t>(i)] = datum.toFloat(i);
    // These tags are passed as a pointer to the float array.
    SetTiffField(tif, datum.tag(), values.data());
}

void SetIfd0Datum(TIFF* tif, const Exiv2::Exifdatum& datum)
{
    switch (datum.tag()) {
    case 282:  // XResolution
    case 283:  // YResolution
        // Resolutions go to libtiff as a double, the unit as an int.
        SetTiffField(tif, datum.tag(), static_cast<double>(datum.toFloat(0)));
        break;
    case 296:  // ResolutionUnit
        SetTiffField(tif, datum.tag(), static_cast<int>(datum.toLong(0)));
        break;
    case 318:  // WhitePoint
        SetFloatArray(tif, datum, 2);
        break;
    case 319:  // PrimaryChromaticities
    case 532:  // ReferenceBlackWhite
        SetFloatArray(tif, datum, 6);
        break;
    case 529:  // YCbCrCoefficients
        SetFloatArray(tif, datum, 3);
        break;
    default: {  // texts
        // The string lives until SetTiffField returns, so the pointer passed stays valid for the
        // call.
        const std::string text = datum.toString();
        SetTiffField(tif, datum.tag(), text.c_str());
        break;
    }
    }
}

void SetIptc(TIFF* tif, const Exiv2::IptcData& iptc)
{
    if (iptc.empty())
        return;
    const Exiv2::DataBuf encoded = Exiv2::IptcParser::encode(iptc);
    if (encoded.size_ <= 0)
        return;
    // The block is counted in 32-bit words by its readers: pad it with zeros
    // to whole words.
    const size_t size = static_cast<size_t>(encoded.size_);
    // Rounded up to whole 4-byte words: 13 bytes become 16, and the last 3 are zero.
    std::vector<uint8_t> padded((size + 3) / 4 * 4, 0);
    std::copy(encoded.pData_, encoded.pData_ + size, padded.begin());
    SetTiffField(tif, TIFFTAG_RICHTIFFIPTC, static_cast<uint32_t>(padded.size()), padded.data());
}

void SetXmp(TIFF* tif, const Exiv2::XmpData& xmp)
{
    if (xmp.empty())
        return;
    std::string packet;
    // An encoding failure or an empty packet sets no tag.
    if (Exiv2::XmpParser::encode(packet, xmp, Exiv2::XmpParser::useCompactFormat, 0) != 0 || packet.empty())
        return;
    SetTiffField(tif, TIFFTAG_XMLPACKET, static_cast<uint32_t>(packet.size()), packet.data());
}

// Appends the bytes at the end of the file through libtiff's own procedures.
bool AppendToFile(TIFF* tif, uint64_t position, std::vector<uint8_t>& bytes)
{
    const TIFFSeekProc seek = TIFFGetSeekProc(tif);
    const TIFFReadWriteProc write = TIFFGetWriteProc(tif);
    const thandle_t client = TIFFClientdata(tif);
    // The seek has to land exactly on the position, and the write has to take every byte, or the
    // append fails.
    if (seek(client, position, SEEK_SET) != position)
        return false;
    return write(client, bytes.data(), static_cast<tmsize_t>(bytes.size())) ==
           static_cast<tmsize_t>(bytes.size());
}

// A pointer still at its placeholder 0 would send readers to the file
// header: a directory that was not appended gets no pointer at all.
void DropPlaceholderPointers(TIFF* tif)
{
    for (const uint32_t tag : {TIFFTAG_EXIFIFD, TIFFTAG_GPSIFD}) {
        uint64_t offset = 0;
        // A pointer that was set to a real position is left alone; only one still at 0 is removed.
        if (TIFFGetField(tif, tag, &offset) == 1 && offset == 0)
            TIFFUnsetField(tif, tag);
    }
}

}  // namespace

Exiv2::ExifData FilterExifGroup(const Exiv2::ExifData& exif, ExifGroup group)
{
    Exiv2::ExifData part;
    for (const Exiv2::Exifdatum& datum : exif) {
        const std::string name = datum.groupName();
        const bool keep = group == ExifGroup::Exif ? (name == "Photo" || name == "Iop") : name == "GPSInfo";
        // Maker-note groups are dropped even when their names pass the group test.
        if (keep && !Exiv2::ExifTags::isMakerGroup(name))
            part.add(datum);
    }
    return part;
}

void WriteIfd0Tags(TIFF* tif, const Exiv2::ExifData& exif, const Exiv2::IptcData& iptc,
                   const Exiv2::XmpData& xmp)
{
    for (const Exiv2::Exifdatum& datum : exif) {
        // Only listed IFD0 tags with at least one value are copied.
        if (datum.groupName() != "Image" || !IsCopiedIfd0Tag(datum.tag()) || datum.count() < 1)
            continue;
        // Comparing with the key's default type keeps data of an unexpected type away from
        // libtiff's typed setters.
        if (datum.typeId() != Exiv2::ExifKey(datum.key()).defaultTypeId())
            continue;
        SetIfd0Datum(tif, datum);
    }
    SetIptc(tif, iptc);
    SetXmp(tif, xmp);
}

void WriteExifToTiff(TIFF* tif, const Exiv2::ExifData& exif, const Exiv2::IptcData& iptc,
                     const Exiv2::XmpData& xmp)
{
    // A refusal among the IFD0 tags stops only this block; the sub-directories are still
    // attempted.
    try {
        WriteIfd0Tags(tif, exif, iptc, xmp);
    } catch (...) {
        // The tags set so far stay; the sub-directories still go in.
    }
    try {
        const Exiv2::ExifData exifPart = FilterExifGroup(exif, ExifGroup::Exif);
        const Exiv2::ExifData gpsPart = FilterExifGroup(exif, ExifGroup::Gps);
        // Placeholders, so the directory written now already has the entries.
        if (!exifPart.empty())
            SetTiffField(tif, TIFFTAG_EXIFIFD, uint64_t{0});
        if (!gpsPart.empty())
            SetTiffField(tif, TIFFTAG_GPSIFD, uint64_t{0});
        // Writes the directory as it stands, so the end of the file lies past it and the
        // sub-directories can follow there.
        TIFFCheckpointDirectory(tif);
        if (exifPart.empty() && gpsPart.empty())
            return;

        // The append position is the current end of the file; -1 is the seek failure.
        uint64_t position = TIFFGetSeekProc(tif)(TIFFClientdata(tif), 0, SEEK_END);
        if (position == static_cast<uint64_t>(-1))
            return;
        const Exiv2::ByteOrder order = TIFFIsBigEndian(tif) ? Exiv2::bigEndian : Exiv2::littleEndian;
        const struct {
            const Exiv2::ExifData& part;
            ExifGroup group;
            uint32_t pointerTag;
        } directories[] = {{exifPart, ExifGroup::Exif, TIFFTAG_EXIFIFD},
                           {gpsPart, ExifGroup::Gps, TIFFTAG_GPSIFD}};
        for (const auto& directory : directories) {
            if (directory.part.empty())
                continue;
            // Directories start on a word boundary.
            position += position & 1;
            std::vector<uint8_t> bytes;
            // A group that cannot be encoded is skipped; its zero placeholder is removed at the
            // end.
            if (!EncodeExifDirectory(directory.part, directory.group, position, order, bytes))
                continue;
            // A failed append stops here, and any pointer still at zero is removed below.
            if (!AppendToFile(tif, position, bytes))
                break;
            SetTiffField(tif, directory.pointerTag, position);
            // The GPS directory, when present, goes right after the Exif one.
            position += bytes.size();
        }
    } catch (...) {
        // Whatever failed, the image itself is still written.
    }
    // Reached after the loop or after an exception; a directory that was not appended is left with
    // no pointer.
    DropPlaceholderPointers(tif);
}
