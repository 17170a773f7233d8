#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pipeline/converter_options.h"
#include "util/dispatcher.h"
#include "util/event.h"
#include "util/status.h"

namespace tunevale {

struct MediaModule;

// The end of a task: its index in the converter's list and whether its file was written. After
// the last task of a run comes (-1, true).
using TTerminateEvent = Event<int /*index*/, bool /*finished*/>;
// How much of a running task's input has been converted, in percent, each time that grows.
using ConversionProgressEvent = Event<int /*index*/, int /*percent*/>;

// The program's audio converter: a list of tasks, each an input and an output, converted on
// worker threads of their own (at a lower priority than the UI thread), so the UI never waits
// for one. Tasks start in list order, up to the set number at once; with one at a time they
// also end in that order. Every operation, and OnTerminate, belongs to the UI thread; ends
// arrive through the dispatcher.
class TCCAVConverter {
 public:
  explicit TCCAVConverter(Dispatcher& ui);
  // Cancels the running conversions (their partial files go) and waits for the workers.
  ~TCCAVConverter();
  TCCAVConverter(const TCCAVConverter&) = delete;
  TCCAVConverter& operator=(const TCCAVConverter&) = delete;

  // Ok when the libraries can do the conversions, else why not; a failure is looked into again
  // next time.
  Status LoadLibraries();
  // Loads the conversion libraries' module on a thread of its own, so that the first
  // conversion does not wait for it on the UI thread.
  void LoadModuleInBackground();
  // Appends a task for the input and gives its index, or -1 (with the reason in error, when
  // given) when the file is in no container the converter reads.
  int AddInput(const TInputOptions& input, std::string* error = nullptr);
  bool SetOutput(int index, const TOutputOptions& output);
  // How many conversions run at once; 0 means one per processor core. The default is 1. A
  // lower number lets running conversions finish before the next one starts.
  void SetMaxConversions(int count);
  int MaxConversions() const { return maxConversions_; }
  // Converts every task that has an output and has not been converted yet (a failed one runs
  // again), in list order, and returns at once. A start during a run joins that run.
  void Start();
  std::optional<TOutputOptions> OutputOptions(int index) const;
  // Why the task's last conversion failed; empty when it did not.
  std::string LastError(int index) const;
  // What the task's last made file lacks and why (no cover); empty when nothing.
  std::string LastNote(int index) const;
  // The task leaves the list; later tasks move up one index. A running conversion of it is
  // cancelled (its partial file goes), and its end is not reported.
  bool DeleteTask(int index);
  int TaskCount() const { return static_cast<int>(tasks_.size()); }

  TTerminateEvent OnTerminate;
  ConversionProgressEvent OnProgress;
  // A task's conversion begins (index).
  Event<int /*index*/> OnStarted;

 private:
  enum class TaskState { kWaiting, kDue, kRunning, kFinished, kFailed };
  struct Task {
    uint64_t id = 0;
    TInputOptions input;
    std::optional<TOutputOptions> output;
    TaskState state = TaskState::kWaiting;
    std::string error;
    std::string note;
    // Shared with its running conversion.
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  };
  struct Job {
    uint64_t id = 0;
    TInputOptions input;
    TOutputOptions output;
    std::shared_ptr<std::atomic<bool>> cancel;
  };

  Status LoadModule();
  const Task* Find(int index) const;
  int ConversionLimit() const;
  void RunNext();
  void Ended(uint64_t id, const Status& status, const std::string& note);
  void Progressed(uint64_t id, int percent);
  void Work();

  Dispatcher& ui_;
  std::vector<Task> tasks_;
  uint64_t nextId_ = 1;
  // Set on the UI thread before the first task is queued, never changed after.
  const MediaModule* media_ = nullptr;
  bool loaded_ = false;
  int maxConversions_ = 1;
  int running_ = 0;
  bool runOpen_ = false;
  // Closures posted by the thread find out through this whether the converter still exists.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  // Made as the limit first needs them; they live as long as the converter.
  std::vector<std::thread> workers_;
  std::jthread moduleLoader_;
};

}  // namespace tunevale
