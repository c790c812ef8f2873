#pragma once
// Lets libjpeg write through an encoder's file.
#include <array>
#include <cstdio>

#include <jpeglib.h>

class FormatBase;

struct JpgDestinationManager {
    jpeg_destination_mgr pub;  // must stay the first member: libjpeg only sees this part
    FormatBase* owner = nullptr;
    std::array<JOCTET, 4096> buffer;
};

// Points the compressor at `destination`, which writes with the owner's
// WriteAll. A write that fails raises the library's file-write error.
void InstallJpgDestination(j_compress_ptr cinfo, JpgDestinationManager& destination, FormatBase* owner);
