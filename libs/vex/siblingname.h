#pragma once
// Names for temporary files beside another file.
#include <string>

namespace vex {

// `path` followed by `suffix` ("photo.jpg" and ".part" make "photo.jpg.part"),
// in the same folder, so that renaming it to `path` replaces that file in one
// step. When the name would be longer than the folder's file system allows,
// the file name is cut short (at the start of a character, in UTF-8) to make
// room for the suffix. Used as it comes when the suffix alone is too long.
std::string SiblingName(const std::string& path, const std::string& suffix);

}  // namespace vex
