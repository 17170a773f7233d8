/*
 * Runs a loopback HTTP server for tests that answers each path with a scripted reply and records
 * every request it reads. The constructor binds a port the system picks and starts an acceptor
 * thread. Each accepted connection gets its own thread, which reads one request, records it, picks
 * the reply and sends it, then closes. The replies, the recorded requests and the stop flag are
 * shared under mutex_. The destructor sets the flag and wakes every pause before it joins the
 * threads, so slow or silent replies end promptly.
 */
#include "support/scripted_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace tunevale::test {

namespace {

using namespace std::chrono_literals;

// Reading a connection's request and sending its whole reply share one deadline this far from the
// start of Answer.
constexpr auto kConnectionLife = 60s;
// A head still unfinished beyond this size is refused; the check runs before each read, so up to
// one more buffer can arrive.
constexpr std::size_t kMaxRequestHead = 64 * 1024;
// The block size used when a reply's blockSize is not positive.
constexpr std::size_t kLargeBlock = 1024 * 1024;

// Header names compare without regard to case, e.g. "content-length" matches "Content-Length".
bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// An unlisted code gets the phrase "Status", e.g. "HTTP/1.1 418 Status".
std::string ReasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

// Waits until the socket can be read or the deadline passes; false on time-out.
bool WaitReadable(int fd, std::chrono::steady_clock::time_point deadline,
                  const std::atomic<bool>& stopping) {
  while (!stopping && std::chrono::steady_clock::now() < deadline) {
    pollfd entry{fd, POLLIN, 0};
    // Polls in 50 ms slices, so a stop is noticed within that time.
    if (::poll(&entry, 1, 50) > 0) return true;
  }
  return false;
}

}  // namespace

ScriptedReply Redirect(const std::string& location, int status) {
  ScriptedReply reply;
  reply.status = status;
  reply.headers.push_back("Location: " + location);
  // A short body, so the redirect also carries a Content-Length of 5.
  reply.body = "moved";
  return reply;
}

std::string ClosedPortUrl() {
  // A port the system just handed out and that nobody took since.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
}

std::string PatternBytes(std::uint64_t offset, std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t k = 0; k < count; ++k) {
    // The pattern depends only on the offset, e.g. 300 gives 300 % 251 = 49 and 65536 gives 25 + 1
    // = 26; the char cast keeps the low eight bits.
    const std::uint64_t at = offset + k;
    // Neither a block size nor a power of two repeats it, so a shifted or repeated block shows.
    bytes[k] = static_cast<char>(at % 251 + (at >> 16));
  }
  return bytes;
}

// The first header with that name, in arrival order, wins; nullopt when none has it.
std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (SameLetters(key, name)) return value;
  }
  return std::nullopt;
}

ScriptedHttpServer::ScriptedHttpServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The zeroed port asks the system to pick one, which getsockname then reads back.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener_, 64) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener_ >= 0) ::close(listener_);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { AcceptConnections(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
  {
    std::lock_guard lock(mutex_);
    // Set under mutex_ so that a Pause checking the flag under the same lock cannot miss the
    // notify.
    stopping_ = true;
  }
  stopped_.notify_all();
  // The acceptor is joined first because only it appends to connections_; after that the vector no
  // longer changes.
  acceptor_.join();
  for (auto& connection : connections_) connection.join();
  ::close(listener_);
}

// Replaces any reply already set for the path; later requests get the new one.
void ScriptedHttpServer::Serve(const std::string& path, ScriptedReply reply) {
  std::lock_guard lock(mutex_);
  replies_[path] = std::move(reply);
}

std::string ScriptedHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<RecordedRequest> ScriptedHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  // A copy, so the caller can read it while connections keep adding.
  return requests_;
}

void ScriptedHttpServer::AcceptConnections() {
  while (!Stopping()) {
    pollfd entry{listener_, POLLIN, 0};
    if (::poll(&entry, 1, 50) <= 0) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Each connection thread closes its own socket once Answer returns.
    connections_.emplace_back([this, fd] {
      Answer(fd);
      ::close(fd);
    });
  }
}

void ScriptedHttpServer::Answer(int fd) {
  const Deadline deadline = std::chrono::steady_clock::now() + kConnectionLife;
  const auto request = ReadRequest(fd, deadline);
  // A request that cannot be read or parsed is not recorded and gets no reply.
  if (!request) return;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(*request);
  }
  // The request is recorded before the reply goes out, so a client that got its reply finds its
  // request in Requests().
  SendReply(fd, ReplyFor(request->target), deadline);
}

std::optional<RecordedRequest> ScriptedHttpServer::ReadRequest(int fd, Deadline deadline) {
  std::string data;
  std::size_t headEnd = std::string::npos;
  while (headEnd == std::string::npos) {
    if (data.size() > kMaxRequestHead || !WaitReadable(fd, deadline, stopping_)) return {};
    char buffer[4096];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) return {};
    data.append(buffer, static_cast<std::size_t>(got));
    // Whatever does not start like a request line (a TLS hello, say) is closed at once.
    if (!std::isupper(static_cast<unsigned char>(data[0]))) return {};
    headEnd = data.find("\r\n\r\n");
  }

  RecordedRequest request;
  std::size_t lineStart = 0;
  std::size_t lineEnd = data.find("\r\n");
  const std::string requestLine = data.substr(0, lineEnd);
  const auto firstBlank = requestLine.find(' ');
  const auto secondBlank = requestLine.find(' ', firstBlank + 1);
  // A request line such as "GET /a?x=1 HTTP/1.1" gives method "GET", target "/a?x=1" and version
  // "HTTP/1.1"; with fewer than two blanks it is refused.
  if (firstBlank == std::string::npos || secondBlank == std::string::npos) return {};
  request.method = requestLine.substr(0, firstBlank);
  request.target = requestLine.substr(firstBlank + 1, secondBlank - firstBlank - 1);
  request.version = requestLine.substr(secondBlank + 1);
  // The last header line ends at headEnd itself, which ends the loop; lines without a colon are
  // skipped.
  while (lineEnd < headEnd) {
    lineStart = lineEnd + 2;
    lineEnd = data.find("\r\n", lineStart);
    const std::string line = data.substr(lineStart, lineEnd - lineStart);
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    // Only leading blanks are removed from the value; trailing ones are kept.
    const auto valueStart = line.find_first_not_of(' ', colon + 1);
    request.headers.emplace_back(line.substr(0, colon),
                                 valueStart == std::string::npos ? "" : line.substr(valueStart));
  }

  // Bytes that came with the head after the blank line already belong to the body.
  request.body = data.substr(headEnd + 4);
  // Without a Content-Length the body is whatever came with the head, and nothing more is waited
  // for.
  const std::size_t bodySize = std::stoul(request.Header("Content-Length").value_or("0"));
  while (request.body.size() < bodySize) {
    if (!WaitReadable(fd, deadline, stopping_)) return {};
    char buffer[4096];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) return {};
    request.body.append(buffer, static_cast<std::size_t>(got));
  }
  return request;
}

ScriptedReply ScriptedHttpServer::ReplyFor(const std::string& target) const {
  std::lock_guard lock(mutex_);
  auto found = replies_.find(target);
  // The exact target wins; otherwise the target without its query is tried, e.g. "/file?x=1" falls
  // back to "/file".
  if (found == replies_.end()) found = replies_.find(target.substr(0, target.find('?')));
  if (found != replies_.end()) return found->second;
  ScriptedReply missing;
  missing.status = 404;
  missing.body = "no such path";
  return missing;
}

void ScriptedHttpServer::SendReply(int fd, const ScriptedReply& reply, Deadline deadline) {
  // A raw reply goes out as given, with no delay, head or pacing.
  if (reply.raw) {
    SendAll(fd, *reply.raw, deadline);
    return;
  }
  if (!Pause(reply.delay, deadline)) return;
  if (reply.silent) {
    // A silent reply keeps the connection open without sending anything until the deadline or a
    // stop.
    Pause(kConnectionLife, deadline);
    return;
  }
  // The pattern bytes follow the body, so the length counts both.
  const std::uint64_t total = reply.body.size() + reply.patternBytes;
  std::string head =
      "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonPhrase(reply.status) + "\r\n";
  for (const std::string& line : reply.headers) head += line + "\r\n";
  if (!reply.omitContentLength) {
    // contentLength replaces the computed value, so the header can differ from what is sent.
    head += "Content-Length: " + reply.contentLength.value_or(std::to_string(total)) + "\r\n";
  }
  head += "Connection: close\r\n\r\n";
  if (!SendAll(fd, head, deadline)) return;

  // closeAfter cuts the body short, e.g. total 1000 with closeAfter 300 sends 300 bytes and then
  // the connection closes.
  const std::uint64_t end = std::min(total, reply.closeAfter.value_or(total));
  const std::size_t block = reply.blockSize > 0 ? reply.blockSize : kLargeBlock;
  for (std::uint64_t offset = 0; offset < end;) {
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(block, end - offset));
    std::string bytes;
    if (offset < reply.body.size()) bytes = reply.body.substr(offset, count);
    // Pattern offsets count from the end of the body, e.g. a 10-byte body in blocks of 4: at
    // offset 8 two body bytes and pattern bytes 0 and 1 are sent, and at offset 12 the pattern
    // starts at 2; inside the body the pattern count is zero.
    const std::uint64_t patternStart = offset + bytes.size() - reply.body.size();
    bytes += PatternBytes(patternStart, count - bytes.size());
    if (!SendAll(fd, bytes, deadline)) return;
    offset += count;
    // The pause follows every block, including the last.
    if (!Pause(reply.blockPause, deadline)) return;
  }
}

bool ScriptedHttpServer::SendAll(int fd, std::string_view bytes, Deadline deadline) {
  while (!bytes.empty()) {
    if (Stopping() || std::chrono::steady_clock::now() >= deadline) return false;
    pollfd entry{fd, POLLOUT, 0};
    if (::poll(&entry, 1, 50) <= 0) continue;
    // MSG_NOSIGNAL makes a closed peer give an error instead of raising SIGPIPE.
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool ScriptedHttpServer::Pause(std::chrono::milliseconds pause, Deadline deadline) {
  // A zero pause takes no lock and only reports whether the server is stopping.
  if (pause.count() == 0) return !Stopping();
  std::unique_lock lock(mutex_);
  // Wakes at the earlier of the pause's end and the connection deadline, or at once when the
  // destructor notifies.
  const Deadline until = std::min(deadline, std::chrono::steady_clock::now() + pause);
  stopped_.wait_until(lock, until, [this] { return Stopping(); });
  // False when stopping or when the connection's deadline has passed, e.g. a delay longer than
  // kConnectionLife ends the reply before its head is sent.
  return !Stopping() && std::chrono::steady_clock::now() < deadline;
}

}  // namespace tunevale::test
