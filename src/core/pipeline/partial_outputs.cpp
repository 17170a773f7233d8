/*
 * Scans the save path's folder for partial files left behind for that save path and unlinks them.
 * Names are matched exactly rather than by a loose pattern, so the folder's other files are
 * untouched.
 */
#include "pipeline/partial_outputs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "util/paths.h"

namespace tunevale {

namespace {

constexpr size_t kSuffixLength = 6;

bool IsPartialName(std::string_view entry, std::string_view name) {
  // For "song.mp3", only "song.mp3." followed by exactly six letters or digits matches, such as
  // "song.mp3.a1B2c3".
  if (entry.size() != name.size() + 1 + kSuffixLength || !entry.starts_with(name) ||
      entry[name.size()] != '.') {
    return false;
  }
  const std::string_view suffix = entry.substr(name.size() + 1);
  return std::all_of(suffix.begin(), suffix.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

void RemovePartialOutputs(const std::string& savePath) {
  const std::string folder = ExtractFilePath(savePath);
  const std::string name = ExtractFileName(savePath);
  if (folder.empty() || name.empty()) return;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsPartialName(entry->d_name, name)) continue;
    const std::string path = folder + entry->d_name;
    struct stat info {};
    // lstat judges a symbolic link as itself, so a link is never followed to remove its target.
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
  }
  ::closedir(dir);
}

}  // namespace tunevale
