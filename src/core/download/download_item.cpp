#include "download/download_item.h"

#include <unistd.h>

#include "download/download_list.h"
#include "download/video_page.h"
#include "net/http_download_thread.h"
#include "util/files.h"
#include "util/paths.h"
#include "util/url.h"

namespace tunevale {

TDownloadItem::TDownloadItem() = default;

TDownloadItem::~TDownloadItem() {
  destroying_ = true;
  worker_.reset();
}

void TDownloadItem::SetState(EDownloadState state) {
  if (state == state_ || destroying_) return;
  state_ = state;
  if (list_) list_->ItemStateChanged(*this, state);
  if (state == KAbort) SetState(KReady);
}

void TDownloadItem::Fail(const std::string& reason) {
  FailReason = reason;
  // What a failed task wrote is of no use, and left there it would push the same song
  // queued again to a numbered name.
  if (wroteFile_) ::unlink(FileName.c_str());
  wroteFile_ = false;
  StreamReceived = 0;
  SetState(KFailed);
}

void TDownloadItem::EndConversion(const Status& made) {
  if (state_ != KConverting) return;
  ConversionBegun = false;
  if (!made) {
    Fail(made.error);
    return;
  }
  Percent = 100;
  SetState(KFinished);
}

void TDownloadItem::Start() {
  if (state_ == KReady) {
    FailReason.clear();
    if (list_) {
      if (const Status startable = list_->CheckStart(*this); !startable) {
        Fail(startable.error);
        return;
      }
    }
  }
  if (URL.empty()) {
    Fail("no address to download from");
    return;
  }
  if (OriginalURL.empty()) OriginalURL = URL;
  const std::string folder = ExtractFilePath(FileName);
  if (!folder.empty()) ForceDirectories(folder);
  // Once a task has fetched a page, its later steps run in memory until a redirect leads
  // straight to the file.
  if (Redirect.INeedRedirect) Mode = TransferMode::ToMemory;
  StartStep(Mode == TransferMode::ToFile);
}

void TDownloadItem::StartStep(bool toFile) {
  if (worker_ || !list_) return;
  Aborted = false;
  HttpDownloadParams params;
  params.AcceptTypes = AcceptTypes;
  params.Agent = Agent;
  params.URL = URL;
  params.FileName = FileName;
  params.UserName = UserName;
  params.Password = Password;
  params.PostQuery = PostQuery;
  params.Referer = Referer;
  params.BinaryData = BinaryData;
  params.UseCache = UseCache;
  params.ToFile = toFile;
  params.Limits.maxFileBody = list_->MaxStreamBytes;
  wroteFile_ = wroteFile_ || toFile;
  if (toFile && continuePartial_) {
    continuePartial_ = false;
    params.ResumeFrom = RegularFileSize(FileName).value_or(0);
    params.WholeSize = StreamSize;
  }
  Rate.Clear();
  worker_ = std::make_unique<THttpDownloadThread>(list_->Network(), params);
  worker_->OnProgress = [this, toFile](THttpDownloadThread&, const std::string&, uint64_t bytesRead,
                                       uint64_t fileSize) {
    if (toFile) {
      StreamReceived = bytesRead;
      if (fileSize > 0) StreamSize = fileSize;
    }
    if (list_) list_->ItemProgress(*this, bytesRead, fileSize);
    SetState(KDownloading);
  };
  worker_->OnEnd = [this](THttpDownloadThread&) { StepEnded(); };
  worker_->OnRetry = [this](THttpDownloadThread&, int attempt) {
    Attempt = attempt;
    // Shown as connecting again, with the try, also when it never got beyond connecting.
    if (state_ == KBeforeConnecting && list_) {
      list_->ItemStateChanged(*this, state_);
    } else {
      SetState(KBeforeConnecting);
    }
  };
  Attempt = 1;
  SetState(KBeforeConnecting);
  worker_->Start();
}

void TDownloadItem::StepEnded() {
  // The worker stays until this step is dealt with; a handler below may abort the item.
  std::unique_ptr<THttpDownloadThread> worker = std::move(worker_);
  Succeeded = worker->Result();
  if (Succeeded && worker->ToFile()) {
    if (worker->BytesRead() == 0) {
      Fail(ShownUrl(URL) + ": the answer is empty");
      return;
    }
    StreamSize = StreamReceived = worker->BytesRead();
    // Pieced together from several answers and runs: only a whole file is worth converting.
    if (RegularFileSize(FileName) != StreamSize) {
      Fail(FileName + " does not hold the " + std::to_string(StreamSize) + " bytes received");
      return;
    }
    if (list_->HasFinishedHandler()) {
      // Finished only once the owner has made its file from the download.
      SetState(KConverting);
      list_->ItemFinishedToFile(*this, FileName, StreamSize);
      return;
    }
  } else if (Succeeded) {
    Content = worker->StringResult();
    if (!Redirect.INeedRedirect) {
      worker_ = std::move(worker);
      list_->ItemFinishedToMemory(*this, Content);
      if (!worker_) return;
      worker = std::move(worker_);
    }
  } else if (list_->HasErrorHandler() && !Aborted) {
    list_->ItemFailed(*this);
    return;
  }
  // A failed step fails the task: calling it finished would hide the loss, and a stale page
  // from an earlier run must not lead anywhere.
  if (!Succeeded) {
    Fail(worker->Error().empty() ? ShownUrl(URL) + ": the transfer failed" : worker->Error());
    return;
  }
  if (!Redirect.INeedRedirect) {
    Percent = 100;
    SetState(KFinished);
    return;
  }
  Redirect.INeedRedirect = false;
  ContinueAfterRedirect();
}

void TDownloadItem::ContinueAfterRedirect() {
  switch (Redirect.RedirectTheme) {
    case 0:
      URL = Redirect.RedirectURL;
      StartStep(true);
      return;
    case 1: {
      const size_t eq = URL.find('=');
      VideoId = eq == std::string::npos ? URL : URL.substr(eq + 1);
      const std::string page = URL;
      URL = ResolveVideoPage(Content, VideoId, URL);
      if (URL.empty()) {
        Fail(ShownUrl(page) + ": the page names no stream");
      } else {
        StartStep(true);
      }
      return;
    }
    case 2: {
      TRedirOptions next;
      list_->ItemRedirect(*this, Content, URL, next);
      Redirect = next;
      Start();
      return;
    }
    default:
      // Waiting for a step that never comes would hold the slot for ever.
      Fail("unknown redirect theme " + std::to_string(Redirect.RedirectTheme));
      return;
  }
}

void TDownloadItem::Abort() { Stop(StopReason::kAbort); }

void TDownloadItem::Discard() {
  if (worker_) worker_->Discard();
  worker_.reset();
  // A finished task's download is no longer its own: it goes once the saved list says so.
  if (wroteFile_ && state_ != KFinished) ::unlink(FileName.c_str());
  wroteFile_ = false;
}

bool TDownloadItem::Pause() {
  if (state_ == KFinished || state_ == KFailed || state_ == KConverting) return false;
  if (Paused) return true;
  Paused = true;
  if (worker_) {
    Stop(StopReason::kPause);
    return true;
  }
  continuePartial_ = true;
  if (list_) list_->ItemStateChanged(*this, state_);  // shown as paused, saved as such
  return true;
}

void TDownloadItem::Resume() {
  if (!Paused) return;
  Paused = false;
  continuePartial_ = true;
  if (list_) list_->ItemStateChanged(*this, state_);
}

void TDownloadItem::Stop(StopReason reason) {
  if (state_ == KFinished || !worker_) return;
  // A paused task's partial file is what its resume continues, so it must stay; a stopped
  // task starts its chain over, and its partial file goes at once.
  if (reason == StopReason::kAbort) {
    worker_->Discard();
    wroteFile_ = false;
    StreamReceived = 0;
  }
  // A partial file from an earlier run stays what the task continues until its file step.
  const bool keepPartial = reason == StopReason::kPause || (continuePartial_ && !worker_->ToFile());
  worker_.reset();  // reports nothing more
  continuePartial_ = keepPartial;
  Aborted = true;
  URL = OriginalURL;
  Redirect = SavedRedirect;
  SetState(KAbort);
}

void TDownloadItem::Reset() {
  Held = false;
  Paused = false;
  continuePartial_ = false;
  StreamSize = StreamReceived = 0;
  FailReason.clear();
  if (!OriginalURL.empty()) URL = OriginalURL;
  Redirect = SavedRedirect;
  SetState(KReady);
}

}  // namespace tunevale
