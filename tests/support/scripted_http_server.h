#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tunevale::test {

// What the server answers on one path. The defaults give "200 OK" with the body and its
// true Content-Length.
struct ScriptedReply {
  int status = 200;
  std::vector<std::string> headers = {};  // extra "Name: value" lines
  std::string body = {};
  // This many bytes of PatternBytes follow the body, made while they are sent.
  std::uint64_t patternBytes = 0;
  // The Content-Length value to send instead of the true one, or none at all.
  std::optional<std::string> contentLength = {};
  bool omitContentLength = false;
  std::chrono::milliseconds delay{0};  // before the answer
  // The body goes out in blocks of this size (0: large ones) with this pause after each.
  std::size_t blockSize = 0;
  std::chrono::milliseconds blockPause{0};
  // The connection is closed after this many body bytes.
  std::optional<std::uint64_t> closeAfter = {};
  // Reads the request and says nothing until the server stops.
  bool silent = false;
  // These bytes instead of an HTTP answer.
  std::optional<std::string> raw = {};
};

ScriptedReply Redirect(const std::string& location, int status = 302);

// An address on 127.0.0.1 where nothing listens.
std::string ClosedPortUrl();

// Bytes offset .. offset+count of the endless pattern that patternBytes sends.
std::string PatternBytes(std::uint64_t offset, std::size_t count);

struct RecordedRequest {
  std::string method;
  std::string target;
  std::string version;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name, letters compared without regard to case.
  std::optional<std::string> Header(std::string_view name) const;
};

// An HTTP server on a free 127.0.0.1 port that answers each path as scripted: one answer per
// connection, then the connection is closed. Anything it does ends when it is destroyed, and
// no connection lives longer than a minute.
class ScriptedHttpServer {
 public:
  ScriptedHttpServer();
  ~ScriptedHttpServer();
  ScriptedHttpServer(const ScriptedHttpServer&) = delete;
  ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

  // For the exact request target, or for its path when no target matches; other paths get
  // a 404.
  void Serve(const std::string& path, ScriptedReply reply);
  int Port() const { return port_; }
  // "http://127.0.0.1:PORT" + path.
  std::string Url(const std::string& path) const;
  std::vector<RecordedRequest> Requests() const;

 private:
  using Deadline = std::chrono::steady_clock::time_point;

  void AcceptConnections();
  void Answer(int fd);
  std::optional<RecordedRequest> ReadRequest(int fd, Deadline deadline);
  ScriptedReply ReplyFor(const std::string& target) const;
  void SendReply(int fd, const ScriptedReply& reply, Deadline deadline);
  bool SendAll(int fd, std::string_view bytes, Deadline deadline);
  // False when the server stops (or the deadline comes) first.
  bool Pause(std::chrono::milliseconds pause, Deadline deadline);
  bool Stopping() const { return stopping_; }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  std::map<std::string, ScriptedReply> replies_;
  std::vector<RecordedRequest> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace tunevale::test
