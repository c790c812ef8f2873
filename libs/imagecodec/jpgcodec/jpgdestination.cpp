/*
 * Connects libjpeg's compressor output to an encoder's file. InstallJpgDestination sets the three
 * callbacks, and the library calls InitDestination at the start, EmptyOutputBuffer whenever the
 * buffer is full, and TermDestination at the end to flush the rest. Every write goes through the
 * owner's WriteAll. A failure or exception becomes the library's file-write error, which leaves
 * the library call by the error jump.
 */
#include "imagecodec/jpgcodec/jpgdestination.h"

#include <cstring>

#include <jerror.h>

#include "imagecodec/formatbase.h"
#include "imagecodec/jpgcodec/jpgerrors.h"

namespace {

JpgDestinationManager& DestinationOf(j_compress_ptr cinfo)
{
    // Valid only because pub is the first member, so the library's pointer is also the manager's
    // address.
    return *reinterpret_cast<JpgDestinationManager*>(cinfo->dest);
}

bool WriteOut(JpgDestinationManager& destination, size_t count)
{
    try {
        return destination.owner->WriteAll(destination.buffer.data(), count);
    } catch (...) {
        // Nothing may unwind through the library.
        return false;
    }
}

void InitDestination(j_compress_ptr cinfo)
{
    JpgDestinationManager& destination = DestinationOf(cinfo);
    destination.pub.next_output_byte = destination.buffer.data();
    destination.pub.free_in_buffer = destination.buffer.size();
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    JpgDestinationManager& destination = DestinationOf(cinfo);
    // The library calls this only with the buffer full, so the whole buffer is written whatever
    // free_in_buffer says.
    if (!WriteOut(destination, destination.buffer.size()))
        RaiseJpgError(reinterpret_cast<j_common_ptr>(cinfo), JERR_FILE_WRITE);
    destination.pub.next_output_byte = destination.buffer.data();
    destination.pub.free_in_buffer = destination.buffer.size();
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    JpgDestinationManager& destination = DestinationOf(cinfo);
    // With a 262144-byte buffer and 1000 bytes still free, 261143 bytes go out. An empty tail
    // writes nothing.
    const size_t filled = destination.buffer.size() - destination.pub.free_in_buffer;
    if (filled > 0 && !WriteOut(destination, filled))
        RaiseJpgError(reinterpret_cast<j_common_ptr>(cinfo), JERR_FILE_WRITE);
}

}  // namespace

void InstallJpgDestination(j_compress_ptr cinfo, JpgDestinationManager& destination, FormatBase* owner)
{
    std::memset(&destination.pub, 0, sizeof destination.pub);
    destination.owner = owner;
    destination.pub.init_destination = InitDestination;
    destination.pub.empty_output_buffer = EmptyOutputBuffer;
    destination.pub.term_destination = TermDestination;
    cinfo->dest = &destination.pub;
}
