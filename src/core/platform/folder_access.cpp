#include "platform/folder_access.h"

#include <fcntl.h>
#include <unistd.h>

namespace tunevale {

bool CanAccessFolder(FolderAccess access, const std::string& path) {
  int mode = F_OK;
  switch (access) {
    case FolderAccess::Read: mode = R_OK | X_OK; break;
    case FolderAccess::Write: mode = W_OK | X_OK; break;
    case FolderAccess::Execute: mode = X_OK; break;
    case FolderAccess::All: mode = R_OK | W_OK | X_OK; break;
  }
  return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
}

}  // namespace tunevale
