/*
 * Listens on the instance socket on a thread of its own and carries each request to the UI thread
 * through the dispatcher, answering with the handler's result. Connections are served one at a
 * time, and the requests on one are read and answered in turn until a read or write fails or times
 * out or a message is unknown. The handlers pointer and the stopping flag are shared under the
 * mutex. Destruction clears the handlers and wakes a waiting listener, then writes to the stop
 * pipe so that poll returns, and joins the thread.
 */
#include "app/instance_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "app/instance_protocol.h"

namespace tunevale {

// What the listener thread and the UI-thread closures share. The handlers are cleared when
// the server goes, so a closure still queued then does nothing.
struct InstanceServer::Shared {
  std::mutex mutex;
  std::condition_variable done;
  InstanceHandlers* handlers = nullptr;
  bool stopping = false;
};

namespace {

int Handle(InstanceHandlers& handlers, const InstanceRequest& request) {
  switch (request.message) {
    case InstanceMessage::kAppQueryId: return handlers.WMAppQueryId();
    case InstanceMessage::kAppExit: handlers.WMAppExit(); return 0;
    case InstanceMessage::kAppRestart: handlers.WMAppRestart(request.wparam != 0); return 0;
    case InstanceMessage::kCopyData: handlers.WMCopyData(request.data); return 0;
    case InstanceMessage::kActivate: handlers.ActivateInstance(); return 0;
    case InstanceMessage::kAddDownload: return handlers.AddHandedDownload(request.data);
  }
  return 0;
}

bool IsKnown(uint32_t message) {
  switch (static_cast<InstanceMessage>(message)) {
    case InstanceMessage::kActivate:
    case InstanceMessage::kCopyData:
    case InstanceMessage::kAppExit:
    case InstanceMessage::kAppRestart:
    case InstanceMessage::kAppQueryId:
    case InstanceMessage::kAddDownload: return true;
  }
  return false;
}

}  // namespace

InstanceServer::InstanceServer(const std::string& socketPath, Dispatcher& dispatcher,
                               InstanceHandlers& handlers)
    : socketPath_(socketPath), dispatcher_(dispatcher), shared_(std::make_shared<Shared>()) {
  shared_->handlers = &handlers;
  auto listener = ListenLocalSocket(socketPath);
  // When listening or the pipe fails, no thread starts, and the destructor's joinable check skips
  // the stop.
  if (!listener || ::pipe2(stopPipe_, O_CLOEXEC) != 0) return;
  listener_ = std::move(*listener);
  thread_ = std::thread([this] { Serve(); });
}

InstanceServer::~InstanceServer() {
  {
    std::lock_guard lock(shared_->mutex);
    // Both are set before the wake-up: a waiting ServeConnection sees stopping and returns, and a
    // closure still queued finds no handlers and gives 0.
    shared_->handlers = nullptr;
    shared_->stopping = true;
  }
  shared_->done.notify_all();
  if (thread_.joinable()) {
    const char stop = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe_[1], &stop, 1);
    thread_.join();
  }
  for (int fd : stopPipe_) {
    if (fd >= 0) ::close(fd);
  }
  // The socket file is removed only when this server listened on it.
  if (listener_.Valid()) ::unlink(socketPath_.c_str());
}

void InstanceServer::Serve() {
  for (;;) {
    pollfd entries[2] = {{listener_.Get(), POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    // A failed poll, as when a signal interrupts it, is simply tried again.
    if (::poll(entries, 2, -1) < 0) continue;
    if (entries[1].revents) return;
    if (!(entries[0].revents & POLLIN)) continue;
    UniqueFd connection(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    // A peer of another user is never served; its connection closes with UniqueFd. Serving inline
    // makes any second connection wait until this one ends.
    if (connection.Valid() && PeerIsSameUser(connection.Get())) ServeConnection(connection.Get());
  }
}

void InstanceServer::ServeConnection(int fd) {
  for (;;) {
    uint32_t header[3];
    if (!ReceiveExactly(fd, header, sizeof header, kInstanceReplyTimeout)) return;
    // An unknown message or a length above kMaxInstanceData (1 << 20) ends the connection before
    // the data buffer is allocated.
    if (!IsKnown(header[0]) || header[2] > kMaxInstanceData) return;
    InstanceRequest request{static_cast<InstanceMessage>(header[0]),
                            static_cast<int32_t>(header[1]), std::string(header[2], '\0')};
    if (!ReceiveExactly(fd, request.data.data(), request.data.size(), kInstanceReplyTimeout)) {
      return;
    }

    // A restart is posted, not sent: the sender does not wait for it.
    const bool answerAtOnce = request.message == InstanceMessage::kAppRestart;
    // These are shared pointers so that the closure can still write its result after this function
    // returned on stopping.
    auto finished = std::make_shared<bool>(false);
    auto result = std::make_shared<int32_t>(0);
    dispatcher_.Post([shared = shared_, request, finished, result] {
      std::unique_lock lock(shared->mutex);
      InstanceHandlers* handlers = shared->handlers;
      // The mutex is let go while the handler runs, since a handler may ask the user a question
      // for as long as it takes. The destructor needs the mutex meanwhile.
      lock.unlock();
      const int32_t value = handlers ? Handle(*handlers, request) : 0;
      lock.lock();
      *result = value;
      *finished = true;
      shared->done.notify_all();
    });
    if (!answerAtOnce) {
      std::unique_lock lock(shared_->mutex);
      shared_->done.wait(lock, [&] { return *finished || shared_->stopping; });
      // Woken by stopping without a result, the connection ends unanswered.
      if (!*finished) return;
    }
    // A restart is answered 0 at once, possibly before its handler has run.
    const int32_t reply = answerAtOnce ? 0 : *result;
    if (!SendAll(fd, std::string_view(reinterpret_cast<const char*>(&reply), sizeof reply),
                 kInstanceReplyTimeout)) {
      return;
    }
  }
}

}  // namespace tunevale
