#pragma once
// A RATIONAL value exactly as a TIFF directory stores it.
//
// libtiff turns a rational with a zero denominator into 0.0, which loses the
// numerator some writers leave there on purpose (300/0 meaning 300 dpi); the
// resolution step of the decoder reads the two numbers itself.
#include <cstdint>

namespace vex {
class VexFile;
}

struct TiffRational {
    uint32_t numerator = 0;
    uint32_t denominator = 0;
};

// Finds `tag` in the classic TIFF directory at `directoryOffset` and reads the
// first rational of its value. False when the directory cannot be read or the
// tag is missing or not of type RATIONAL. The file's position is kept.
bool ReadRawRational(vex::VexFile* file, bool bigEndian, uint64_t directoryOffset, uint16_t tag,
                     TiffRational& value);
