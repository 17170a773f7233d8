/*
 * Checks folder permissions as the effective user, and whether a folder's owner and mode let only
 * this user or root change it.
 */
#include "platform/folder_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "util/paths.h"

namespace tunevale {

bool CanAccessFolder(FolderAccess access, const std::string& path) {
  int mode = F_OK;
  switch (access) {
    // A folder's entries are reachable only with search (X) permission, so read and write each
    // need it too.
    case FolderAccess::kRead: mode = R_OK | X_OK; break;
    case FolderAccess::kWrite: mode = W_OK | X_OK; break;
    case FolderAccess::kExecute: mode = X_OK; break;
    case FolderAccess::kAll: mode = R_OK | W_OK | X_OK; break;
  }
  return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
}

bool IsFolderOwnedSafely(const std::string& path) {
  struct stat info {};
  // The trailing slash is dropped because with it lstat would follow a link to its target.
  if (::lstat(ExcludeTrailingSlash(path).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return false;
  }
  const bool owner = info.st_uid == 0 || info.st_uid == ::geteuid();
  return owner && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace tunevale
