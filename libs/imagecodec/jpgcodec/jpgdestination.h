#pragma once
// Lets libjpeg write through an encoder's file.
#include <array>
#include <cstdio>

#include <jpeglib.h>

class FormatBase;

struct JpgDestinationManager {
    jpeg_destination_mgr pub;  // must stay the first member: libjpeg only sees this part
    FormatBase* owner = nullptr;
    // Every full buffer is one write to the file: a 6000 x 4000 picture at
    // the highest quality is some 20 MB, which 4 KB buffers turned into
    // thousands of system calls on the encoding thread.
    std::array<JOCTET, 256 * 1024> buffer;
};

// Points the compressor at `destination`, which writes with the owner's
// WriteAll. A write that fails raises the library's file-write error.
void InstallJpgDestination(j_compress_ptr cinfo, JpgDestinationManager& destination, FormatBase* owner);
