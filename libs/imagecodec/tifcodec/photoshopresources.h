#pragma once
// Photoshop image resources (the block TIFF keeps in tag 34377).
//
// The block is a sequence of resources: "8BIM", a 16-bit id, a Pascal name
// padded to an even length, a 32-bit size and the data padded to an even
// length, all big-endian.
#include <cstdint>
#include <vector>

// Resource 0x03ED holds the print resolution. Its published layout stores
// both resolutions as 16.16 fixed-point pixels per inch, whatever its unit
// fields say (they only choose how the resolution is displayed), so both
// are set to the given dots per inch x 65536, clamped to the signed 16.16
// range. The walk stops at the first resource that does not fit in the block
// or lacks the signature; a resolution resource too small to hold both
// values is left alone.
void UpdateResolutionResource(std::vector<uint8_t>& block, double xDpi, double yDpi);
