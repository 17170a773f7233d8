/*
 * Finds the running program through /proc/self/exe and derives two folders from it. The data
 * folder is the program's own folder if const.dat lies there, else ../share/tunevale beside it if
 * const.dat lies there, else the program's folder again.
 */
#include "platform/program_files.h"

#include <unistd.h>

#include <climits>
#include <filesystem>

#include "util/files.h"
#include "util/paths.h"

namespace tunevale {

std::string GetExeFileName() {
  char buffer[PATH_MAX];
  // readlink adds no terminating null, so the returned length bounds the string; a failure returns
  // -1 and gives an empty name.
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

std::string GetAppFolder() {
  return IncludeTrailingSlash(GetLongPath(ExtractFilePath(GetExeFileName())));
}

std::string GetProgramDataFolder() {
  const std::string appFolder = GetAppFolder();
  if (FileExists(appFolder + "const.dat")) return appFolder;
  const std::string installed = GetLongPath(appFolder + "../share/tunevale/");
  return FileExists(installed + "const.dat") ? installed : appFolder;
}

}  // namespace tunevale
