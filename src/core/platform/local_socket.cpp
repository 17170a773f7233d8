/*
 * Unix stream sockets at a file path for talk between local processes, with UniqueFd closing each
 * descriptor exactly once. ListenLocalSocket and ConnectLocalSocket build the address the same
 * way. Once a socket is connected, SendAll and ReceiveExactly move whole buffers under one
 * deadline, waiting through WaitReady, and PeerIsSameUser checks who is on the other end.
 */
#include "platform/local_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tunevale {

// The source is left at -1 so that its destructor closes nothing.
UniqueFd::UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

std::optional<sockaddr_un> AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path and its terminating NUL must fit in sun_path; an empty path is refused too.
  if (path.empty() || path.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// Waits until the descriptor is ready; the remaining time shrinks with each wait.
bool WaitReady(int fd, short events, std::chrono::steady_clock::time_point deadline,
               bool unlimited) {
  for (;;) {
    int waitMs = -1;
    if (!unlimited) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      // A poll that timed out loops back here and ends in false once no time is left.
      if (left.count() <= 0) return false;
      waitMs = static_cast<int>(left.count());
    }
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, waitMs);
    if (ready > 0) return true;
    // An interrupted poll is repeated with the time now left.
    if (ready < 0 && errno != EINTR) return false;
  }
}

}  // namespace

std::optional<UniqueFd> ListenLocalSocket(const std::string& path) {
  const auto address = AddressOf(path);
  if (!address) return std::nullopt;
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) return std::nullopt;
  ::unlink(path.c_str());
  // An old socket file at the path was removed just before, since bind fails on a path that
  // exists.
  if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    return std::nullopt;
  }
  ::chmod(path.c_str(), 0600);
  // The socket file was narrowed to its owner just before, so other users cannot connect; up to 8
  // connections may wait.
  if (::listen(fd.Get(), 8) != 0) return std::nullopt;
  return fd;
}

std::optional<UniqueFd> ConnectLocalSocket(const std::string& path) {
  const auto address = AddressOf(path);
  if (!address) return std::nullopt;
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) return std::nullopt;
  if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    return std::nullopt;
  }
  return fd;
}

bool PeerIsSameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  // SO_PEERCRED gives the peer's credentials from when it connected, compared here with this
  // process's real user id.
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

bool SendAll(int fd, std::string_view bytes, std::chrono::milliseconds timeout) {
  // A negative timeout puts the deadline in the past, but WaitReady ignores it when unlimited.
  const bool unlimited = timeout.count() < 0;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!bytes.empty()) {
    if (!WaitReady(fd, POLLOUT, deadline, unlimited)) return false;
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that ends the
    // process.
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    // Zero bytes sent counts as failure, so the loop cannot spin.
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

bool ReceiveExactly(int fd, void* buffer, size_t size, std::chrono::milliseconds timeout) {
  const bool unlimited = timeout.count() < 0;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto* out = static_cast<char*>(buffer);
  while (size > 0) {
    if (!WaitReady(fd, POLLIN, deadline, unlimited)) return false;
    const ssize_t got = ::recv(fd, out, size, 0);
    if (got < 0 && errno == EINTR) continue;
    // Zero means the peer closed before all size bytes came, so the receive fails.
    if (got <= 0) return false;
    out += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace tunevale
