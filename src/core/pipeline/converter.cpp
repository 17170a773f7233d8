/*
 * Runs conversion tasks on worker threads. The UI thread owns the task list: Start moves tasks
 * from waiting to due, and RunNext moves due tasks to running by queuing a Job under the mutex and
 * waking a worker. Workers take jobs from the shared deque, run the media module's transcodeAudio,
 * and post progress and the end back through the dispatcher. There Ended records the result,
 * raises OnTerminate and starts the next due task. Tasks are found again by id, not by index,
 * because deletions shift indexes.
 */
#include "pipeline/converter.h"

#include <algorithm>

#include "pipeline/media_container.h"
#include "pipeline/media_module.h"
#include "platform/thread_priority.h"

namespace tunevale {

TCCAVConverter::TCCAVConverter(Dispatcher& ui) : ui_(ui) {}

TCCAVConverter::~TCCAVConverter() {
  {
    std::lock_guard lock(mutex_);
    // stopping_ is set under the mutex so a worker about to wait on wake_ cannot miss it.
    stopping_ = true;
  }
  // Cancelling the running conversions lets workers return from transcodeAudio so they can be
  // joined.
  for (Task& task : tasks_) *task.cancel = true;
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void TCCAVConverter::SetMaxConversions(int count) {
  // A negative count becomes 0 (one per core), and a raised limit may start due tasks at once.
  maxConversions_ = std::max(count, 0);
  RunNext();
}

int TCCAVConverter::ConversionLimit() const {
  if (maxConversions_ > 0) return maxConversions_;
  // hardware_concurrency may report 0, so at least one conversion always runs.
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

Status TCCAVConverter::LoadModule() {
  std::string error;
  if (!media_) media_ = LoadMediaModule(error);
  return media_ ? Status::Ok() : Status::Error("Cannot convert: " + error);
}

Status TCCAVConverter::LoadLibraries() {
  if (!loaded_) {
    if (Status module = LoadModule(); !module) return module;
    // loaded_ stays false after a failure, so the next call tries the module and the library check
    // again.
    loaded_ = media_->loadConverterLibraries();
  }
  return loaded_ ? Status::Ok() : Status::Error("The FFmpeg libraries cannot convert audio");
}

void TCCAVConverter::LoadModuleInBackground() {
  if (media_ || moduleLoader_.joinable()) return;
  moduleLoader_ = std::jthread([] {
    // A module that cannot be loaded is told by the first conversion, which tries again.
    std::string error;
    // The result is not kept here; media_ is only set by LoadModule on the UI thread.
    static_cast<void>(LoadMediaModule(error));
  });
}

int TCCAVConverter::AddInput(const TInputOptions& input, std::string* error) {
  Status status = LoadModule();
  if (status) status = ExamineInputFile(input.fileName, false).status;
  if (!status) {
    if (error) *error = status.error;
    return -1;
  }
  Task task;
  // Ids are never reused, so a late end or progress for a deleted task matches no task.
  task.id = nextId_++;
  task.input = input;
  tasks_.push_back(std::move(task));
  return TaskCount() - 1;
}

const TCCAVConverter::Task* TCCAVConverter::Find(int index) const {
  return index >= 0 && index < TaskCount() ? &tasks_[index] : nullptr;
}

bool TCCAVConverter::SetOutput(int index, const TOutputOptions& output) {
  if (!Find(index)) return false;
  tasks_[index].output = output;
  return true;
}

std::optional<TOutputOptions> TCCAVConverter::OutputOptions(int index) const {
  const Task* task = Find(index);
  return task ? task->output : std::nullopt;
}

std::string TCCAVConverter::LastError(int index) const {
  const Task* task = Find(index);
  return task ? task->error : std::string();
}

std::string TCCAVConverter::LastNote(int index) const {
  const Task* task = Find(index);
  return task ? task->note : std::string();
}

bool TCCAVConverter::DeleteTask(int index) {
  if (!Find(index)) return false;
  *tasks_[index].cancel = true;
  tasks_.erase(tasks_.begin() + index);
  return true;
}

void TCCAVConverter::Start() {
  for (Task& task : tasks_) {
    // Failed tasks run again; a task without an output waits for SetOutput and a later Start.
    if (task.output && (task.state == TaskState::kWaiting || task.state == TaskState::kFailed)) {
      task.state = TaskState::kDue;
      // runOpen_ marks a run whose close, OnTerminate(-1, true), is raised once nothing is
      // running.
      runOpen_ = true;
    }
  }
  RunNext();
}

void TCCAVConverter::RunNext() {
  const int limit = ConversionLimit();
  std::vector<int> started;
  for (Task& task : tasks_) {
    // running_ counts jobs handed to workers and not yet ended; once it reaches the limit, the
    // remaining due tasks wait for an Ended.
    if (running_ >= limit) break;
    if (task.state != TaskState::kDue) continue;
    task.state = TaskState::kRunning;
    ++running_;
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(Job{task.id, task.input, *task.output, task.cancel});
      // Every running conversion has a worker of its own.
      if (static_cast<int>(workers_.size()) < running_) workers_.emplace_back([this] { Work(); });
    }
    wake_.notify_one();
    // The index is taken from the element's position in the vector.
    started.push_back(static_cast<int>(&task - tasks_.data()));
  }
  // Told after the walk, which a listener's calls must not disturb.
  for (const int index : started) OnStarted(index);
  // Two tasks in a run give their own OnTerminate calls, then (-1, true) after the second one
  // ends.
  if (runOpen_ && running_ == 0) {
    runOpen_ = false;
    OnTerminate(-1, true);
  }
}

void TCCAVConverter::Ended(uint64_t id, const Status& status, const std::string& note) {
  // The slot is freed before the lookup, so the end of a deleted task still lets the next due task
  // start.
  --running_;
  for (int index = 0; index < TaskCount(); ++index) {
    Task& task = tasks_[index];
    if (task.id != id) continue;
    task.state = status ? TaskState::kFinished : TaskState::kFailed;
    task.error = status.error;
    task.note = note;
    OnTerminate(index, status.ok);
    break;
  }
  RunNext();
}

void TCCAVConverter::Progressed(uint64_t id, int percent) {
  for (int index = 0; index < TaskCount(); ++index) {
    if (tasks_[index].id != id) continue;
    // Progress for a task that is no longer running is dropped.
    if (tasks_[index].state == TaskState::kRunning) OnProgress(index, percent);
    return;
  }
}

void TCCAVConverter::Work() {
  LowerCurrentThreadPriority();
  std::unique_lock lock(mutex_);
  for (;;) {
    // The wait releases the lock and re-checks the condition after any wake.
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    const Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // The lock is released during the conversion so other workers and RunNext can use the queue.
    lock.unlock();
    std::string note;
    // Each posted closure holds a weak pointer to alive_, which expires with the converter, so a
    // closure run after destruction does nothing.
    const auto progress = [this, alive = std::weak_ptr<bool>(alive_), id = job.id](int percent) {
      ui_.Post([this, alive, id, percent] {
        if (alive.lock()) Progressed(id, percent);
      });
    };
    const Status status =
        media_->transcodeAudio(job.input, job.output, *job.cancel, note, progress);
    ui_.Post([this, alive = std::weak_ptr<bool>(alive_), id = job.id, status, note] {
      if (alive.lock()) Ended(id, status, note);
    });
    lock.lock();
  }
}

}  // namespace tunevale
