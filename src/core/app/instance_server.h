#pragma once

#include <memory>
#include <string>
#include <thread>

#include "platform/local_socket.h"
#include "util/dispatcher.h"
#include "views/instance_handlers.h"

namespace tunevale {

// Listens on the running instance's socket on a thread of its own and hands every request to
// the UI thread, answering only once the handler there has run (as a sent window message
// would). Requests from other users are refused.
class InstanceServer {
 public:
  // Nothing listens when the socket cannot be made; the instance then runs without it.
  InstanceServer(const std::string& socketPath, Dispatcher& dispatcher, InstanceHandlers& handlers);
  ~InstanceServer();
  InstanceServer(const InstanceServer&) = delete;
  InstanceServer& operator=(const InstanceServer&) = delete;

  bool Listening() const { return listener_.Valid(); }

 private:
  struct Shared;

  void Serve();
  void ServeConnection(int fd);

  std::string socketPath_;
  Dispatcher& dispatcher_;
  std::shared_ptr<Shared> shared_;
  UniqueFd listener_;
  int stopPipe_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace tunevale
