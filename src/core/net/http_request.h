#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The values that go into and come out of one HTTP request on the network thread.

namespace tunevale {

enum class HttpMethod { kGet, kPost };

// What a response without a Content-Length header may carry.
enum class UnknownLength {
  kAllowed,    // any body, read until the server closes
  kEmptyOnly,  // nothing: the first body byte ends the request as failed; an empty body is fine
  kRefused,    // the request fails whether a body follows or not
};

struct HttpLimits {
  std::chrono::milliseconds connectTimeout{20000};
  // A transfer that moves fewer than lowSpeedBytes a second for lowSpeedTime ends as failed;
  // this also ends a request to a server that accepts it and then says nothing.
  long lowSpeedBytes = 1;
  std::chrono::seconds lowSpeedTime{30};
  // A body written to a file (a stream) ends as failed instead when its average rate over
  // fileFloorTime stays below fileFloorBytes a second: a trickle holds no slot for ever.
  long fileFloorBytes = 1024;
  std::chrono::seconds fileFloorTime{60};
  long maxRedirects = 10;
  // A body kept whole in memory (a page, not one handed to a body sink) must come within this
  // time; 0 means no limit. A trickle that never stalls would otherwise hold its request for
  // ever.
  std::chrono::milliseconds pageTimeout{60000};
  // A body kept in memory that would grow beyond this fails; 0 means no cap.
  std::uint64_t maxMemoryBody = 32 * 1024 * 1024;
  // A file (counting the bytes a resume keeps) that would grow beyond this fails, an
  // announced length beyond it before a byte is written; 0 means no cap. A server that sends
  // zeros for ever would otherwise fill the disk.
  std::uint64_t maxFileBody = std::uint64_t{2} << 30;
};

struct HttpRequest {
  // http or https, with or without a port; a redirect may lead only to these schemes too.
  std::string url;
  HttpMethod method = HttpMethod::kGet;
  std::string body;  // sent with a POST
  // Extra "Name: value" lines; "Name:" keeps the library from sending a header of its own.
  std::vector<std::string> headers;
  std::string agent;   // no User-Agent when empty
  std::string accept;  // no Accept when empty
  std::string referer;
  std::string userName;
  std::string password;
  // Without the cache, proxies on the way are asked for a fresh copy.
  bool useCache = true;
  bool http10 = false;
  // The body is written to this file (created or truncated when the body begins, or at the
  // end when it is empty); without one it is kept in memory.
  std::optional<std::string> targetFile;
  // Without a target file: the body of a successful answer is handed over block by block, on
  // the network thread, as it arrives, and not kept; false ends the transfer as failed. An
  // HTTP error status's page is kept in memory as usual.
  std::function<bool(std::string_view block)> bodySink;
  // With a body sink: the answer's Content-Length, when it has one, on the network thread before
  // the first block, so that the receiver knows it as soon as the bytes.
  std::function<void(std::uint64_t length)> sinkLength;
  UnknownLength unknownLength = UnknownLength::kAllowed;
  // With a target file that already holds this many bytes, or a body sink that takes the rest:
  // asks for the rest only ("Range: bytes=N-"). A 206 whose Content-Range starts at N continues
  // the file; one that answers with the whole body (200) rewrites it from the start; any other
  // 206, and a 416, fail with kRangeMismatch and leave the file as it was. A body sink gets
  // that 206 only: a 200 fails as well.
  std::uint64_t resumeFrom = 0;
  // The size the resumed file must come to, when known: a 206 that would make it another size
  // belongs to another stream and fails with kRangeMismatch too.
  std::uint64_t wholeSize = 0;
  HttpLimits limits;
  // Progress is reported at most this often, and once more for the last bytes.
  std::chrono::milliseconds progressInterval{100};
};

struct HttpProgress {
  std::uint64_t received = 0;
  std::optional<std::uint64_t> contentLength;
  std::uint64_t resumedAt = 0;  // as in HttpResult
};

enum class HttpFailure {
  kNone,
  kBadUrl,
  kConnect,          // no such host, refused, broken connection, TLS handshake
  kTimedOut,         // no connection within the connect time-out, or below the low-speed limit
  kForbiddenScheme,  // a scheme other than http and https, also as a redirect target
  kTooManyRedirects,
  kTooLarge,       // the body would pass the memory or the file cap
  kRangeMismatch,  // a resume answered with another part than the rest of the file, or a 416
  kLengthMissing,  // no Content-Length where the request needs one
  kTruncated,      // the connection ended before the announced length
  kBadResponse,    // not HTTP, or a malformed header
  kFile,           // the target file cannot be created or written
  kOther,
};

struct [[nodiscard]] HttpResult {
  HttpFailure failure = HttpFailure::kNone;
  std::string error;  // what went wrong, for the log or the user
  long status = 0;    // of the last response, 0 when none came
  std::optional<std::uint64_t> contentLength;
  std::uint64_t received = 0;  // of this answer's body
  // Where this answer's body began in the target file: the resume offset when the server
  // sent only the rest, or when no body began (the file keeps what it held), else 0.
  std::uint64_t resumedAt = 0;
  std::string body;  // memory target only, and only when the transfer completed

  // The transfer ran to the end of the body; the status may still be an error page.
  bool Completed() const { return failure == HttpFailure::kNone; }
};

// Why a result is no usable answer: the transfer's own error, an HTTP error status (with the
// first line of a short text body, as a service gives its reason), or an empty body where one
// is needed. Empty when it is usable.
std::string UnusableAnswer(const std::string& url, const HttpResult& result, bool needsBody);

}  // namespace tunevale
