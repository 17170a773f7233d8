#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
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
  // Sends without waiting; AwaitAnswer then waits at most `timeout` (negative: no limit).
  bool Post(const InstanceRequest& request);
  std::optional<int32_t> AwaitAnswer(std::chrono::milliseconds timeout);

 private:
  explicit RunningInstance(UniqueFd connection) : connection_(std::move(connection)) {}
  UniqueFd connection_;
};

std::optional<RunningInstance> FindRunningInstance(const InstanceChannel& channel, int appId);
void CloseRunningInstance(const InstanceChannel& channel, int appId);

enum class StopOutcome {
  kEnded,   // it ended, or none ran
  kGaveUp,  // a question in its window held the end up for longer than the limit
  kGoesOn,  // it was asked and answered that it goes on (Cancel to the exit question)
};
// Asks the running instance to end and waits until its process has let go of the lock. When
// the answer takes a while (a question in the window), `waiting` is told once.
StopOutcome StopRunningInstance(const InstanceChannel& channel, int appId,
                                std::chrono::milliseconds limit,
                                const std::function<void()>& waiting);
void ActivateRunningInstance(const InstanceChannel& channel, int appId);
void PassParamToRunningInstance(const InstanceChannel& channel, int appId,
                                const std::string& param);

}  // namespace tunevale
