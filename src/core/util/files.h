#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/status.h"

namespace tunevale {

// The whole file, or its first maxBytes; nothing when it cannot be opened or read (a folder,
// no permission).
std::optional<std::string> ReadFileBytes(const std::string& path,
                                         size_t maxBytes = std::numeric_limits<size_t>::max());

// Replaces the file in one step: a temporary file beside it is written, flushed and renamed
// over it, so readers see the old or the new content and never a torn one. A symbolic link is
// written through (its target replaced, the temporary file in the target's folder); a file
// without write permission is refused, not replaced.
Status WriteFileAtomically(const std::string& path, std::string_view bytes);

// For content too large to hold in memory: an empty file is made beside the path (its name
// comes back in tempPath), written by the caller, then flushed and renamed over the path by
// ReplaceWithFile, which removes it instead when that fails.
Status CreateFileBeside(const std::string& path, std::string& tempPath);
Status ReplaceWithFile(const std::string& tempPath, const std::string& path);

// Renames the file to PATH.unreadable (PATH.unreadable.2, .3, ... when that is taken, so that
// nothing kept aside is ever replaced); the new name, or nothing when it could not be moved.
std::optional<std::string> SetAsideUnreadableFile(const std::string& path);

// Removes what a write of WriteFileAtomically to the path left when the process was killed
// during it (PATH.XXXXXX beside it, of this user), when older than minAge: a write in
// progress takes far less.
void RemoveStrayWriteFiles(const std::string& path,
                           std::chrono::seconds minAge = std::chrono::seconds(10));

// Creates the folder with every missing parent; true when it exists afterwards.
bool ForceDirectories(const std::string& folder);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Nothing when the path is not a regular file.
std::optional<uint64_t> RegularFileSize(const std::string& path);

// Writes the text as lines ended by CR LF, whatever line ends it had.
Status SaveTextToFile(std::string_view text, const std::string& path);

// Appends the regular files that match the mask's name pattern (letters compared without
// regard to case, as file masks always were) in the order the folder lists them: the bare
// names, or with the mask's folder part in front when withFolder is set.
void ListFiles(const std::string& mask, std::vector<std::string>& files, bool withFolder);

}  // namespace tunevale
