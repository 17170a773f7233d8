#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "net/http_request.h"
#include "util/dispatcher.h"

namespace tunevale {

// What a request reports, always on the UI thread.
struct HttpHandlers {
  // Coalesced: at most one report per progress interval, and one for the last bytes before
  // the end. Optional.
  std::function<void(const HttpProgress&)> onProgress;
  // Exactly once, unless the request was cancelled first.
  std::function<void(HttpResult)> onEnd;
};

// The one thread that runs every HTTP request of the program. Its owner keeps it alive
// longer than the fetchers and transfers built on it, and the dispatcher longer than it.
// Start and Cancel are called on the UI thread (the dispatcher's thread), and the handlers
// may call them again.
class NetworkThread {
 public:
  using TransferId = std::uint64_t;

  explicit NetworkThread(Dispatcher& ui);
  // Ends every running request without a report.
  ~NetworkThread();
  NetworkThread(const NetworkThread&) = delete;
  NetworkThread& operator=(const NetworkThread&) = delete;

  TransferId Start(HttpRequest request, HttpHandlers handlers);
  // The UI thread's dispatcher, for what waits between requests.
  Dispatcher& Ui() const { return ui_; }
  // Nothing is reported for the request from here on, even what is already on its way; a
  // target file is closed with the bytes written so far, or removed with removeTarget (after
  // the request's last write, which may still come). Unknown ids are ignored.
  void Cancel(TransferId id, bool removeTarget = false);
  // The rate that the running downloads to a file share evenly, in bytes a second; 0: none.
  // Pages and other requests kept in memory are not held back.
  void SetRateLimit(std::uint64_t bytesPerSecond);

 private:
  struct Listeners;
  struct Command;
  class Loop;

  void Send(Command command);

  Dispatcher& ui_;
  std::shared_ptr<Listeners> listeners_;
  TransferId lastId_ = 0;
  std::unique_ptr<Loop> loop_;
  std::thread thread_;
};

}  // namespace tunevale
