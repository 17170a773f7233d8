#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tunevale {

// An owned file descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept;
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// A listening Unix stream socket at the path, replacing a stale socket file; only the owner
// may connect.
std::optional<UniqueFd> ListenLocalSocket(const std::string& path);
std::optional<UniqueFd> ConnectLocalSocket(const std::string& path);
// Whether the connected peer runs as the same user as this process.
bool PeerIsSameUser(int fd);

// A negative timeout waits without limit. False on time-out, error or end of stream.
bool SendAll(int fd, std::string_view bytes, std::chrono::milliseconds timeout);
bool ReceiveExactly(int fd, void* buffer, size_t size, std::chrono::milliseconds timeout);

}  // namespace tunevale
