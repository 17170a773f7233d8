/*
 * Runs every HTTP request on one background thread around a curl multi handle. The UI thread's
 * Start, Cancel and SetRateLimit queue Commands under a mutex and wake the loop. The loop applies
 * them in order, drives curl, collects finished transfers and posts progress and end reports back
 * through the dispatcher. Those reports reach Listeners, which only the UI thread touches, through
 * a weak pointer, so a report that arrives after the NetworkThread is gone does nothing, and a
 * cancelled id has no handler left to hear it.
 */
#include "net/network_thread.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "net/curl_transfer.h"
#include "platform/thread_priority.h"

namespace tunevale {

namespace {

using Clock = CurlTransfer::Clock;

// Longest sleep of the loop when nothing is due; curl wakes it earlier for its own timers.
constexpr auto kIdleWait = std::chrono::milliseconds(1000);

void InitCurlOnce() {
  // A function-local static, so curl_global_init runs once per process however many NetworkThreads
  // are built, and the language's initialisation of statics keeps concurrent constructors from
  // running it twice.
  [[maybe_unused]] static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
}

}  // namespace

// The UI thread's side: whom to tell about which request. Only the UI thread touches it.
struct NetworkThread::Listeners {
  // Shared pointers, so that Progress can keep a handler alive across a call that erases its own
  // entry.
  std::map<TransferId, std::shared_ptr<HttpHandlers>> handlers;

  void Progress(TransferId id, const HttpProgress& progress) {
    const auto found = handlers.find(id);
    if (found == handlers.end()) return;
    // Kept alive in case the handler cancels its own request.
    const std::shared_ptr<HttpHandlers> listener = found->second;
    if (listener->onProgress) listener->onProgress(progress);
  }

  void End(TransferId id, HttpResult result) {
    // Extracted before the call, so the entry is already gone when onEnd runs and a later Cancel
    // of that id sends nothing; an id with no entry was cancelled and gets no report.
    auto node = handlers.extract(id);
    if (node.empty() || !node.mapped()->onEnd) return;
    node.mapped()->onEnd(std::move(result));
  }
};

// A request to start (with its request), a new rate limit, or a cancel (with neither).
struct NetworkThread::Command {
  TransferId id = 0;
  std::optional<HttpRequest> start;
  // Read only for a cancel: the target file is unlinked once the transfer has been removed.
  bool removeTarget = false;
  std::optional<std::uint64_t> rateLimit;
};

// The network thread's side: the multi handle and the transfers on it.
class NetworkThread::Loop {
 public:
  // multi_ is null when curl_multi_init fails; the loop then fails every start at once and sleeps
  // on the condition variable instead of in curl.
  Loop(Dispatcher& ui, std::weak_ptr<Listeners> listeners)
      : ui_(ui), listeners_(std::move(listeners)), multi_(curl_multi_init()) {}
  ~Loop() { curl_multi_cleanup(multi_); }
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  // Queued under the mutex, then the loop is woken either from curl_multi_poll or from
  // WaitForCommands, whichever it is waiting in.
  void Send(Command command) {
    {
      std::lock_guard lock(mutex_);
      commands_.push_back(std::move(command));
    }
    Wake();
  }

  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    Wake();
  }

  void Run() {
    // Transfers wait on the network anyway; the UI thread must win when the machine is busy.
    LowerCurrentThreadPriority();
    for (;;) {
      std::vector<Command> commands;
      {
        std::lock_guard lock(mutex_);
        if (stopping_) break;
        // Swapped out under the lock so that Apply and curl run without holding it, and the UI
        // thread's Send never waits on them.
        commands.swap(commands_);
      }
      // Applied in the order sent, so a cancel sent after its start always finds the transfer in
      // transfers_.
      for (Command& command : commands) Apply(std::move(command));
      if (!multi_) {
        WaitForCommands();
        continue;
      }
      // Shares the rate before perform, so a download added by this pass's commands starts out
      // with its share.
      ShareRateLimit();
      int running = 0;
      curl_multi_perform(multi_, &running);
      CollectFinished();
      ResumeDueTransfers();
      ReportProgress();
      // Sleeps until curl's own timers, the earliest due progress report or resume, or a wakeup
      // from Send or Stop, and at most kIdleWait.
      curl_multi_poll(multi_, nullptr, 0, WaitMilliseconds(), nullptr);
    }
    // On stop the handles are taken off the multi handle before the transfers are destroyed, and
    // no end is posted for them.
    for (auto& [id, transfer] : transfers_) curl_multi_remove_handle(multi_, transfer->Handle());
    transfers_.clear();
  }

 private:
  void Wake() {
    if (multi_) {
      curl_multi_wakeup(multi_);
    } else {
      commandsWaiting_.notify_one();
    }
  }

  // Without a multi handle every request fails at once; the thread only waits for the next.
  void WaitForCommands() {
    std::unique_lock lock(mutex_);
    commandsWaiting_.wait(lock, [this] { return stopping_ || !commands_.empty(); });
  }

  void Apply(Command command) {
    if (command.rateLimit) {
      rateLimit_ = *command.rateLimit;
      reshare_ = true;
      return;
    }
    if (!command.start) {
      Remove(command.id, command.removeTarget);
      return;
    }
    auto transfer = std::make_unique<CurlTransfer>(std::move(*command.start));
    if (rateLimit_ && transfer->TargetFile()) transfer->ReadInSmallBlocks();
    // A missing multi handle or a failed add fails the start with CURLE_FAILED_INIT, and that
    // failure is posted as the request's end right away, so onEnd still comes once.
    CURLcode setup = multi_ ? transfer->SetupResult() : CURLE_FAILED_INIT;
    if (setup == CURLE_OK && curl_multi_add_handle(multi_, transfer->Handle()) != CURLM_OK) {
      setup = CURLE_FAILED_INIT;
    }
    if (setup != CURLE_OK) {
      PostEnd(command.id, transfer->Finish(setup));
      return;
    }
    // Only downloads to a file take a share of the limit, so only they call for a new share.
    if (transfer->TargetFile()) reshare_ = true;
    transfers_.emplace(command.id, std::move(transfer));
  }

  void Remove(TransferId id, bool removeTarget) {
    const auto found = transfers_.find(id);
    if (found == transfers_.end()) return;
    // Taken off the multi handle before erase destroys the transfer; the file is unlinked only
    // after the transfer is destroyed.
    curl_multi_remove_handle(multi_, found->second->Handle());
    const std::optional<std::string> target = found->second->TargetFile();
    if (target) reshare_ = true;
    transfers_.erase(found);
    if (removeTarget && target) ::unlink(target->c_str());
  }

  // Each running download to a file gets an even share of the limit, shared again when the
  // limit changes or a download comes or goes.
  void ShareRateLimit() {
    if (!reshare_) return;
    reshare_ = false;
    const auto downloads = static_cast<std::uint64_t>(
        std::count_if(transfers_.begin(), transfers_.end(),
                      [](const auto& entry) { return entry.second->TargetFile().has_value(); }));
    if (downloads == 0) return;
    // A share of 0 would mean no limit at all.
    const std::uint64_t share = rateLimit_ ? std::max<std::uint64_t>(rateLimit_ / downloads, 1) : 0;
    for (auto& [id, transfer] : transfers_) {
      if (transfer->TargetFile()) transfer->SetRateLimit(share);
    }
  }

  void CollectFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      // Only DONE messages matter; a handle that is no longer in transfers_ is skipped.
      if (message->msg != CURLMSG_DONE) continue;
      const auto found = std::find_if(transfers_.begin(), transfers_.end(), [&](const auto& entry) {
        return entry.second->Handle() == message->easy_handle;
      });
      if (found == transfers_.end()) continue;
      const TransferId id = found->first;
      CurlTransfer& transfer = *found->second;
      const CURLcode code = message->data.result;
      curl_multi_remove_handle(multi_, transfer.Handle());
      // The last progress is taken with force true and posted before the end, so the UI hears the
      // final byte count ahead of onEnd.
      if (auto progress = transfer.TakeProgress(Clock::now(), true)) PostProgress(id, *progress);
      PostEnd(id, transfer.Finish(code));
      // Checked before erase, since the transfer is destroyed with its entry.
      if (transfer.TargetFile()) reshare_ = true;
      transfers_.erase(found);
    }
  }

  void ResumeDueTransfers() {
    const auto now = Clock::now();
    for (auto& [id, transfer] : transfers_) transfer->ResumeWhenDue(now);
  }

  void ReportProgress() {
    const auto now = Clock::now();
    for (auto& [id, transfer] : transfers_) {
      if (auto progress = transfer->TakeProgress(now, false)) PostProgress(id, *progress);
    }
  }

  int WaitMilliseconds() const {
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(kIdleWait);
    const auto now = Clock::now();
    const auto waitUntil = [&](std::optional<Clock::time_point> due) {
      if (!due) return;
      // Example: with kIdleWait at 1000 ms, a progress due in 40.2 ms and a resume due in 300 ms,
      // the wait is ceil(40.2) = 41 ms; a time already past clamps to 0, so the loop runs again at
      // once.
      const auto untilDue = std::chrono::ceil<std::chrono::milliseconds>(*due - now);
      wait = std::clamp(untilDue, std::chrono::milliseconds(0), wait);
    };
    for (const auto& [id, transfer] : transfers_) {
      waitUntil(transfer->NextProgressDue());
      waitUntil(transfer->ResumeDue());
    }
    return static_cast<int>(wait.count());
  }

  void PostProgress(TransferId id, const HttpProgress& progress) {
    // The progress is copied into the posted task, since the loop keeps updating its own copy.
    ui_.Post([listeners = listeners_, id, progress] {
      if (const auto alive = listeners.lock()) alive->Progress(id, progress);
    });
  }

  void PostEnd(TransferId id, HttpResult result) {
    ui_.Post([listeners = listeners_, id, result = std::move(result)]() mutable {
      if (const auto alive = listeners.lock()) alive->End(id, std::move(result));
    });
  }

  Dispatcher& ui_;
  const std::weak_ptr<Listeners> listeners_;
  CURLM* const multi_;
  std::mutex mutex_;
  std::condition_variable commandsWaiting_;
  std::vector<Command> commands_;
  bool stopping_ = false;
  std::map<TransferId, std::unique_ptr<CurlTransfer>> transfers_;
  std::uint64_t rateLimit_ = 0;
  bool reshare_ = false;
};

// The thread starts last, once loop_ is set, because the thread runs loop_->Run.
NetworkThread::NetworkThread(Dispatcher& ui) : ui_(ui), listeners_(std::make_shared<Listeners>()) {
  InitCurlOnce();
  loop_ = std::make_unique<Loop>(ui, listeners_);
  thread_ = std::thread([this] { loop_->Run(); });
}

// Stop sets stopping_ and wakes the loop; join waits until Run has removed every handle, and only
// then are loop_ and its multi handle destroyed.
NetworkThread::~NetworkThread() {
  loop_->Stop();
  thread_.join();
}

NetworkThread::TransferId NetworkThread::Start(HttpRequest request, HttpHandlers handlers) {
  // Ids start at 1 and only grow.
  const TransferId id = ++lastId_;
  // The handlers are registered before the command is sent, so no report can arrive for an id that
  // has none.
  listeners_->handlers.emplace(id, std::make_shared<HttpHandlers>(std::move(handlers)));
  loop_->Send({id, std::move(request), false, std::nullopt});
  return id;
}

void NetworkThread::SetRateLimit(std::uint64_t bytesPerSecond) {
  loop_->Send({0, std::nullopt, false, bytesPerSecond});
}

void NetworkThread::Cancel(TransferId id, bool removeTarget) {
  // Only a known id sends a cancel; erasing its handlers first means a report already posted finds
  // no listener and is dropped.
  if (listeners_->handlers.erase(id) > 0)
    loop_->Send({id, std::nullopt, removeTarget, std::nullopt});
}

}  // namespace tunevale
