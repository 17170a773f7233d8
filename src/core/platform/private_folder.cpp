/*
 * Makes a folder with mode 0700 or accepts an existing one. lstat then checks that it is a real
 * folder owned by this user, and it is closed to everyone else.
 */
#include "platform/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tunevale {

Status MakePrivateFolder(const std::string& path) {
  // An existing entry is accepted here and judged by the checks below.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    return Status::Error("cannot make " + path + ": " + std::strerror(errno));
  }
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    return Status::Error("cannot read " + path + ": " + std::strerror(errno));
  }
  if (!S_ISDIR(info.st_mode)) return Status::Error(path + " is not a folder");
  if (info.st_uid != ::getuid()) return Status::Error(path + " belongs to another user");
  // Any group or other bit (077) makes the mode reset to 0700.
  if ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
    return Status::Error(path + " is open to other users: " + std::strerror(errno));
  }
  return Status::Ok();
}

}  // namespace tunevale
