#pragma once

#include <string>
#include <string_view>

namespace tunevale {

// Folder paths produced here end in "/"; the empty text stays empty.
std::string IncludeTrailingSlash(std::string_view folder);
std::string ExcludeTrailingSlash(std::string_view folder);

// The folder part of a path, with its final "/"; empty when there is none.
std::string ExtractFilePath(std::string_view path);
std::string ExtractFileName(std::string_view path);

// The file name without folder, cut before its last ".": "a.b.lan" gives "a.b", ".lan" "".
std::string FileNameWithoutExt(std::string_view path);

// The canonical absolute form of an existing path, keeping a final "/"; the path unchanged
// when it cannot be resolved.
std::string GetLongPath(std::string_view path);

// A path relative to an absolute base folder is placed below it; an absolute path stays as
// it is, and so does anything with a ":" in it (a URL) or any path against a base that is
// not absolute or is a network name ("//host/...").
std::string ResolvePath(std::string_view base, std::string_view path);
std::string ResolvePathFrom(std::string_view file, std::string_view path);

}  // namespace tunevale
