#pragma once

#include <string>

namespace tunevale {

enum class FolderAccess { kRead, kWrite, kExecute, kAll };

// Whether this process, with its effective identity, may use the folder that way; false for
// anything that cannot be checked (a missing folder, a read-only file system).
bool CanAccessFolder(FolderAccess access, const std::string& path);

// Whether only this user or the system can change what the folder holds: a real folder (not a
// link) owned by root or by this user that its group and others cannot write. Anything else
// lets another user put files there for this user's program to trust.
bool IsFolderOwnedSafely(const std::string& path);

}  // namespace tunevale
