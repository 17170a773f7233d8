/*
 * Checks that a task's download path and song path have the shape the program itself gives them,
 * and prepares the song's folder. Each small helper tests one property (absolute plain parts, a
 * song extension, a symbolic link), and CheckTaskPaths combines them.
 */
#include "pipeline/task_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <string_view>

#include "pipeline/convert_types.h"
#include "util/files.h"
#include "util/paths.h"
#include "util/text.h"

namespace tunevale {

namespace {

bool IsSymbolicLink(const std::string& path) {
  struct stat info {};
  // lstat tests only the last part of the path; links among its folders are not looked at.
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool HasPlainParts(std::string_view path) {
  if (!path.starts_with('/')) return false;
  path.remove_prefix(1);
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    // An empty part rejects doubled slashes, as in "/a//b".
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return true;
}

bool EndsWithText(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && SameText(text.substr(text.size() - ending.size()), ending);
}

bool IsSongFileName(std::string_view name) {
  return std::any_of(kConvertTypes.begin(), kConvertTypes.end(), [name](std::string_view type) {
    // The types are kept without their dot, so the character just before them must be '.':
    // "song.mp3" matches "mp3", while a bare "mp3" fails the length test.
    return name.size() > type.size() && name[name.size() - type.size() - 1] == '.' &&
           EndsWithText(name, type);
  });
}

}  // namespace

Status CheckTaskPaths(const std::string& fileName, const std::string& savePath,
                      const std::string& tempDir) {
  const std::string downloadName = ExtractFileName(fileName);
  // The folder must equal tempDir as a string, so a file in a subfolder fails; with no tempDir,
  // any folder passes.
  const bool inTempDir = tempDir.empty() || ExtractFilePath(fileName) == tempDir;
  if (!HasPlainParts(fileName) || !inTempDir || downloadName.starts_with('.') ||
      !downloadName.ends_with(".mtd") || IsSymbolicLink(fileName)) {
    return Status::Error("the download " + fileName + " is not a file of the temporary folder " +
                         tempDir);
  }
  const std::string songName = ExtractFileName(savePath);
  if (!HasPlainParts(savePath) || songName.starts_with('.') || !IsSongFileName(songName) ||
      IsSymbolicLink(savePath)) {
    return Status::Error("the song's file " + savePath +
                         " is not a place where Tunevale saves songs");
  }
  return Status::Ok();
}

Status MakeSaveFolder(const std::string& savePath) {
  const std::string folder = ExtractFilePath(savePath);
  if (!ForceDirectories(folder)) {
    return Status::Error("cannot create the folder " + folder + ": " + std::strerror(errno));
  }
  // Creating files needs W_OK and reaching them needs X_OK; the folder may exist and still refuse
  // either.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    return Status::Error("cannot write into the folder " + folder + ": " + std::strerror(errno));
  }
  return Status::Ok();
}

}  // namespace tunevale
