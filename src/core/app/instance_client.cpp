#include "app/instance_client.h"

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
  const int fd = connection_.Get();
  if (!SendAll(fd, EncodeInstanceRequest(request), kInstanceReplyTimeout)) return std::nullopt;
  // The running instance answers an exit only after it closed, and a handed song once it is
  // queued; both may include a question to the user, so those answers have no time limit.
  const bool mayAsk = request.message == InstanceMessage::kAppExit ||
                      request.message == InstanceMessage::kAddDownload;
  const auto timeout = mayAsk ? std::chrono::milliseconds(-1) : kInstanceReplyTimeout;
  int32_t result = 0;
  if (!ReceiveExactly(fd, &result, sizeof result, timeout)) return std::nullopt;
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
