#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/http_request.h"
#include "net/network_thread.h"

namespace tunevale {

// What one step of a download task asks for.
struct HttpDownloadParams {
  std::string AcceptTypes;
  std::string Agent;  // no User-Agent when empty
  std::string URL;
  std::string FileName;  // the target in to-file mode
  std::string UserName;
  std::string Password;
  std::string PostQuery;  // when not empty the step is a POST of this form body
  std::string Referer;
  bool BinaryData = false;  // refuse an answer without Content-Length
  bool UseCache = false;
  bool ToFile = false;  // to the file FileName, or into StringResult
  // Bytes of FileName that the first try keeps, asking for the rest with a Range request; a
  // server that sends the whole body again overwrites them.
  std::uint64_t ResumeFrom = 0;
  // What the whole file comes to, when an earlier answer told it: a resume that would make it
  // another size starts the file over.
  std::uint64_t WholeSize = 0;
  HttpLimits Limits;
  // A transfer that stalls or loses its connection is tried again, up to this many tries in
  // all, after a pause that doubles from RetryPause; a file goes on where it stopped when the
  // server sends that range, and starts over when it sends another or refuses (416).
  int MaxAttempts = 4;
  std::chrono::milliseconds RetryPause{1000};
};

enum class TransferState { kIdle, kRunning, kFinished, kFailed, kAborted };

// One HTTP transfer of one step of a download task, run on the network thread. Create it,
// set the handlers, Start it; the owner reads the results in OnEnd (or later) and may
// destroy the worker there.
//
// Result: a to-file step succeeds when the body came whole and its length equals the
// Content-Length (an answer without one succeeds only when empty); a to-memory step when the
// body came whole and is not empty. An HTTP error status fails either at once, the error page
// stays in the file or in StringResult. A broken connection or a stall is tried again
// (MaxAttempts); a to-file retry asks for the rest of the file with a Range request, and a
// wrong or refused range starts the file over. A file beyond Limits.maxFileBody fails.
class THttpDownloadThread {
 public:
  THttpDownloadThread(NetworkThread& network, HttpDownloadParams params);
  // Stops a running transfer without a report.
  ~THttpDownloadThread();
  THttpDownloadThread(const THttpDownloadThread&) = delete;
  THttpDownloadThread& operator=(const THttpDownloadThread&) = delete;

  // Data is arriving: at most a few reports a second and always one for the last bytes,
  // before OnEnd. fileSize is the Content-Length, 0 when the answer has none.
  std::function<void(THttpDownloadThread& worker, const std::string& url, std::uint64_t bytesRead,
                     std::uint64_t fileSize)>
      OnProgress;
  // The transfer ended (not after Stop).
  std::function<void(THttpDownloadThread& worker)> OnEnd;
  // A try failed and the next one (attempt, counted from 1) follows after a pause.
  std::function<void(THttpDownloadThread& worker, int attempt)> OnRetry;

  // Once; later calls are ignored.
  void Start();
  // Ends the transfer at once with Result false and no further report; a target file keeps
  // the bytes written so far.
  void Stop();
  // Stop, and the target file of a to-file step is removed.
  void Discard();

  const std::string& URL() const { return params_.URL; }
  const std::string& FileName() const { return params_.FileName; }
  bool ToFile() const { return params_.ToFile; }
  TransferState State() const { return state_; }
  bool Result() const { return state_ == TransferState::kFinished; }
  std::uint64_t FileSize() const { return fileSize_; }
  // The try under way or last made, counted from 1.
  int Attempt() const { return attempt_; }
  std::uint64_t BytesRead() const { return bytesRead_; }
  const std::string& StringResult() const { return stringResult_; }
  long HttpStatus() const { return httpStatus_; }
  // Why the step failed; empty when it succeeded or was stopped.
  const std::string& Error() const { return error_; }

 private:
  void Launch();
  void Halt(bool removeTarget);
  void Progressed(const HttpProgress& progress);
  void Ended(HttpResult result);
  bool WorthRetrying(const HttpResult& result) const;
  // Empty when the finished transfer counts as a success.
  std::string Refusal(const HttpResult& result) const;

  NetworkThread& network_;
  const HttpDownloadParams params_;
  std::optional<NetworkThread::TransferId> transfer_;
  TransferState state_ = TransferState::kIdle;
  std::uint64_t fileSize_ = 0;
  std::uint64_t bytesRead_ = 0;
  std::string stringResult_;
  long httpStatus_ = 0;
  std::string error_;
  int attempt_ = 0;
  // Bytes of the target file that a retry keeps.
  std::uint64_t resumeFrom_ = 0;
  // The size the file comes to by the last answer that told it.
  std::uint64_t wholeSize_ = 0;
  // Lets a pending retry that comes after a stop or the worker's end do nothing.
  std::shared_ptr<THttpDownloadThread*> self_ = std::make_shared<THttpDownloadThread*>(this);
};

}  // namespace tunevale
