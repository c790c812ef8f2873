#include "imagecodec/tifcodec/tiffclient.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "imagecodec/formatbase.h"
#include "imagecodec/memorybudget.h"
#include "imagecodec/reportsink.h"
#include "imagecodec/tiffreporthandlers.h"
#include "vex/vexfile.h"

namespace {

TiffClient& ClientOf(thandle_t handle)
{
    return *static_cast<TiffClient*>(handle);
}

vex::VexFile* FileOf(thandle_t handle)
{
    const TiffClient& client = ClientOf(handle);
    return client.owner != nullptr ? client.owner->GetFile() : nullptr;
}

tmsize_t TiffReadProc(thandle_t handle, void* buffer, tmsize_t size)
{
    vex::VexFile* file = FileOf(handle);
    if (file == nullptr || size < 0)
        return -1;
    return static_cast<tmsize_t>(file->Read(buffer, static_cast<int64_t>(size)));
}

tmsize_t TiffRefuseProc(thandle_t, void*, tmsize_t)
{
    return -1;
}

tmsize_t TiffWriteProc(thandle_t handle, void* buffer, tmsize_t size)
{
    TiffClient& client = ClientOf(handle);
    if (client.blocked || client.owner == nullptr || size < 0)
        return 0;
    return client.owner->WriteAll(buffer, static_cast<size_t>(size)) ? size : 0;
}

// A writer may be asked to place data beyond the current end (libtiff aligns
// directories to even offsets). Not every file can seek there, so the gap is
// written out as zeros instead.
bool ExtendWithZeros(TiffClient& client, vex::VexFile* file, int64_t target)
{
    const int64_t end = file->Seek(0, vex::VexFile::kFromEnd);
    if (end < 0 || target <= end)
        return end >= 0;
    if (client.blocked)
        return false;
    std::vector<uint8_t> zeros(static_cast<size_t>(std::min<int64_t>(target - end, 1 << 16)));
    for (int64_t missing = target - end; missing > 0;) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(missing, static_cast<int64_t>(zeros.size())));
        if (!client.owner->WriteAll(zeros.data(), n))
            return false;
        missing -= static_cast<int64_t>(n);
    }
    return true;
}

toff_t TiffSeekProc(thandle_t handle, toff_t offset, int whence)
{
    const toff_t failed = static_cast<toff_t>(-1);
    TiffClient& client = ClientOf(handle);
    vex::VexFile* file = FileOf(handle);
    if (file == nullptr || offset == failed)
        return failed;
    if (offset > static_cast<toff_t>(std::numeric_limits<int64_t>::max()))
        return failed;
    const auto signedOffset = static_cast<int64_t>(offset);
    int64_t result;
    if (whence == SEEK_SET) {
        if (client.writing && !ExtendWithZeros(client, file, signedOffset))
            return failed;
        result = file->Seek(signedOffset, vex::VexFile::kFromStart);
    } else if (whence == SEEK_END) {
        result = file->Seek(signedOffset, vex::VexFile::kFromEnd);
    } else {
        result = file->Seek(signedOffset, vex::VexFile::kFromPosition);
    }
    return result < 0 ? failed : static_cast<toff_t>(result);
}

int TiffCloseProc(thandle_t)
{
    // The codec frame releases the file.
    return 1;
}

toff_t TiffSizeProc(thandle_t handle)
{
    vex::VexFile* file = FileOf(handle);
    const int64_t size = file != nullptr ? file->GetSize() : -1;
    return size < 0 ? 0 : static_cast<toff_t>(size);
}

// The file is never mapped (see OpenTiffClient); should libtiff ask all the
// same, declining keeps it reading.
int TiffNoMapProc(thandle_t, void**, toff_t*)
{
    return 0;
}

void TiffNoUnmapProc(thandle_t, void*, toff_t) {}

// Per-handle handlers answer non-zero, so libtiff does not also call the
// process-wide ones and every message is reported once, through the owner
// (whose reports are muted while a file is only being probed).
int HandleTiffError(TIFF*, void* user, const char*, const char* format, va_list arguments)
{
    TiffClient& client = *static_cast<TiffClient*>(user);
    ++client.errorCount;
    if (format != nullptr && std::strstr(format, "Maximum TIFF file size exceeded") != nullptr)
        client.fileSizeLimitHit = true;
    char message[512];
    FormatLibraryMessage(message, format, arguments);
    if (!client.blocked && client.owner != nullptr)
        client.owner->Report(ReportLevelError, message);
    return 1;
}

int HandleTiffWarning(TIFF*, void* user, const char*, const char* format, va_list arguments)
{
    TiffClient& client = *static_cast<TiffClient*>(user);
    char message[512];
    FormatLibraryMessage(message, format, arguments);
    if (!client.blocked && client.owner != nullptr)
        client.owner->Report(ReportLevelWarning, message);
    return 1;
}

struct OptionsDeleter {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

}  // namespace

void TiffCloser::operator()(TIFF* tif) const
{
    if (tif != nullptr)
        TIFFClose(tif);
}

TIFF* OpenTiffClient(TiffClient& client, const char* mode)
{
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options)
        return nullptr;
    // Generous on purpose: one large compressed strip is a legitimate
    // allocation; a size field from a crafted file beyond any real image is not.
    const uint64_t budget = GetDecoderMemoryBudget();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(std::min<uint64_t>(
                                                           budget, std::numeric_limits<tmsize_t>::max())));
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), &HandleTiffError, &client);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), &HandleTiffWarning, &client);

    vex::VexFile* file = client.owner != nullptr ? client.owner->GetFile() : nullptr;
    if (file == nullptr)
        return nullptr;
    const vex::string name = file->Name();
    const bool reading = mode[0] == 'r';
    // libtiff reads the header from wherever the file stands.
    if (reading && !file->SeekExact(0, vex::VexFile::kFromStart))
        return nullptr;
    // By default libtiff reads a file through a memory map of it, and a page
    // of that map that another program cuts off the file's end raises SIGBUS
    // when touched, ending the whole program. "m" makes it read the file:
    // a file cut short then fails a row like any other short read.
    const std::string openMode = reading ? std::string(mode) + "m" : std::string(mode);
    return TIFFClientOpenExt(name.c_str(), openMode.c_str(), &client,
                             reading ? &TiffReadProc : &TiffRefuseProc,
                             reading ? &TiffRefuseProc : &TiffWriteProc, &TiffSeekProc, &TiffCloseProc,
                             &TiffSizeProc, &TiffNoMapProc, &TiffNoUnmapProc, options.get());
}
