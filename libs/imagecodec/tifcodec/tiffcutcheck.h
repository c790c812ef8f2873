#pragma once
// Whether a TIFF file ends before the parts it points at.
//
// libtiff describes a cut file by what it could not do ("Failed to read
// directory at offset ...", "Read error at scanline ..."). The decoder asks
// these after libtiff failed, to tell a file whose end is missing from one
// that is whole but damaged.
#include <cstdint>

#include <tiffio.h>

namespace vex {
class VexFile;
}

// The 8-byte header, the first directory, or a value that directory keeps
// outside itself reaches past the end of the file. The position is kept.
bool TiffDirectoryPassesTheEnd(vex::VexFile* file);

// A strip or tile of the open directory reaches past `fileSize`: its stored
// byte count, or for uncompressed data the bytes its rows take (libtiff
// shortens the count of a single uncompressed strip to what the file has).
bool TiffStripsPassTheEnd(TIFF* tif, uint64_t fileSize);
