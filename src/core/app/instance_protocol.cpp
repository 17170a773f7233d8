/*
 * Builds the bytes of a request for the running instance and picks where an instance role's lock
 * file and socket live. EncodeInstanceRequest puts a fixed header before the data.
 * InstanceChannelFor derives both paths from one base: a folder plus "Global-" plus the filtered
 * GUID. When that folder is the per-user one under the temporary folder, PrepareInstanceChannel
 * has to make and check it before either path is used.
 */
#include "app/instance_protocol.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/private_folder.h"
#include "util/paths.h"

namespace tunevale {

std::string EncodeInstanceRequest(const InstanceRequest& request) {
  const uint32_t header[3] = {static_cast<uint32_t>(request.message),
                              static_cast<uint32_t>(request.wparam),
                              static_cast<uint32_t>(request.data.size())};
  // kInstanceHeaderSize is 12, the size of the three 32-bit words, so the memcpy fills the string
  // exactly.
  std::string bytes(kInstanceHeaderSize, '\0');
  std::memcpy(bytes.data(), header, sizeof header);
  return bytes + request.data;
}

namespace {

std::string EnvOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  // An unset variable and an empty one both give the fallback.
  return value && *value ? value : fallback;
}

}  // namespace

InstanceChannel InstanceChannelFor(const std::string& appGuid) {
  InstanceChannel channel;
  std::string folder;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    folder = runtime;
  } else {
    // The shared temporary folder is everybody's: the channel goes in a folder of our own.
    folder =
        IncludeTrailingSlash(EnvOr("TMPDIR", "/tmp")) + "tunevale-" + std::to_string(::getuid());
    // Only this branch records a private folder, so PrepareInstanceChannel does nothing for
    // $XDG_RUNTIME_DIR.
    channel.privateFolder = folder;
  }
  std::string& base = channel.filesBase;
  base = IncludeTrailingSlash(folder) + "Global-";
  // A GUID is letters, digits, braces and dashes; anything else must not reach the path.
  for (char c : appGuid) {
    const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c == '.' || c == '{' || c == '}';
    // Each other character is replaced, not dropped: "{AB/C}" gives the base "…Global-{AB_C}".
    base += safe ? c : '_';
  }
  channel.lockPath = base + ".lock";
  channel.socketPath = base + ".sock";
  return channel;
}

Status PrepareInstanceChannel(const InstanceChannel& channel) {
  if (channel.privateFolder.empty()) return Status::Ok();
  return MakePrivateFolder(channel.privateFolder);
}

}  // namespace tunevale
