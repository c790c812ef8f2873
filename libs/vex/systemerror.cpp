#include "vex/systemerror.h"

#include <cerrno>
#include <cstring>

#include "vex/translate.h"

namespace vex {

wxString DescribeSystemError(int code)
{
    switch (code) {
    case 0:
        return wxString();
    case ENOENT:
    case ENOTDIR:
        // Creating a file only meets these when a folder on its path is missing.
        return TranslateWx("The folder does not exist");
    case EACCES:
    case EPERM:
        return TranslateWx("Permission denied");
    case ENOSPC:
    case EDQUOT:
        return TranslateWx("The disk is full");
    case EROFS:
        return TranslateWx("The file system is read-only");
    case ENOMEM:
        return TranslateWx("Not enough memory");
    case EISDIR:
        // A file is to be made where a folder of that name stands.
        return TranslateWx("A folder of that name exists");
    default:
        return SystemErrorText(code);
    }
}

wxString SystemErrorText(int code)
{
    char buffer[256] = {};
    // The GNU strerror_r answers a pointer that may or may not be the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    // The C library writes it in the character type's set (UTF-8 while an
    // interface language is on, see messagelanguage.h), and reads it back
    // the same way.
    return wxString(text != nullptr ? text : "", wxConvLibc);
}

}  // namespace vex
