#pragma once
// How libjpeg reports errors to the JPEG codec.
//
// libjpeg ends the process on an error unless its error_exit handler leaves
// by other means. Ours formats the library's message and jumps back to the
// setjmp point that the codec operation set before calling into the library,
// which then cleans up and answers false. A C++ exception must not be used for
// this: it would have to unwind through the library's C frames.
//
// Rules for the functions that call setjmp on `jump`: no local object with a
// destructor, and no local variable that is changed after setjmp and read
// after the jump. Keep such functions small and work on members.
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

struct JpgErrorManager {
    jpeg_error_mgr pub;  // must stay the first member: libjpeg only sees this part
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // The entropy decoder ran into a marker (or the end of the data) while
    // it still needed bits: picture data is missing and was made up.
    bool dataMissing;
};

// Sets the standard tables with our handlers: errors jump to `jump` with
// their text in `message`; warnings (damaged data the library can go on
// with) are counted but not printed, and one that means missing picture data
// sets dataMissing.
jpeg_error_mgr* InitJpgErrorManager(JpgErrorManager& manager);

// Ends the current library call with an error of the given library code, as
// the library itself would (used by our source and destination managers).
[[noreturn]] void RaiseJpgError(j_common_ptr cinfo, int messageCode);
