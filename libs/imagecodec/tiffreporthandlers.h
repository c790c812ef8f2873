#pragma once
// libtiff's process-wide warning and error handlers, routed into the codec
// report sink. The TIFF codec's factory installs them (TIFFSetWarningHandler,
// TIFFSetErrorHandler) before it makes its first decoder or encoder.
#include <cstdarg>

// The message is formatted into 512 bytes (longer ones are cut), the module
// name is left out, and a leading ": " is dropped.
void TiffWarningHandler(const char* module, const char* format, va_list arguments);
void TiffErrorHandler(const char* module, const char* format, va_list arguments);

// The text the handlers pass on, for tests and for handlers of other libraries.
void FormatLibraryMessage(char (&buffer)[512], const char* format, va_list arguments);
