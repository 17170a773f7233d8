/*
 * Handles slash-separated path text: trailing slashes, splitting off the folder, the name and the
 * extension, and placing relative paths under a base folder. Only GetLongPath touches the file
 * system.
 */
#include "util/paths.h"

#include <filesystem>
#include <system_error>

namespace tunevale {

std::string IncludeTrailingSlash(std::string_view folder) {
  std::string result(folder);
  // An empty folder gets no slash, so "" stays "" rather than becoming the root "/".
  if (!result.empty() && result.back() != '/') result += '/';
  return result;
}

std::string ExcludeTrailingSlash(std::string_view folder) {
  std::string result(folder);
  // The size check keeps the root "/" as it is instead of emptying it.
  if (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

std::string ExtractFilePath(std::string_view path) {
  const size_t slash = path.rfind('/');
  // The folder part keeps its slash, so "a/b.lan" gives "a/".
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExtractFileName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string FileNameWithoutExt(std::string_view path) {
  std::string name = ExtractFileName(path);
  const size_t dot = name.rfind('.');
  // The last dot is searched in the name alone, so a dot in a folder name does not count.
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

std::string GetLongPath(std::string_view path) {
  if (path.empty()) return std::string();
  std::error_code error;
  // The error_code overload reports a missing path or a failed lookup through error instead of
  // throwing.
  const std::filesystem::path canonical = std::filesystem::canonical(std::string(path), error);
  if (error || canonical.empty()) return std::string(path);
  std::string result = canonical.string();
  // The canonical form carries no final slash, so one is put back when the caller's path had it.
  return path.back() == '/' ? IncludeTrailingSlash(result) : result;
}

std::string ResolvePath(std::string_view base, std::string_view path) {
  if (path.find(':') != std::string_view::npos || base.starts_with("//")) {
    return std::string(path);
  }
  if (!base.starts_with('/')) return std::string(path);
  // A lone "/" is not taken as absolute and is appended to the base.
  if (path.size() > 1 && path.front() == '/') return std::string(path);
  return IncludeTrailingSlash(base) + std::string(path);
}

std::string ResolvePathFrom(std::string_view file, std::string_view path) {
  return ResolvePath(ExtractFilePath(file), path);
}

}  // namespace tunevale
