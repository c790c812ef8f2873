#pragma once
// libtiff over a codec's own file: the client procedures, the per-handle
// message handlers and the open call.
#include <cstdint>
#include <memory>

#include <tiffio.h>

class FormatBase;

// What libtiff's client procedures and handlers work on. It must outlive the
// TIFF handle opened over it.
struct TiffClient {
    FormatBase* owner = nullptr;  // the decoder or encoder, whose file is used
    bool writing = false;
    // Set once an encoder has failed: nothing more reaches the file, and
    // libtiff's complaints about that are not reported.
    bool blocked = false;
    // Errors libtiff reported since the counter was last cleared.
    int errorCount = 0;
    // libtiff refused to pass the 4 GiB limit of a classic TIFF.
    bool fileSizeLimitHit = false;
};

struct TiffCloser {
    void operator()(TIFF* tif) const;
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Opens a handle over the owner's file ("r" to read, "w", "wb" or "wl" to
// write). Single allocations inside libtiff are limited to the decoder memory
// budget, and libtiff's messages reach the owner's report. Null on failure.
TIFF* OpenTiffClient(TiffClient& client, const char* mode);
