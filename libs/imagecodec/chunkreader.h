#pragma once
// Sequential byte reading in chunks, for decoders that parse a stream a byte
// or two at a time (run-length data). One virtual file call per chunk
// instead of one per byte.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vex {
class VexFile;
}

class ChunkReader {
public:
    // Reads from the file's current position on.
    explicit ChunkReader(vex::VexFile* file, size_t chunkSize = 65536);

    // False at the end of the file.
    bool Next(uint8_t& byte)
    {
        if (pos_ == end_ && !Refill())
            return false;
        byte = buffer_[pos_++];
        return true;
    }
    // Exactly count bytes, else false.
    bool Read(uint8_t* destination, size_t count);
    bool Skip(size_t count);

private:
    bool Refill();

    vex::VexFile* file_;
    std::vector<uint8_t> buffer_;
    size_t pos_ = 0;
    size_t end_ = 0;
};
