#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tunevale {

// The bytes of one stream as they arrive: the network thread appends, the decoder reads at
// any offset it has (so it can seek back), waiting for bytes that are still on their way.
// Everything that arrived stays, up to a cap.
class StreamBuffer {
 public:
  static constexpr std::uint64_t kDefaultCap = 256ull << 20;

  explicit StreamBuffer(std::uint64_t cap = kDefaultCap) : cap_(cap) {}

  // The network side. Append is false once the buffer is closed or full: the transfer ends.
  bool Append(std::string_view block);
  void SetExpectedSize(std::uint64_t size);
  // The stream is complete; readers see its end after the last byte.
  void Finish();
  // The stream broke off; readers see the error after the last byte that came.
  void Fail(const std::string& error);
  // The reader's side has gone (a new stream or a stop): waits end, nothing more is taken.
  void Close();

  enum class ReadResult { kData, kEnd, kFailed, kClosed };
  // Copies up to size bytes from offset into data once at least one is there, or tells why
  // none will come. count is what was copied.
  ReadResult ReadAt(std::uint64_t offset, std::uint8_t* data, std::size_t size, std::size_t& count);

  std::uint64_t Arrived() const;
  // From the Content-Length, while the stream is open; the arrived size once finished.
  std::optional<std::uint64_t> ExpectedSize() const;
  bool Complete() const;
  std::string Error() const;

 private:
  const std::uint64_t cap_;
  mutable std::mutex mutex_;
  std::condition_variable grown_;
  std::vector<std::uint8_t> bytes_;
  std::optional<std::uint64_t> expected_;
  bool complete_ = false;
  bool closed_ = false;
  std::optional<std::string> error_;
};

}  // namespace tunevale
