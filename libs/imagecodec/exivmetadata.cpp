#include "imagecodec/exivmetadata.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <vector>

#include <exiv2/basicio.hpp>
#include <exiv2/cr2image.hpp>
#include <exiv2/error.hpp>
#include <exiv2/image.hpp>
#include <exiv2/jpgimage.hpp>
#include <exiv2/pngimage.hpp>
#include <exiv2/tiffimage.hpp>

#include "imagecodec/imageinfo.h"
#include "imagecodec/rewriteprogress.h"
#include "imagecodec/siblingtempfile.h"
#include "imagecodec/vexfileio.h"
#include "vex/vexfile.h"

uint32_t ResolutionNumerator(double dpi)
{
    const double scaled = dpi * 10000.0;
    if (!(scaled > 0.0))  // also catches NaN
        return 0;
    if (scaled >= static_cast<double>(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(scaled);  // truncates toward zero
}

const Exiv2::Exifdatum* dmExiv::FindExifValueByTag(uint16_t tag) const
{
    for (const Exiv2::Exifdatum& datum : exifData_) {
        if (datum.tag() == tag)
            return &datum;
    }
    return nullptr;
}

bool dmExiv::GetExifFloat(uint16_t tag, float* out) const
{
    const Exiv2::Exifdatum* datum = FindExifValueByTag(tag);
    // A datum may hold no component at all; asking for the first one would
    // then throw out of the value accessor.
    if (datum == nullptr || datum->count() < 1)
        return false;
    const float value = datum->toFloat(0);
    if (!std::isfinite(value))
        return false;
    *out = value;
    return true;
}

bool dmExiv::GetExifShort(uint16_t tag, uint16_t* out) const
{
    const Exiv2::Exifdatum* datum = FindExifValueByTag(tag);
    if (datum == nullptr || datum->count() < 1)
        return false;
    *out = static_cast<uint16_t>(datum->toLong(0));
    return true;
}

namespace {

// The metadata library recognises many containers beyond the still images we
// read, video among them, and some of its parsers loop for minutes or
// allocate without bound on a few crafted bytes. Only the layouts whose
// decoders ask for metadata (JPEG, TIFF and the TIFF-based raw files libtiff
// opens) and PNG are handed to it; anything else has no metadata for us.
bool IsReadableStillImageType(int type)
{
    switch (type) {
    case Exiv2::ImageType::jpeg:
    case Exiv2::ImageType::tiff:
    case Exiv2::ImageType::cr2:
    case Exiv2::ImageType::png:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool dmExiv::Read(vex::VexFile* file)
{
    if (file == nullptr)
        return false;
    InitMetadataSupport();
    const int errorBefore = file->GetError();
    try {
        // The image takes over the I/O object; destroying the image destroys
        // it, which puts the file back where it was.
        Exiv2::BasicIo::AutoPtr io(new VexFileIo(file));
        if (!IsReadableStillImageType(Exiv2::ImageFactory::getType(*io)))
            return false;
        io->seek(0, Exiv2::BasicIo::beg);
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
        if (image.get() == nullptr)
            return false;
        image->readMetadata();
        // The file was cut short while the library read it through a map:
        // what it lost read as zeros, so the values are not the file's.
        if (file->GetError() != errorBefore)
            return false;
        exifData_ = image->exifData();
        iptcData_ = image->iptcData();
        xmpData_ = image->xmpData();
        comment_ = image->comment();
    } catch (...) {
        // Whatever the library or a damaged file throws (its own errors, but
        // also range and allocation errors), the image itself stays readable:
        // keep what was taken over before the failure.
    }
    return HasExif() || HasIptc();
}

namespace {

// Reads and writes of the rewrite go in blocks of this size, so that its
// progress can be told as it goes.
constexpr size_t kRewriteBlock = size_t(4) << 20;

// The whole file, read with the system's calls so that a failure has a reason.
std::vector<Exiv2::byte> ReadWholeFile(const std::string& path, RewriteProgress& progress)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw MetadataFileError(errno, "cannot open " + path);
    std::vector<Exiv2::byte> bytes;
    struct stat status {};
    int error = 0;
    if (::fstat(fd, &status) != 0) {
        error = errno;
    } else {
        bytes.resize(static_cast<size_t>(status.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const size_t block = std::min(kRewriteBlock, bytes.size() - done);
            const ssize_t n = ::read(fd, bytes.data() + done, block);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error = n < 0 ? errno : EIO;  // the file shrank under us
                break;
            }
            done += static_cast<size_t>(n);
            progress.Tell(RewriteProgress::kRead, done, bytes.size());
        }
    }
    ::close(fd);
    if (error != 0)
        throw MetadataFileError(error, "cannot read " + path);
    return bytes;
}

// The file in memory, telling how far the library has read it: its rewrite
// reads the original from the start to the end once, copying it behind the
// new metadata.
class CountedMemIo : public Exiv2::MemIo {
public:
    CountedMemIo(const Exiv2::byte* data, long size, RewriteProgress& progress)
        : Exiv2::MemIo(data, size), progress_(progress)
    {}
    using Exiv2::MemIo::read;
    long read(Exiv2::byte* buf, long rcount) override
    {
        const long n = Exiv2::MemIo::read(buf, rcount);
        progress_.Tell(RewriteProgress::kCopy, uint64_t(std::max(tell(), 0L)), uint64_t(size()));
        return n;
    }

private:
    RewriteProgress& progress_;
};

}  // namespace

void dmExiv::Write(const std::string& utf8Path)
{
    InitMetadataSupport();

    // The library rewrites the whole file in memory: a failure of the
    // metadata there leaves the file as it was. The result then goes to a
    // temporary file beside it through writes whose every result is checked,
    // is synced, and replaces the file only when all of it is stored, so that
    // a full disk can never leave a cut image under the file's name.
    RewriteProgress progress(writeProgress_);
    std::vector<Exiv2::byte> original = ReadWholeFile(utf8Path, progress);
    Exiv2::BasicIo::AutoPtr io(
        new CountedMemIo(original.data(), static_cast<long>(original.size()), progress));
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
    if (image.get() == nullptr)
        throw Exiv2::Error(Exiv2::kerFileContainsUnknownImageType, utf8Path);
    image->readMetadata();
    image->setExifData(exifData_);
    image->setIptcData(iptcData_);
    image->setXmpData(xmpData_);
    image->setComment(comment_);
    image->writeMetadata();

    Exiv2::BasicIo& result = image->io();
    const long size = result.size();
    const Exiv2::byte* data = size > 0 ? result.mmap() : nullptr;
    if (size <= 0 || data == nullptr)
        throw Exiv2::Error(Exiv2::kerFailedToReadImageData);

    SiblingTempFile temp(utf8Path);
    bool written = temp.IsValid();
    for (size_t done = 0, total = static_cast<size_t>(size); written && done < total;) {
        const size_t block = std::min(kRewriteBlock, total - done);
        written = temp.Write(data + done, block);
        done += block;
        progress.Tell(RewriteProgress::kWrite, done, total);
    }
    if (!written || !temp.Commit())
        throw MetadataFileError(temp.Error(), "cannot store the rewritten " + utf8Path);
    progress.Tell(RewriteProgress::kStore, 1, 1);
}

namespace {

template <typename T> void SetExifIfPresent(Exiv2::ExifData& exif, const char* key, const T& value)
{
    auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found != exif.end())
        *found = value;
}

// XMP stores every value as text; a binary Exif value placed in an XMP datum
// could not be serialised again, so the same value goes in as its text form.
void SetXmpIfPresent(Exiv2::XmpData& xmp, const char* key, const std::string& text)
{
    auto found = xmp.findKey(Exiv2::XmpKey(key));
    if (found != xmp.end())
        found->setValue(text);
}

}  // namespace

namespace {

// Tags of the first directory that describe how the source file stored its
// pixels. Metadata read from a TIFF carries them; in a result they would
// claim the old size, sample layout and compression, and every writer sets
// its own, so they never travel.
constexpr const char* kSourceLayoutTags[] = {
    "Exif.Image.ImageWidth",
    "Exif.Image.ImageLength",
    "Exif.Image.BitsPerSample",
    "Exif.Image.Compression",
    "Exif.Image.PhotometricInterpretation",
    "Exif.Image.FillOrder",
    "Exif.Image.StripOffsets",
    "Exif.Image.SamplesPerPixel",
    "Exif.Image.RowsPerStrip",
    "Exif.Image.StripByteCounts",
    "Exif.Image.PlanarConfiguration",
    "Exif.Image.Predictor",
    "Exif.Image.TileWidth",
    "Exif.Image.TileLength",
    "Exif.Image.TileOffsets",
    "Exif.Image.TileByteCounts",
    "Exif.Image.ExtraSamples",
    "Exif.Image.SampleFormat",
};

void EraseSourceLayoutTags(Exiv2::ExifData& exif)
{
    for (const char* key : kSourceLayoutTags) {
        auto found = exif.findKey(Exiv2::ExifKey(key));
        while (found != exif.end()) {
            exif.erase(found);
            found = exif.findKey(Exiv2::ExifKey(key));
        }
    }
}

}  // namespace

void dmExiv::UpdateForImage(const BasicImageInfo& info)
{
    EraseSourceLayoutTags(exifData_);

    const Exiv2::URational xValue(ResolutionNumerator(info.GetXResolution()), 10000);
    const Exiv2::URational yValue(ResolutionNumerator(info.GetYResolution()), 10000);
    // SHORT, the type the Exif standard gives the unit and its readers expect.
    // The TIFF writer copies it like any IFD0 tag of its standard type: it
    // says inches, as the resolution that TIFF writer stores.
    const uint16_t unitValue = 2;  // inches
    const int32_t widthValue = info.GetWidth();
    const int32_t heightValue = info.GetHeight();

    exifData_["Exif.Image.XResolution"] = xValue;
    exifData_["Exif.Image.YResolution"] = yValue;
    exifData_["Exif.Image.ResolutionUnit"] = unitValue;

    SetExifIfPresent(exifData_, "Exif.Photo.PixelXDimension", widthValue);
    SetExifIfPresent(exifData_, "Exif.Photo.PixelYDimension", heightValue);

    SetXmpIfPresent(xmpData_, "Xmp.tiff.XResolution", Exiv2::toString(xValue));
    SetXmpIfPresent(xmpData_, "Xmp.tiff.YResolution", Exiv2::toString(yValue));
    SetXmpIfPresent(xmpData_, "Xmp.tiff.ResolutionUnit", Exiv2::toString(unitValue));
    SetXmpIfPresent(xmpData_, "Xmp.exif.PixelXDimension", Exiv2::toString(widthValue));
    SetXmpIfPresent(xmpData_, "Xmp.exif.PixelYDimension", Exiv2::toString(heightValue));
}
