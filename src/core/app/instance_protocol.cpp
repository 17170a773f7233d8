#include "app/instance_protocol.h"

#include <cstdlib>
#include <cstring>

#include "util/paths.h"

namespace tunevale {

std::string EncodeInstanceRequest(const InstanceRequest& request) {
  const uint32_t header[3] = {static_cast<uint32_t>(request.message),
                              static_cast<uint32_t>(request.wparam),
                              static_cast<uint32_t>(request.data.size())};
  std::string bytes(kInstanceHeaderSize, '\0');
  std::memcpy(bytes.data(), header, sizeof header);
  return bytes + request.data;
}

InstanceChannel InstanceChannelFor(const std::string& appGuid) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string base = IncludeTrailingSlash(runtime && *runtime ? runtime : "/tmp") + "Global-";
  // A GUID is letters, digits, braces and dashes; anything else must not reach the path.
  for (char c : appGuid) {
    const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c == '.' || c == '{' || c == '}';
    base += safe ? c : '_';
  }
  return {base + ".lock", base + ".sock"};
}

}  // namespace tunevale
