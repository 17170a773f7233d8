#include "pipeline/file_name_limit.h"

#include "util/paths.h"

namespace tunevale {

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string ShortenFileName(const std::string& path, size_t maxBytes) {
  const std::string folder = ExtractFilePath(path);
  const std::string name = ExtractFileName(path);
  if (name.size() <= maxBytes) return path;
  const size_t dot = name.rfind('.');
  // An "extension" as long as the limit is no extension to keep.
  const std::string ext =
      dot == std::string::npos || dot == 0 || name.size() - dot >= maxBytes ? "" : name.substr(dot);
  size_t keep = maxBytes - ext.size();
  while (keep > 0 && IsContinuationByte(name[keep])) --keep;
  return folder + name.substr(0, keep) + ext;
}

}  // namespace tunevale
