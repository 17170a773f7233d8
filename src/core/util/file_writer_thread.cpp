/*
 * Runs one background thread that takes write jobs from a queue under mutex_, builds each file's
 * content, writes it with WriteFileAtomically and posts the status through the dispatcher. The
 * thread leaves only when stop_ is set and the queue is empty.
 */
#include "util/file_writer_thread.h"

#include "util/files.h"

namespace tunevale {

FileWriterThread::FileWriterThread(Dispatcher& dispatcher)
    : dispatcher_(dispatcher), thread_([this] { Run(); }) {}

FileWriterThread::~FileWriterThread() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void FileWriterThread::Write(std::string path, Content content, Done done) {
  {
    const std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(path), std::move(content), std::move(done)});
  }
  wake_.notify_one();
}

void FileWriterThread::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void FileWriterThread::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    // With jobs still queued, stop_ does not end the loop: the destructor's join waits for them.
    if (jobs_.empty()) return;  // stopping, with nothing left to write
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    // The lock is free during the write, so Write and WaitIdle do not wait for the disk.
    lock.unlock();
    Status status = WriteFileAtomically(job.path, job.content());
    if (job.done) dispatcher_.Post([done = std::move(job.done), status] { done(status); });
    lock.lock();
    // busy_ goes false under the same lock as the queue, so WaitIdle cannot return while a popped
    // job is still being written.
    busy_ = false;
    idle_.notify_all();
  }
}

}  // namespace tunevale
