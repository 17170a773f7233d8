/*
 * Keeps every arrived byte of one stream under one mutex, with one condition variable woken by
 * each change that could end a reader's wait. The network side calls Append and SetExpectedSize,
 * then Finish or Fail. Once AskForTail has set its start, a separate tail range goes into its own
 * vector through AppendTail and FinishTail. ReadAt serves an offset from the main bytes first,
 * then from the tail, and otherwise reports end, failure or close; Read repeats it until the count
 * is filled.
 */
#include "player/stream_buffer.h"

#include <algorithm>
#include <cstring>

namespace tunevale {

bool StreamBuffer::Append(std::string_view block) {
  {
    std::lock_guard lock(mutex_);
    // A refused block ends the transfer; once error_ is set, later blocks are refused too, so
    // readers see the error right after the last byte kept.
    if (closed_ || complete_ || error_) return false;
    if (bytes_.size() + block.size() > cap_) {
      // With the default cap, 256 MiB shifted right by 20 gives 256 in the message.
      error_ = "the stream is larger than " + std::to_string(cap_ >> 20) + " MiB";
      grown_.notify_all();
      return false;
    }
    bytes_.insert(bytes_.end(), block.begin(), block.end());
  }
  grown_.notify_all();
  return true;
}

void StreamBuffer::SetExpectedSize(std::uint64_t size) {
  std::lock_guard lock(mutex_);
  expected_ = size;
  // Saves growing step by step; a lying header costs no more than the cap.
  if (size <= cap_) bytes_.reserve(static_cast<std::size_t>(size));
}

void StreamBuffer::Finish() {
  {
    std::lock_guard lock(mutex_);
    // A stream that has already failed stays failed: Finish after Fail does not turn the error
    // into an end.
    if (!error_) complete_ = true;
  }
  grown_.notify_all();
}

void StreamBuffer::Fail(const std::string& error) {
  {
    std::lock_guard lock(mutex_);
    // The first outcome wins, so a Fail after Finish is ignored.
    if (!complete_ && !error_) error_ = error;
  }
  grown_.notify_all();
}

bool StreamBuffer::AppendTail(std::string_view block) {
  {
    std::lock_guard lock(mutex_);
    // Without an earlier AskForTail there is no tail to append to, and the cap counts main and
    // tail bytes together.
    if (closed_ || !tailFrom_ || bytes_.size() + tail_.size() + block.size() > cap_) return false;
    tail_.insert(tail_.end(), block.begin(), block.end());
  }
  grown_.notify_all();
  return true;
}

void StreamBuffer::FinishTail() {
  {
    std::lock_guard lock(mutex_);
    if (tailFrom_) tailDone_ = true;
  }
  grown_.notify_all();
}

void StreamBuffer::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  grown_.notify_all();
}

void StreamBuffer::AskForTail(std::uint64_t from) {
  {
    std::lock_guard lock(mutex_);
    // Only the first request sets the start; fetchTail_ is called after the lock is released, so
    // the callback runs without the mutex held.
    if (tailFrom_ || closed_) return;
    tailFrom_ = from;
  }
  if (fetchTail_) fetchTail_(from);
}

StreamBuffer::ReadResult StreamBuffer::ReadAt(std::uint64_t offset, std::uint8_t* data,
                                              std::size_t size, std::size_t& count) {
  count = 0;
  std::unique_lock lock(mutex_);
  // Wakes only when the offset can be answered: the main bytes or the tail cover it, the tail has
  // ended before it, or the stream is closed, complete or failed.
  grown_.wait(lock, [&] {
    return closed_ || complete_ || error_ || offset < bytes_.size() || InTail(offset) ||
           AfterTail(offset);
  });
  if (closed_) return ReadResult::kClosed;
  // Example: with 1000 main bytes, offset 900 and size 500, 100 bytes are copied.
  if (offset < bytes_.size()) {
    count = static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes_.size() - offset));
    std::memcpy(data, bytes_.data() + offset, count);
    return ReadResult::kData;
  }
  if (InTail(offset)) {
    // Example: a tail from 5000 holding 300 bytes, read at offset 5100, starts 100 bytes into the
    // tail and copies at most 200.
    const std::uint64_t at = offset - *tailFrom_;
    count = static_cast<std::size_t>(std::min<std::uint64_t>(size, tail_.size() - at));
    std::memcpy(data, tail_.data() + at, count);
    return ReadResult::kData;
  }
  // An offset past a finished tail is the stream's end even while the main bytes still arrive;
  // otherwise, with the stream not complete, the wait ended on error_.
  return complete_ || AfterTail(offset) ? ReadResult::kEnd : ReadResult::kFailed;
}

bool StreamBuffer::Read(std::uint64_t offset, std::uint8_t* into, std::size_t count) {
  while (count > 0) {
    std::size_t got = 0;
    // A partial copy moves on to the next offset; any answer but data means the rest will not
    // come.
    if (ReadAt(offset, into, count, got) != ReadResult::kData) return false;
    offset += got;
    into += got;
    count -= got;
  }
  return true;
}

std::uint64_t StreamBuffer::Arrived() const {
  std::lock_guard lock(mutex_);
  return bytes_.size();
}

std::optional<std::uint64_t> StreamBuffer::ExpectedSize() const {
  std::lock_guard lock(mutex_);
  // Once complete, the size that actually arrived replaces the header's value.
  if (complete_) return bytes_.size();
  return expected_;
}

bool StreamBuffer::Complete() const {
  std::lock_guard lock(mutex_);
  return complete_;
}

bool StreamBuffer::Closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

std::string StreamBuffer::Error() const {
  std::lock_guard lock(mutex_);
  return error_.value_or(std::string());
}

}  // namespace tunevale
