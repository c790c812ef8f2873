/*
 * Formats libtiff's printf-style messages into a fixed stack buffer and passes the text to the
 * report sink as a warning or an error. The module argument is ignored.
 */
#include "imagecodec/tiffreporthandlers.h"

#include <cstdio>
#include <cstring>

#include "imagecodec/reportsink.h"

void FormatLibraryMessage(char (&buffer)[512], const char* format, va_list arguments)
{
    buffer[0] = '\0';
    if (format == nullptr)
        return;
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    // A message that begins with ": " loses those two bytes. The copy includes the terminator, and
    // memmove is needed because source and destination overlap.
    if (buffer[0] == ':' && buffer[1] == ' ')
        std::memmove(buffer, buffer + 2, std::strlen(buffer + 2) + 1);
}

void TiffWarningHandler(const char* /*module*/, const char* format, va_list arguments)
{
    char message[512];
    FormatLibraryMessage(message, format, arguments);
    ReportWarning(message);
}

void TiffErrorHandler(const char* /*module*/, const char* format, va_list arguments)
{
    char message[512];
    FormatLibraryMessage(message, format, arguments);
    ReportError(message);
}
