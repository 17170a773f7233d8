#pragma once

#include <string>

#include "util/status.h"

namespace tunevale {

// Whether a task's files lie where the program itself puts them, so that a saved list written
// by someone else cannot make a task write over any file of the user's:
// - the download (fileName) is a ".mtd" file directly in the temporary folder (when tempDir is
//   not empty), its name not hidden, and not a symbolic link;
// - the song (savePath) is an absolute path without "." or ".." parts whose name is not hidden
//   and ends in one of the formats' extensions (".mp3", ".aac", ".m4a"), and not a symbolic link.
// An error tells what is wrong.
Status CheckTaskPaths(const std::string& fileName, const std::string& savePath,
                      const std::string& tempDir);

// The folder of the save path exists (made with its parents when missing) and can be written:
// before a task's first step, and again before its conversion, since it may have gone since.
Status MakeSaveFolder(const std::string& savePath);

}  // namespace tunevale
