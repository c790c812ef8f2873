#pragma once
// The codecs the application reads and writes, registered in the order that
// decides both the file-dialog filters and which codec probes a file first:
// TIFF, PNG, JPEG, BMP, TGA, GIF and last the internal in-memory codec.
// Start-up calls this once; DeleteAllCodecs() (codecregistry.h) undoes it.
void RegisterStandardCodecs();
