/*
 * The base class defaults report no IPTC or XMP, hand out no containers and write nothing. The
 * factories make every new or cloned holder a dmExiv. Cloning another kind of holder copies
 * whichever of its three containers it exposes.
 */
#include "imagecodec/metadata.h"

#include <mutex>

#include <exiv2/error.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include "imagecodec/exivmetadata.h"

dmMetadata::~dmMetadata() = default;

bool dmMetadata::HasIptc() const
{
    return false;
}

bool dmMetadata::HasXmp() const
{
    return false;
}

void dmMetadata::Write(const std::string&) {}

const Exiv2::ExifData* dmMetadata::GetExifData() const
{
    return nullptr;
}

const Exiv2::IptcData* dmMetadata::GetIptcData() const
{
    return nullptr;
}

const Exiv2::XmpData* dmMetadata::GetXmpData() const
{
    return nullptr;
}

std::unique_ptr<dmMetadata> CreateMetadata()
{
    return std::make_unique<dmExiv>();
}

std::unique_ptr<dmMetadata> CloneMetadata(const dmMetadata& source)
{
    return CloneExiv(source);
}

std::unique_ptr<dmExiv> CloneExiv(const dmMetadata& source)
{
    // A dmExiv source is copied whole through its copy constructor.
    if (const auto* exiv = dynamic_cast<const dmExiv*>(&source))
        return std::make_unique<dmExiv>(*exiv);

    // Another kind of holder: copy the containers it shows.
    auto copy = std::make_unique<dmExiv>();
    if (const Exiv2::ExifData* exif = source.GetExifData())
        copy->Exif() = *exif;
    if (const Exiv2::IptcData* iptc = source.GetIptcData())
        copy->Iptc() = *iptc;
    if (const Exiv2::XmpData* xmp = source.GetXmpData())
        copy->Xmp() = *xmp;
    return copy;
}

namespace {
std::once_flag metadataSupportOnce;
}

void InitMetadataSupport()
{
    // call_once lets only one thread set up the XMP toolkit, even when several threads call at
    // once.
    std::call_once(metadataSupportOnce, [] {
        Exiv2::XmpParser::initialize();
        // Damaged metadata in a user's file is handled by the codecs; the
        // library's own warnings on stderr would only be noise.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    });
}

void ShutdownMetadataSupport()
{
    Exiv2::XmpParser::terminate();
}
