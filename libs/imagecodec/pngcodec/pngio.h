#pragma once
// The bridge between libpng and a codec: file I/O through the codec's
// attached file, and the library's errors turned into a jump back to the
// codec operation that called the library.
//
// libpng reports errors by calling our error function, which must not
// return. Ours keeps the message and jumps to the setjmp point of the current
// codec operation (png_jmpbuf). A C++ exception must not be used instead: it
// would unwind through the library's C frames.
//
// Rules for every function that calls setjmp(png_jmpbuf(...)): it has no
// local object with a destructor, and no local variable that changes after
// setjmp and is read after the jump (work on members instead). Each such
// function sets its own jump point and calls no other such function.
#include <png.h>

#include <cstddef>

class FormatBase;

struct PngIoState {
    FormatBase* codec = nullptr;
    // The library's message of the last error.
    char message[256] = {};
    // A read found the end of the file before the bytes the library wanted.
    bool readFellShort = false;

    void Reset(FormatBase* owner)
    {
        codec = owner;
        message[0] = '\0';
        readFellShort = false;
    }
};

enum class PngDirection { Read, Write };

// Creates the library's main and info structures with our handlers; `state`
// is both the error and the I/O pointer. False, with both left null, when the
// library cannot allocate them.
bool CreatePngStructures(PngDirection direction, PngIoState& state, png_structp& png, png_infop& info);
// Frees what CreatePngStructures made (either may be null) and clears both.
void DestroyPngStructures(PngDirection direction, png_structp& png, png_infop& info);

// Read, write and flush functions for png_set_read_fn / png_set_write_fn.
void PngReadData(png_structp png, png_bytep data, size_t length);
void PngWriteData(png_structp png, png_bytep data, size_t length);
void PngFlushData(png_structp png);
