#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "util/dispatcher.h"
#include "util/status.h"

namespace tunevale {

// Writes whole files atomically on a thread of its own, one after another in the order asked,
// so that the UI thread never waits for the disk (fsync can take long on a busy one).
class FileWriterThread {
 public:
  using Content = std::function<std::string()>;
  using Done = std::function<void(const Status&)>;

  explicit FileWriterThread(Dispatcher& dispatcher);
  // Finishes the writes already asked for: none is lost at the exit.
  ~FileWriterThread();
  FileWriterThread(const FileWriterThread&) = delete;
  FileWriterThread& operator=(const FileWriterThread&) = delete;

  // content runs on the writer's thread and must not touch what the UI thread changes; done
  // runs on the dispatcher's thread once the file is in place or the write failed.
  void Write(std::string path, Content content, Done done);
  // Returns once every write asked for so far has ended.
  void WaitIdle();

 private:
  struct Job {
    std::string path;
    Content content;
    Done done;
  };
  void Run();

  Dispatcher& dispatcher_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> jobs_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace tunevale
