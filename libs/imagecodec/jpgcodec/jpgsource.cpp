#include "imagecodec/jpgcodec/jpgsource.h"

#include <cstring>

#include "vex/vexfile.h"

namespace {

JpgSourceManager& SourceOf(j_decompress_ptr cinfo)
{
    return *reinterpret_cast<JpgSourceManager*>(cinfo->src);
}

void InitSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    JpgSourceManager& source = SourceOf(cinfo);
    int64_t count = 0;
    try {
        count = source.file->Read(source.buffer.data(), static_cast<int64_t>(source.buffer.size()));
    } catch (...) {
        // Nothing may unwind through the library: a failing file ends here.
        count = 0;
    }
    if (count <= 0) {
        // End of the data: offer an end-of-image marker so that the library
        // finishes with what it has.
        source.endReached = true;
        source.buffer[0] = 0xFF;
        source.buffer[1] = JPEG_EOI;
        count = 2;
    }
    source.pub.next_input_byte = source.buffer.data();
    source.pub.bytes_in_buffer = static_cast<size_t>(count);
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    JpgSourceManager& source = SourceOf(cinfo);
    while (count > static_cast<long>(source.pub.bytes_in_buffer)) {
        count -= static_cast<long>(source.pub.bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
    source.pub.next_input_byte += count;
    source.pub.bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr cinfo)
{
    // Give back what was read ahead, so the file stands right after the image.
    JpgSourceManager& source = SourceOf(cinfo);
    if (source.pub.bytes_in_buffer > 0) {
        try {
            source.file->Seek(-static_cast<int64_t>(source.pub.bytes_in_buffer), vex::VexFile::kFromPosition);
        } catch (...) {
        }
        source.pub.bytes_in_buffer = 0;
    }
}

}  // namespace

void InstallJpgSource(j_decompress_ptr cinfo, JpgSourceManager& source, vex::VexFile* file)
{
    std::memset(&source.pub, 0, sizeof source.pub);
    source.file = file;
    source.endReached = false;
    source.pub.init_source = InitSource;
    source.pub.fill_input_buffer = FillInputBuffer;
    source.pub.skip_input_data = SkipInputData;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = TermSource;
    source.pub.next_input_byte = nullptr;
    source.pub.bytes_in_buffer = 0;
    cinfo->src = &source.pub;
}
