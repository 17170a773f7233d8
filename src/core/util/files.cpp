/*
 * Wraps POSIX calls for reading, checking and listing files and for replacing a file in one step.
 * WriteFileAtomically follows symbolic links with FinalTarget, refuses read-only targets, writes a
 * PATH.XXXXXX file made by OpenFileBeside, and hands it to ReplaceWithFile, which flushes it and
 * renames it over the path. CreateFileBeside and ReplaceWithFile give callers the same two halves
 * with their own writing in between. RemoveStrayWriteFiles and SetAsideUnreadableFile tidy the
 * names those steps leave behind or need.
 */
#include "util/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "util/paths.h"
#include "util/text.h"

namespace tunevale {

namespace {

// Reads errno when called, so it must come before any other system call that may change it.
std::string ErrnoText(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A short write is carried on from where it stopped: 10 bytes of which 4 were written leave 6
    // for the next call.
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// A new file beside the path, open for writing, with the mode of the file it will replace (a
// new file gets the usual rw-r--r--); -1 when it cannot be made.
int OpenFileBeside(const std::string& path, std::string& temp) {
  temp = path + ".XXXXXX";
  // mkstemp fills in the six X and creates the file exclusively; RemoveStrayWriteFiles looks for
  // names of exactly that shape.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return -1;
  struct stat old {};
  ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
  return fd;
}

// The file the path names in the end: symbolic links followed, a relative target read from
// its link's folder. Nothing for a loop of links.
std::optional<std::string> FinalTarget(const std::string& path) {
  constexpr int kMaxLinks = 40;  // as the kernel allows
  std::string current = path;
  // Each pass follows one link, so a chain of 40 links resolves and one of 41 gives nothing.
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat info {};
    // A name that does not exist ends the walk too, so a dangling link yields its missing target,
    // which the write then creates.
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(current.c_str(), target, sizeof target);
    // readlink adds no terminator, and a target that fills the buffer may be cut off, so the
    // link's own path is used then.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return current;
    const std::string_view text(target, static_cast<size_t>(length));
    current =
        text.front() == '/' ? std::string(text) : ExtractFilePath(current) + std::string(text);
  }
  return std::nullopt;
}

// A file the user took the write permission from (every write bit, so that it holds for root
// as well) is not to be replaced behind their back.
bool ReadOnlyFile(const std::string& path) {
  struct stat info {};
  // A missing file is not read-only, so a new one can be created.
  return ::stat(path.c_str(), &info) == 0 &&
         ((info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0);
}

}  // namespace

std::optional<std::string> ReadFileBytes(const std::string& path, size_t maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[1 << 16];
  while (bytes.size() < maxBytes) {
    // Reads in 64 KiB pieces capped by what is left: maxBytes 100000 reads 65536 and then 34464.
    const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, maxBytes - bytes.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return std::nullopt;
    }
    // End of file, so a file shorter than maxBytes comes back whole.
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return bytes;
}

Status WriteFileAtomically(const std::string& linkOrPath, std::string_view bytes) {
  // A link (a dotfiles folder) stays a link: its target is replaced, from its own folder.
  const auto target = FinalTarget(linkOrPath);
  if (!target) return Status::Error("Cannot write " + linkOrPath + ": a loop of symbolic links");
  const std::string& path = *target;
  if (ReadOnlyFile(path)) return Status::Error("Cannot write " + path + ": the file is read-only");
  std::string temp;
  const int fd = OpenFileBeside(path, temp);
  if (fd < 0) return Status::Error(ErrnoText("Cannot create a file beside", path));
  const bool written = WriteAll(fd, bytes);
  // close runs before written is tested, so the descriptor is closed on every path; an error
  // reported by close fails the write as well.
  if (::close(fd) != 0 || !written) {
    // The text is built before the unlink below, while errno still holds the write or close error.
    const Status failure = Status::Error(ErrnoText("Cannot write", path));
    ::unlink(temp.c_str());
    return failure;
  }
  return ReplaceWithFile(temp, path);
}

Status CreateFileBeside(const std::string& path, std::string& tempPath) {
  const int fd = OpenFileBeside(path, tempPath);
  if (fd < 0) return Status::Error(ErrnoText("Cannot create a file beside", path));
  ::close(fd);
  return Status::Ok();
}

Status ReplaceWithFile(const std::string& tempPath, const std::string& path) {
  std::string failure;
  const int fd = ::open(tempPath.c_str(), O_RDONLY | O_CLOEXEC);
  // The data is flushed through a fresh descriptor before the rename, so the path never names a
  // file whose content is not yet on disk.
  if (fd < 0 || ::fsync(fd) != 0) failure = ErrnoText("Cannot write", path);
  if (fd >= 0) ::close(fd);
  if (failure.empty() && ::rename(tempPath.c_str(), path.c_str()) != 0) {
    failure = ErrnoText("Cannot replace", path);
  }
  if (failure.empty()) return Status::Ok();
  ::unlink(tempPath.c_str());
  return Status::Error(failure);
}

bool ForceDirectories(const std::string& folder) {
  if (folder.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // Checked afterwards because create_directories also reports false when the folder already
  // existed.
  return std::filesystem::is_directory(folder, error);
}

bool FileExists(const std::string& path) {
  struct stat info {};
  // stat follows links, so a link to a regular file counts and a folder does not.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<uint64_t> RegularFileSize(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(info.st_size);
}

bool DirectoryExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Status SaveTextToFile(std::string_view text, const std::string& path) {
  std::string bytes;
  // Every line ends with CR LF, the last one too.
  for (const std::string& line : SplitLines(text)) bytes += line + "\r\n";
  return WriteFileAtomically(path, bytes);
}

void ListFiles(const std::string& mask, std::vector<std::string>& files, bool withFolder) {
  const std::string folder = ExtractFilePath(mask);
  const std::string pattern = ExtractFileName(mask);
  // A mask without a folder part lists the current directory.
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (::fnmatch(pattern.c_str(), entry->d_name, FNM_CASEFOLD) != 0) continue;
    struct stat info {};
    // Matching names that are not regular files, such as folders, are skipped.
    if (::stat((folder + entry->d_name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    files.push_back(withFolder ? folder + entry->d_name : std::string(entry->d_name));
  }
  ::closedir(dir);
}

std::optional<std::string> SetAsideUnreadableFile(const std::string& path) {
  constexpr int kMaxTries = 1000;
  for (int n = 1; n <= kMaxTries; ++n) {
    // n = 1 gives PATH.unreadable, n = 2 gives PATH.unreadable.2.
    const std::string aside = path + ".unreadable" + (n == 1 ? "" : "." + std::to_string(n));
    struct stat info {};
    // lstat, so that even a dangling link counts as a taken name.
    if (::lstat(aside.c_str(), &info) == 0) continue;
    // link() never replaces an existing name, unlike rename().
    if (::link(path.c_str(), aside.c_str()) == 0) {
      ::unlink(path.c_str());
      return aside;
    }
    // The name was taken between the lstat and the link; the next number is tried.
    if (errno == EEXIST) continue;
    // A file system without hard links: the name was free a moment ago.
    if (::rename(path.c_str(), aside.c_str()) == 0) return aside;
    // Any other failure ends the attempts.
    return std::nullopt;
  }
  return std::nullopt;
}

void RemoveStrayWriteFiles(const std::string& path, std::chrono::seconds minAge) {
  const std::string folder = ExtractFilePath(path);
  const std::string prefix = ExtractFileName(path) + ".";
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  const auto now = std::chrono::system_clock::now();
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    // Clamped so that a name shorter than the prefix gives an empty tail instead of throwing.
    const std::string_view tail = name.substr(std::min(prefix.size(), name.size()));
    // Exactly six letters or digits after "NAME.": "list.ini.aB3xY9" matches,
    // "list.ini.unreadable" does not.
    const bool stray = name.starts_with(prefix) && tail.size() == 6 &&
                       std::all_of(tail.begin(), tail.end(), [](char c) {
                         return std::isalnum(static_cast<unsigned char>(c)) != 0;
                       });
    if (!stray) continue;
    const std::string strayPath = folder + std::string(name);
    struct stat info {};
    // lstat, so a link is never followed; only regular files owned by this user are touched.
    if (::lstat(strayPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid()) {
      continue;
    }
    const auto written = std::chrono::system_clock::from_time_t(info.st_mtime);
    // Age by modification time; a younger file may belong to a write still running in another
    // process.
    if (now - written >= minAge) ::unlink(strayPath.c_str());
  }
  ::closedir(dir);
}

}  // namespace tunevale
