#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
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

// The end of a task: its index in the converter's list and whether its file was written. After
// the last task of a run comes (-1, true).
using TTerminateEvent = Event<int /*index*/, bool /*finished*/>;

// The program's audio converter: a list of tasks, each an input and an output, converted one
// at a time in list order on the converter's own thread, so the UI never waits for one. Every
// operation, and OnTerminate, belongs to the UI thread; ends arrive through the dispatcher.
class TCCAVConverter {
 public:
  explicit TCCAVConverter(Dispatcher& ui);
  // Cancels a running conversion (its partial file goes) and waits for the thread.
  ~TCCAVConverter();
  TCCAVConverter(const TCCAVConverter&) = delete;
  TCCAVConverter& operator=(const TCCAVConverter&) = delete;

  // True when the libraries can do the conversions; a failure is looked into again next time.
  bool LoadLibraries();
  // Appends a task for the input and gives its index, or -1 (with the reason in error, when
  // given) when the file is not in the input's format.
  int AddInput(const TInputOptions& input, std::string* error = nullptr);
  bool SetOutput(int index, const TOutputOptions& output);
  // Converts every task that has an output and has not been converted yet (a failed one runs
  // again), in list order, and returns at once. A start during a run joins that run.
  void Start();
  std::optional<TOutputOptions> OutputOptions(int index) const;
  // Why the task's last conversion failed; empty when it did not.
  std::string LastError(int index) const;
  // The task leaves the list; later tasks move up one index. A running conversion of it goes
  // on, but its end is not reported.
  bool DeleteTask(int index);
  int TaskCount() const { return static_cast<int>(tasks_.size()); }

  TTerminateEvent OnTerminate;

 private:
  enum class TaskState { kWaiting, kDue, kRunning, kFinished, kFailed };
  struct Task {
    uint64_t id = 0;
    TInputOptions input;
    std::optional<TOutputOptions> output;
    TaskState state = TaskState::kWaiting;
    std::string error;
  };
  struct Job {
    uint64_t id = 0;
    TInputOptions input;
    TOutputOptions output;
  };

  const Task* Find(int index) const;
  void RunNext();
  void Ended(uint64_t id, const Status& status);
  void Work();

  Dispatcher& ui_;
  std::vector<Task> tasks_;
  uint64_t nextId_ = 1;
  bool loaded_ = false;
  bool converting_ = false;
  bool runOpen_ = false;
  // Closures posted by the thread find out through this whether the converter still exists.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Job> job_;
  bool stopping_ = false;
  std::atomic<bool> cancel_{false};
  std::thread thread_;
};

}  // namespace tunevale
