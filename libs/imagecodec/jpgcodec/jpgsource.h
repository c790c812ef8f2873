#pragma once
// Feeds libjpeg from a VexFile.
//
// A file that ends early is completed with an end-of-image marker, so a
// truncated JPEG decodes as far as its data goes instead of failing.
#include <array>
#include <cstdio>

#include <jpeglib.h>

namespace vex {
class VexFile;
}

struct JpgSourceManager {
    jpeg_source_mgr pub;  // must stay the first member: libjpeg only sees this part
    vex::VexFile* file = nullptr;
    std::array<JOCTET, 2048> buffer;
};

// Points the decompressor at `source`, which reads `file` from its current
// position. Both must outlive the decompressor's use of them.
void InstallJpgSource(j_decompress_ptr cinfo, JpgSourceManager& source, vex::VexFile* file);
