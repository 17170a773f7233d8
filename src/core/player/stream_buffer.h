#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pipeline/byte_source.h"

namespace tunevale {

// The bytes of one stream as they arrive: the network thread appends, the decoder reads at
// any offset it has (so it can seek back), waiting for bytes that are still on their way.
// Everything that arrived stays, up to a cap. A stream whose index is at its end (an M4A) may
// have its tail as well, fetched by a range of its own while the rest arrives.
class StreamBuffer final : public ByteSource {
 public:
  static constexpr std::uint64_t kDefaultCap = 256ull << 20;

  // fetchTail hears, on the reader's thread, of the first AskForTail.
  explicit StreamBuffer(std::function<void(std::uint64_t from)> fetchTail = {},
                        std::uint64_t cap = kDefaultCap)
      : fetchTail_(std::move(fetchTail)), cap_(cap) {}

  // The network side. Append is false once the buffer is closed or full: the transfer ends.
  bool Append(std::string_view block);
  void SetExpectedSize(std::uint64_t size);
  // The stream is complete; readers see its end after the last byte.
  void Finish();
  // The stream broke off; readers see the error after the last byte that came.
  void Fail(const std::string& error);
  // The tail's bytes, in order from where it was asked for; false once closed or full.
  bool AppendTail(std::string_view block);
  // The tail reached the stream's end. A tail that breaks off is no failure: the stream
  // brings the same bytes later.
  void FinishTail();
  // The reader's side has gone (a new stream or a stop): waits end, nothing more is taken.
  void Close();

  // The reader wants the bytes from offset to the end before those up to there.
  void AskForTail(std::uint64_t from);

  enum class ReadResult { kData, kEnd, kFailed, kClosed };
  // Copies up to size bytes from offset into data once at least one is there, or tells why
  // none will come. count is what was copied.
  ReadResult ReadAt(std::uint64_t offset, std::uint8_t* data, std::size_t size, std::size_t& count);
  // Exactly count bytes, waiting for them; false when they will not all come.
  bool Read(std::uint64_t offset, std::uint8_t* into, std::size_t count) override;

  std::uint64_t Arrived() const;
  // From the Content-Length, while the stream is open; the arrived size once finished.
  std::optional<std::uint64_t> ExpectedSize() const;
  bool Complete() const;
  bool Closed() const;
  std::string Error() const;

 private:
  bool InTail(std::uint64_t offset) const {
    return tailFrom_ && offset >= *tailFrom_ && offset - *tailFrom_ < tail_.size();
  }
  bool AfterTail(std::uint64_t offset) const {
    return tailDone_ && offset >= *tailFrom_ + tail_.size();
  }

  const std::function<void(std::uint64_t)> fetchTail_;
  const std::uint64_t cap_;
  mutable std::mutex mutex_;
  std::condition_variable grown_;
  std::vector<std::uint8_t> bytes_;
  std::optional<std::uint64_t> expected_;
  bool complete_ = false;
  bool closed_ = false;
  std::optional<std::string> error_;
  std::optional<std::uint64_t> tailFrom_;
  std::vector<std::uint8_t> tail_;
  bool tailDone_ = false;
};

}  // namespace tunevale
