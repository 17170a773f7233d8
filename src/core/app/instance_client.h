#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/instance_protocol.h"
#include "platform/local_socket.h"

namespace tunevale {

// A connection to the running instance that has answered with our own App.ID.
class RunningInstance {
 public:
  // Nothing when no instance listens or the one that does belongs to another program.
  static std::optional<RunningInstance> Find(const InstanceChannel& channel, int appId);

  // Waits for the answer; an AppExit may wait as long as the user takes to answer questions.
  std::optional<int32_t> Send(const InstanceRequest& request);

 private:
  explicit RunningInstance(UniqueFd connection) : connection_(std::move(connection)) {}
  UniqueFd connection_;
};

std::optional<RunningInstance> FindRunningInstance(const InstanceChannel& channel, int appId);
void CloseRunningInstance(const InstanceChannel& channel, int appId);
void ActivateRunningInstance(const InstanceChannel& channel, int appId);
void PassParamToRunningInstance(const InstanceChannel& channel, int appId,
                                const std::string& param);

}  // namespace tunevale
