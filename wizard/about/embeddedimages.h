#pragma once
// Pictures compiled into the program, each a 32-bit little-endian byte count
// followed by a PNG file (LoadEmbeddedImage reads them). The PNGs and the
// script that draws them are in wizard/resources.

// The product picture at the top of the About box.
extern const unsigned char kAboutImage[];
