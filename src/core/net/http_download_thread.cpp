#include "net/http_download_thread.h"

#include <unistd.h>

#include <utility>

#include "util/url.h"

namespace tunevale {

THttpDownloadThread::THttpDownloadThread(NetworkThread& network, HttpDownloadParams params)
    : network_(network),
      params_(std::move(params)),
      resumeFrom_(params_.ResumeFrom),
      wholeSize_(params_.WholeSize) {}

THttpDownloadThread::~THttpDownloadThread() {
  *self_ = nullptr;
  if (transfer_) network_.Cancel(*transfer_);
}

void THttpDownloadThread::Start() {
  if (state_ != TransferState::kIdle) return;
  state_ = TransferState::kRunning;
  attempt_ = 1;
  Launch();
}

void THttpDownloadThread::Launch() {
  HttpRequest request;
  request.url = params_.URL;
  request.accept = params_.AcceptTypes;
  request.agent = params_.Agent;
  request.referer = params_.Referer;
  request.userName = params_.UserName;
  request.password = params_.Password;
  request.useCache = params_.UseCache;
  request.http10 = true;
  if (!params_.PostQuery.empty()) {
    request.method = HttpMethod::kPost;
    request.body = params_.PostQuery;
    request.headers.push_back("Content-Type: application/x-www-form-urlencoded");
  }
  if (params_.ToFile) {
    request.targetFile = params_.FileName;
    // A file body without a length can never match it; stop at its first byte.
    request.unknownLength =
        params_.BinaryData ? UnknownLength::kRefused : UnknownLength::kEmptyOnly;
  } else if (params_.BinaryData) {
    request.unknownLength = UnknownLength::kRefused;
  }
  request.limits = params_.Limits;
  request.resumeFrom = params_.ToFile ? resumeFrom_ : 0;
  request.wholeSize = request.resumeFrom > 0 ? wholeSize_ : 0;
  transfer_ = network_.Start(std::move(request),
                             {[this](const HttpProgress& progress) { Progressed(progress); },
                              [this](HttpResult result) { Ended(std::move(result)); }});
}

void THttpDownloadThread::Stop() { Halt(false); }

void THttpDownloadThread::Discard() {
  const bool running = state_ == TransferState::kRunning;
  Halt(params_.ToFile);
  // The network thread removes a file that its last write may still make; this one goes now.
  if (running && params_.ToFile) ::unlink(params_.FileName.c_str());
}

void THttpDownloadThread::Halt(bool removeTarget) {
  if (state_ != TransferState::kRunning) return;
  if (transfer_) network_.Cancel(*transfer_, removeTarget);
  transfer_.reset();
  *self_ = nullptr;  // a pending retry
  state_ = TransferState::kAborted;
}

void THttpDownloadThread::Progressed(const HttpProgress& progress) {
  // A resumed answer counts on from the bytes kept; a whole one from 0.
  const std::uint64_t base = progress.resumedAt;
  bytesRead_ = base + progress.received;
  fileSize_ = progress.contentLength ? base + *progress.contentLength : 0;
  if (auto handler = OnProgress) handler(*this, params_.URL, bytesRead_, fileSize_);
}

std::string THttpDownloadThread::Refusal(const HttpResult& result) const {
  std::string refusal = UnusableAnswer(params_.URL, result, !params_.ToFile);
  if (refusal.empty() && params_.ToFile && result.received != result.contentLength.value_or(0)) {
    refusal = ShownUrl(params_.URL) + ": received " + std::to_string(result.received) +
              " bytes of " + std::to_string(result.contentLength.value_or(0));
  }
  return refusal;
}

bool THttpDownloadThread::WorthRetrying(const HttpResult& result) const {
  // A broken line or a stall may go better next time; a refusal or a bad answer will not.
  const bool transient = result.failure == HttpFailure::kConnect ||
                         result.failure == HttpFailure::kTimedOut ||
                         result.failure == HttpFailure::kTruncated;
  return transient && attempt_ < params_.MaxAttempts;
}

void THttpDownloadThread::Ended(HttpResult result) {
  transfer_.reset();
  if (result.failure == HttpFailure::kRangeMismatch && resumeFrom_ > 0) {
    // The rest cannot be had as such: the whole file again, at once. Without a Range this
    // cannot happen twice.
    resumeFrom_ = 0;
    Launch();
    return;
  }
  if (WorthRetrying(result)) {
    if (params_.ToFile) resumeFrom_ = result.resumedAt + result.received;
    if (result.contentLength) wholeSize_ = result.resumedAt + *result.contentLength;
    const auto pause = params_.RetryPause * (1 << (attempt_ - 1));
    ++attempt_;
    if (auto handler = OnRetry) handler(*this, attempt_);
    network_.Ui().PostAfter(pause, [self = self_] {
      if (*self) (*self)->Launch();
    });
    return;
  }
  bytesRead_ = result.resumedAt + result.received;
  fileSize_ = result.contentLength ? result.resumedAt + *result.contentLength : 0;
  httpStatus_ = result.status;
  error_ = Refusal(result);
  if (!error_.empty() && attempt_ > 1) error_ += " (try " + std::to_string(attempt_) + ")";
  if (!params_.ToFile) stringResult_ = std::move(result.body);
  state_ = error_.empty() ? TransferState::kFinished : TransferState::kFailed;
  // A copy, since the handler may destroy this worker.
  if (auto handler = OnEnd) handler(*this);
}

}  // namespace tunevale
