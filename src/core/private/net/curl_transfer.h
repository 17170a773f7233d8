#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "net/http_request.h"
#include "net/rate_budget.h"

namespace tunevale {

// One request as a libcurl easy handle: its options, where its body goes, its progress and
// its result. Lives on the network thread.
class CurlTransfer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit CurlTransfer(HttpRequest request);
  ~CurlTransfer();
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  // Not OK when the handle could not be made ready; Finish then tells why.
  CURLcode SetupResult() const { return setupResult_; }
  CURL* Handle() const { return easy_; }
  const std::optional<std::string>& TargetFile() const { return request_.targetFile; }
  // Before the transfer starts: reads small enough that a limited transfer takes its bytes
  // evenly rather than a large block and then a long pause.
  void ReadInSmallBlocks();
  // At most this many bytes a second from here on; 0: no limit. Over its budget the transfer
  // pauses: the library stops reading, and the sender is slowed down by the connection.
  void SetRateLimit(std::uint64_t bytesPerSecond);
  // Goes on with a transfer that its limit paused, once its budget allows.
  void ResumeWhenDue(Clock::time_point now);
  // When a paused transfer may go on.
  std::optional<Clock::time_point> ResumeDue() const;

  // The bytes received since the last report, once the interval has passed since it (at
  // once for the first); with last, whatever is unreported.
  std::optional<HttpProgress> TakeProgress(Clock::time_point now, bool last);
  // When TakeProgress will next have something to say.
  std::optional<Clock::time_point> NextProgressDue() const;

  // Closes the target and gives the outcome of the transfer that ended with code.
  HttpResult Finish(CURLcode code);

 private:
  template <typename Value>
  void Set(CURLoption option, Value value);
  void SetHeaders();

  static size_t OnData(char* data, size_t size, size_t count, void* self);
  bool Receive(const char* data, size_t size);
  // Checks the length rules and opens the target file, at the first byte or at the end of an
  // empty body; false with failure_ set.
  bool BeginBody(bool bytesFollow);
  // Whether an answer with this status continues or replaces the target file, or is the rest a
  // body sink asked for; sets resumedAt_. False, with failure_ set, for a 206 of another range
  // or whole size or a 416, and for a sink a 200.
  bool ResumeFits(long status);
  bool CloseFile();
  // The first failure stays: it is the cause, what follows is its echo.
  void Fail(HttpFailure failure, std::string error);
  void FailOnFile(const char* what);
  void ReadContentLength();
  // Where the last request went: a redirect target too, even a refused one.
  std::string EffectiveUrl() const;
  HttpFailure Classify(CURLcode code) const;

  HttpRequest request_;
  const std::string shownUrl_;  // in messages
  CURL* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
  CURLcode setupResult_ = CURLE_OK;
  char errorBuffer_[CURL_ERROR_SIZE] = {};

  bool bodyBegun_ = false;
  std::FILE* file_ = nullptr;
  bool sinking_ = false;  // the body goes to the request's sink
  std::string body_;
  std::uint64_t received_ = 0;
  std::uint64_t resumedAt_ = 0;
  std::optional<std::uint64_t> contentLength_;
  HttpFailure failure_ = HttpFailure::kNone;
  std::string failureText_;

  std::optional<RateBudget> budget_;
  bool paused_ = false;

  std::uint64_t reported_ = 0;
  std::optional<Clock::time_point> lastReport_;
};

}  // namespace tunevale
