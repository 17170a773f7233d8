#include "app/instance_client.h"

#include <algorithm>

#include "platform/file_lock.h"

namespace tunevale {

std::optional<RunningInstance> RunningInstance::Find(const InstanceChannel& channel, int appId) {
  auto connection = ConnectLocalSocket(channel.socketPath);
  // Whoever answers hears what we hand over (paths, songs): only our own user may.
  if (!connection || !PeerIsSameUser(connection->Get())) return std::nullopt;
  RunningInstance instance(std::move(*connection));
  const auto id = instance.Send({InstanceMessage::kAppQueryId, 0, {}});
  if (!id || *id != appId) return std::nullopt;
  return instance;
}

std::optional<int32_t> RunningInstance::Send(const InstanceRequest& request) {
  if (!Post(request)) return std::nullopt;
  // The running instance answers an exit only after it closed, and a handed song once it is
  // queued; both may include a question to the user, so those answers have no time limit.
  const bool mayAsk = request.message == InstanceMessage::kAppExit ||
                      request.message == InstanceMessage::kAddDownload;
  return AwaitAnswer(mayAsk ? std::chrono::milliseconds(-1) : kInstanceReplyTimeout);
}

bool RunningInstance::Post(const InstanceRequest& request) {
  return SendAll(connection_.Get(), EncodeInstanceRequest(request), kInstanceReplyTimeout);
}

std::optional<int32_t> RunningInstance::AwaitAnswer(std::chrono::milliseconds timeout) {
  int32_t result = 0;
  if (!ReceiveExactly(connection_.Get(), &result, sizeof result, timeout)) return std::nullopt;
  return result;
}

std::optional<RunningInstance> FindRunningInstance(const InstanceChannel& channel, int appId) {
  return RunningInstance::Find(channel, appId);
}

void CloseRunningInstance(const InstanceChannel& channel, int appId) {
  if (auto instance = FindRunningInstance(channel, appId)) {
    instance->Send({InstanceMessage::kAppExit, 0, {}});
  }
}

namespace {

// Long enough for a window that is not asking anything to save its list and go.
constexpr std::chrono::milliseconds kAnswerAtOnce{1500};
constexpr std::chrono::milliseconds kEndAfterAnswer{10000};
// A connection that closed without an answer: the process is on its way out.
constexpr std::chrono::milliseconds kEndAfterHangUp{2000};

// Whether the lock's holder let go within the time; taking it for a moment tells.
bool LockReleased(const std::string& lockPath, std::chrono::milliseconds within) {
  return FileLock::Take(lockPath, FileLock::Kind::kExclusive, within).Held();
}

}  // namespace

StopOutcome StopRunningInstance(const InstanceChannel& channel, int appId,
                                std::chrono::milliseconds limit,
                                const std::function<void()>& waiting) {
  auto instance = FindRunningInstance(channel, appId);
  if (!instance || !instance->Post({InstanceMessage::kAppExit, 0, {}})) return StopOutcome::kEnded;
  const auto started = std::chrono::steady_clock::now();
  bool answered = instance->AwaitAnswer(std::min(kAnswerAtOnce, limit)).has_value();
  if (!answered) {
    waiting();
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    answered =
        instance->AwaitAnswer(std::max(limit - spent, std::chrono::milliseconds(0))).has_value();
  }
  instance.reset();  // a connection left open would hold the ending instance's listener up
  if (LockReleased(channel.lockPath, answered ? kEndAfterAnswer : kEndAfterHangUp)) {
    return StopOutcome::kEnded;
  }
  return answered ? StopOutcome::kGoesOn : StopOutcome::kGaveUp;
}

void ActivateRunningInstance(const InstanceChannel& channel, int appId) {
  if (auto instance = FindRunningInstance(channel, appId)) {
    instance->Send({InstanceMessage::kActivate, 0, {}});
  }
}

void PassParamToRunningInstance(const InstanceChannel& channel, int appId,
                                const std::string& param) {
  if (auto instance = FindRunningInstance(channel, appId)) {
    instance->Send({InstanceMessage::kCopyData, 0, param});
  }
}

}  // namespace tunevale
