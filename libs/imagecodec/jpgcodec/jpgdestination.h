#pragma once
// Lets libjpeg write through an encoder's file.
#include <array>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

class FormatBase;

struct JpgDestinationManager {
    jpeg_destination_mgr pub;  // must stay the first member: libjpeg only sees this part
    FormatBase* owner = nullptr;
    // Coded bytes reach the file in pieces of this size, each one system
    // call, which on a virtual machine costs many microseconds: in pieces of
    // 4 KiB a 24-megapixel picture took over 4,000 of them.
    std::array<JOCTET, std::size_t{256} << 10> buffer;
};

// Points the compressor at `destination`, which writes with the owner's
// WriteAll. A write that fails raises the library's file-write error.
void InstallJpgDestination(j_compress_ptr cinfo, JpgDestinationManager& destination, FormatBase* owner);
