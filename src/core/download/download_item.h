#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "download/download_types.h"
#include "download/transfer_rate.h"
#include "util/name_value_list.h"
#include "util/status.h"

namespace tunevale {

class TDownloadList;
class THttpDownloadThread;

enum class TransferMode : uint8_t { ToFile = 0, ToMemory = 1 };

// One download task: a chain of HTTP steps, each run by a worker on the network thread. A
// redirect step fetches a page into memory and turns it into the next address; the last step
// writes FileName. All members run on the UI thread.
class TDownloadItem {
 public:
  TDownloadItem();
  // Stops a running step without any report; its partial download stays for the next start,
  // which continues it.
  ~TDownloadItem();
  TDownloadItem(const TDownloadItem&) = delete;
  TDownloadItem& operator=(const TDownloadItem&) = delete;

  std::string AcceptTypes = "*/*";
  std::string Agent = "MultiDownloader";
  bool BinaryData = false;
  std::string URL;  // of the current step
  std::string VideoId;
  std::string OriginalURL;  // where a restart begins
  bool UseCache = false;
  std::string FileName;
  std::string UserName;
  std::string Password;
  std::string PostQuery;
  std::string Referer;
  bool Succeeded = false;
  bool Aborted = false;
  uint32_t Percent = 0;
  TRedirOptions Redirect;       // of the next step; consumed step by step
  TRedirOptions SavedRedirect;  // as added or loaded
  TransferMode Mode = TransferMode::ToFile;
  std::string Caption;
  NameValueList Comment;  // the owner's parameters of the task
  std::string Content;    // body of the last to-memory step
  // Why the task failed last, for the user; empty when it has not failed.
  std::string FailReason;
  // The whole size of the stream, once an answer told it (of a converting task: its complete
  // download); a resume of its partial download must find a stream of that size.
  uint64_t StreamSize = 0;
  // Bytes of the stream in FileName so far.
  uint64_t StreamReceived = 0;
  // The try of the running step, counted from 1: a stalled or broken transfer is tried again.
  int Attempt = 1;
  // Taken up from the saved list while the user has not yet said whether the unfinished tasks
  // go on: the queue leaves it alone until then.
  bool Held = false;
  // The user paused it: the queue leaves it alone until it is resumed, across restarts too,
  // and its partial download stays for the Range request that resumes it. Unlike Held, which
  // is the program's own wait for an answer.
  bool Paused = false;
  // Of the running last step; empty between transfers.
  TransferRate Rate;
  // The conversion of a converting task has begun, rather than waiting for a free one.
  bool ConversionBegun = false;

  // Given by the list when the item is added, never reused within it: events and the
  // conversion find their task by it, since two tasks may reach the same address.
  uint64_t Id() const { return id_; }
  EDownloadState State() const { return state_; }
  // Without any report: for items not yet in a list (a loaded finished task).
  void InitState(EDownloadState state) { state_ = state; }
  void SetState(EDownloadState state);
  // Ends the task as failed, keeping the reason; the file its steps wrote is removed.
  void Fail(const std::string& reason);
  // The file made from a converting task is in place (finished) or could not be made
  // (failed, with the reason). Ignored in any other state.
  void EndConversion(const Status& made);

  // Runs the next step.
  void Start();
  // Stops the running step and removes the partial file of a to-file step; the task goes
  // back to the start of its chain, ready.
  void Abort();
  // Stops the running step keeping what its file has so far, and keeps the task from
  // starting; false (nothing changes) for a task that has ended or is converting.
  bool Pause();
  // Lets the queue start the paused task again; its last step continues the partial file.
  void Resume();
  // Back to the start of the chain, ready; for failed tasks.
  void Reset();
  bool Running() const { return worker_ != nullptr; }

 private:
  friend class TDownloadList;

  // Why a running step is stopped: an abort gives up what came, a pause keeps it.
  enum class StopReason : uint8_t { kAbort, kPause };

  void Stop(StopReason reason);
  // Stops a running step without any report and removes what its steps wrote: the task leaves
  // the list.
  void Discard();
  void StartStep(bool toFile);
  void StepEnded();
  void ContinueAfterRedirect();

  TDownloadList* list_ = nullptr;  // set by the list that holds the item
  uint64_t id_ = 0;
  int position_ = -1;  // where the list holds the item, kept by the list
  std::unique_ptr<THttpDownloadThread> worker_;
  EDownloadState state_ = KReady;
  bool destroying_ = false;
  // A to-file step of this task has run since it last failed or stopped: FileName is ours.
  bool wroteFile_ = false;
  // The next to-file step asks for the rest of the file it finds.
  bool continuePartial_ = false;
};

}  // namespace tunevale
