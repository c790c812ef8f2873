// Gives a JPEG file Exif, IPTC and XMP data in place, so that resize_file can
// be measured with metadata travelling along:
//
//   tag_photo FILE.jpg
#include <cstdio>
#include <exception>
#include <memory>

#include <exiv2/exiv2.hpp>
#include <wx/init.h>

#include "imagecodec/codecregistry.h"
#include "imagecodec/exivmetadata.h"
#include "imagecodec/jpgcodec/jpgcodec.h"
#include "vex/filesys.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.jpg\n", argv[0]);
        return 64;
    }
    wxInitializer wx;
    InitMetadataSupport();
    RegisterCodec(&CreateJpgCodec);
    ImageInfo info;
    {
        // Scoped so the file system and the read handle are gone before Write rewrites the same
        // file in place.
        std::unique_ptr<vex::FileSys> fileSys = vex::NewFileSys();
        vex::VexFilePtr file = fileSys->OpenRead(vex::string(argv[1]));
        // A missing file, or one the JPEG codec cannot read, ends the run here before any metadata
        // is made.
        if (!file || !ReadImageInfo(file.get(), info, 1, "jpg")) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 1;
        }
    }
    dmExiv metadata;
    metadata.Exif()["Exif.Image.Make"] = "Grandix measurement";
    // The pixel dimensions come from the image info just read, so the Exif matches the picture it
    // sits in.
    metadata.Exif()["Exif.Photo.PixelXDimension"] = uint32_t(info.GetWidth());
    metadata.Exif()["Exif.Photo.PixelYDimension"] = uint32_t(info.GetHeight());
    metadata.Iptc()["Iptc.Application2.Caption"] = "Measurement photo";
    metadata.Xmp()["Xmp.dc.creator"] = "Grandix";
    int status = 0;
    // Caught so that a failed write still reaches the shutdown calls below and the run exits with
    // 1.
    try {
        metadata.Write(argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot write metadata: %s\n", error.what());
        status = 1;
    }
    DeleteAllCodecs();
    ShutdownMetadataSupport();
    return status;
}
