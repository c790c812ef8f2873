#pragma once
// Feeds libjpeg from a VexFile.
//
// A file that ends early is completed with an end-of-image marker, so that
// the library stops cleanly; the decoder then refuses the image when picture
// data was missing.
#include <cstddef>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

namespace vex {
class VexFile;
}

struct JpgSourceManager {
    jpeg_source_mgr pub;  // must stay the first member: libjpeg only sees this part
    vex::VexFile* file = nullptr;
    bool endReached = false;  // the data ran out before the image's end marker
    // Large enough that a photograph takes a few dozen reads, not a read
    // call per kilobyte; allocated when the source is installed.
    static constexpr std::size_t kBufferBytes = std::size_t{64} << 10;
    std::unique_ptr<JOCTET[]> buffer;
};

// Points the decompressor at `source`, which reads `file` from its current
// position. Both must outlive the decompressor's use of them.
void InstallJpgSource(j_decompress_ptr cinfo, JpgSourceManager& source, vex::VexFile* file);
