/*
 * Finds, creates and empties the folder where downloads are kept while they run. A folder the
 * program creates gets a mark file. Clearing removes ".mtd" files that are not in keep and
 * descends only into marked subfolders. It removes a folder only when that folder is marked and
 * otherwise empty, so a folder the user chose keeps everything else.
 */
#include "pipeline/temp_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "config/key_access.h"
#include "util/files.h"
#include "util/paths.h"

namespace tunevale {

namespace {

constexpr char kOwnFolderMark[] = ".tunevale-temporary-folder";
constexpr std::string_view kTempFileExt = ".mtd";

bool HasOwnMark(const std::string& folder) {
  struct stat info {};
  return ::lstat((folder + kOwnFolderMark).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

}  // namespace

std::string GetTempDir(const TSettings& settings) {
  const std::string fallback = settings.SettingsDir().empty()
                                   ? std::string()
                                   : IncludeTrailingSlash(settings.SettingsDir()) + "Downloading/";
  const std::string folder = Read(settings, key::TemporaryDir, fallback);
  // A relative or empty setting gives no folder, which ClearTempDir then leaves alone.
  return folder.starts_with('/') ? IncludeTrailingSlash(folder) : std::string();
}

bool CreateTempDir(const std::string& folder) {
  struct stat info {};
  // An existing path is used as it is and gets no mark, so a folder the user chose is never
  // removed.
  if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  return ForceDirectories(folder) &&
         WriteFileAtomically(IncludeTrailingSlash(folder) + kOwnFolderMark, "").ok;
}

void delDir(const std::string& folder, const std::set<std::string>& keep) {
  if (folder.empty()) return;
  const std::string dir = IncludeTrailingSlash(folder);
  for (const std::string& name : Entries(dir)) {
    // keep must hold paths spelled exactly as this folder, with its trailing slash, followed by
    // the name.
    const std::string path = dir + name;
    struct stat info {};
    // lstat means a symbolic link to a folder is never entered.
    if (::lstat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode) && HasOwnMark(path + "/")) {
      delDir(path, keep);
    } else if (S_ISREG(info.st_mode) && name.ends_with(kTempFileExt) && !keep.count(path)) {
      ::unlink(path.c_str());
    }
  }
  if (HasOwnMark(dir) && Entries(dir).size() == 1) {
    ::unlink((dir + kOwnFolderMark).c_str());
    ::rmdir(dir.c_str());
  }
}

void ClearTempDir(const TSettings& settings, const std::set<std::string>& keep) {
  delDir(GetTempDir(settings), keep);
}

}  // namespace tunevale
