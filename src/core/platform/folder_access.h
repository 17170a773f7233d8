#pragma once

#include <string>

namespace tunevale {

enum class FolderAccess { Read, Write, Execute, All };

// Whether this process, with its effective identity, may use the folder that way; false for
// anything that cannot be checked (a missing folder, a read-only file system).
bool CanAccessFolder(FolderAccess access, const std::string& path);

}  // namespace tunevale
