#include "download/download_item.h"

#include "download/download_list.h"
#include "download/video_page.h"
#include "net/http_download_thread.h"
#include "util/files.h"
#include "util/paths.h"

namespace tunevale {

TDownloadItem::TDownloadItem() = default;

TDownloadItem::~TDownloadItem() {
  destroying_ = true;
  Abort();
}

void TDownloadItem::SetState(EDownloadState state) {
  if (state == state_ || destroying_) return;
  state_ = state;
  if (list_) list_->ItemStateChanged(*this, state);
  if (state == KAbort) SetState(KReady);
}

void TDownloadItem::Start() {
  if (URL.empty()) {
    SetState(KFailed);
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
  worker_ = std::make_unique<THttpDownloadThread>(list_->Network(), params);
  worker_->OnProgress = [this](THttpDownloadThread&, const std::string& url, uint64_t bytesRead,
                               uint64_t fileSize) {
    if (list_) list_->ItemProgress(*this, url, bytesRead, fileSize);
    SetState(KDownloading);
  };
  worker_->OnEnd = [this](THttpDownloadThread&) { StepEnded(); };
  SetState(KBeforeConnecting);
  worker_->Start();
}

void TDownloadItem::StepEnded() {
  // The worker stays until this step is dealt with; a handler below may abort the item.
  std::unique_ptr<THttpDownloadThread> worker = std::move(worker_);
  Succeeded = worker->Result();
  if (Succeeded && worker->ToFile()) {
    if (worker->FileSize() > 0) {
      worker_ = std::move(worker);
      list_->ItemFinishedToFile(*this, FileName, worker_->FileSize());
      if (!worker_) return;  // aborted by a handler or the schedule
      worker = std::move(worker_);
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
    SetState(KFailed);
    return;
  }
  if (!Redirect.INeedRedirect) {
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
      URL = ResolveVideoPage(Content, VideoId, URL);
      if (URL.empty()) {
        SetState(KFailed);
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
      return;  // an unknown theme leaves the task where it is
  }
}

void TDownloadItem::Abort() {
  if (state_ == KFinished || !worker_) return;
  worker_.reset();  // stops the transfer; it reports nothing more
  Aborted = true;
  URL = OriginalURL;
  Redirect = SavedRedirect;
  SetState(KAbort);
}

void TDownloadItem::Reset() {
  URL = OriginalURL;
  Redirect = SavedRedirect;
  SetState(KReady);
}

}  // namespace tunevale
