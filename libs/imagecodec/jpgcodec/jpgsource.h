#pragma once
// Feeds libjpeg from a VexFile.
//
// A file that ends early is completed with an end-of-image marker, so that
// the library stops cleanly; the decoder then refuses the image when picture
// data was missing.
#include <array>
#include <cstdio>

#include <jpeglib.h>

namespace vex {
class VexFile;
}

struct JpgSourceManager {
    jpeg_source_mgr pub;  // must stay the first member: libjpeg only sees this part
    vex::VexFile* file = nullptr;
    bool endReached = false;  // the data ran out before the image's end marker
    std::array<JOCTET, 2048> buffer;
};

// Points the decompressor at `source`, which reads `file` from its current
// position. Both must outlive the decompressor's use of them.
void InstallJpgSource(j_decompress_ptr cinfo, JpgSourceManager& source, vex::VexFile* file);
