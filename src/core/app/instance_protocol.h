#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "util/status.h"

namespace tunevale {

// Requests a second start sends to the running instance over its local socket. The numbers
// are the window messages the program has always used for them.
enum class InstanceMessage : uint32_t {
  kActivate = 6,        // bring the main window to the front
  kCopyData = 74,       // the second start's first parameter, its bytes exactly
  kAppExit = 2027,      // exit as the menu command Exit does; answered after the handler ran
  kAppRestart = 2028,   // store the scope (wparam 1: all users) and restart; answered at once
  kAppQueryId = 2135,   // answer App.ID
  kAddDownload = 2140,  // queue a song tunevale-cli hands over; answered with the outcome
};

struct InstanceRequest {
  InstanceMessage message = InstanceMessage::kAppQueryId;
  int32_t wparam = 0;
  std::string data;
};

// On the wire: message, wparam, data length (32 bits each, host order: both ends are on one
// machine), then the data; the answer is one 32-bit result.
std::string EncodeInstanceRequest(const InstanceRequest& request);
inline constexpr size_t kInstanceHeaderSize = 12;
inline constexpr uint32_t kMaxInstanceData = 1 << 20;

// Lock file and socket of the instance role named by App.GUID.
struct InstanceChannel {
  std::string filesBase;  // the folder and the start of the name of the role's files
  std::string lockPath;
  std::string socketPath;
  // The folder of both when it is ours to make and check; empty in $XDG_RUNTIME_DIR.
  std::string privateFolder;
};

// In $XDG_RUNTIME_DIR, else in the folder "tunevale-UID" of $TMPDIR (else /tmp).
InstanceChannel InstanceChannelFor(const std::string& appGuid);

// Makes and checks the channel's private folder: an error when it is not this user's alone,
// and then neither the lock nor the socket there may be trusted.
Status PrepareInstanceChannel(const InstanceChannel& channel);

inline constexpr std::chrono::milliseconds kInstanceReplyTimeout{5000};

}  // namespace tunevale
