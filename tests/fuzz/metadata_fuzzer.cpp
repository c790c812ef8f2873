// Any bytes through the metadata reader (Exif, IPTC, XMP of JPEG, TIFF and PNG).
#include "fuzz/fuzz_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::FuzzMetadata(data, size);
    return 0;
}
