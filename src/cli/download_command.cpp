/*
 * Runs the download command and the queue-running command. The download arguments are parsed into
 * song requests and a preset. The queue lock is then taken. When the running window owns the
 * queue, each song's download record is sent to it and the command ends without waiting for files.
 * Otherwise a CliSession queues each song through its controller. A conversion-ended subscription
 * prints each file as it is made and records its task id, and the event loop runs until every
 * queued task has ended. RunQueueToEnd uses the same subscription and failure report for the whole
 * saved queue.
 */
#include "download_command.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "cli_session.h"
#include "download/task_params.h"
#include "forms/begin_download.h"
#include "forms/handed_download.h"
#include "forms/prepare_download.h"
#include "forms/preset_prepare_download_view.h"
#include "i18n/service_failure.h"
#include "queue_lock.h"
#include "search_run.h"
#include "util/text.h"

namespace tunevale {

namespace {

// Bounds each RunUntil wait in both commands; tasks still running when it passes are reported as
// not made.
constexpr auto kQueueTimeout = std::chrono::hours(12);

// A song is named either by id and title (seconds optional, 0 when not given) or by search
// keywords and an entry number; entry stays -1 until --entry gives one.
struct SongRequest {
  std::string id;
  std::string title;
  int seconds = 0;
  std::string search;
  int entry = -1;
};

struct DownloadOptions {
  DownloadPreset preset;
  int jobs = 0;          // 0: the setting MaxTasks
  int convertJobs = -1;  // below 0: the setting MaxConversions; 0: one per processor core
  std::vector<SongRequest> songs;
};

// Options come in name/value pairs, so an odd count fails. For example "--search rain --entry 3
// --search rain --entry 5 --to out" gives two songs and one absolute folder. Any unknown name
// fails the whole parse.
std::optional<DownloadOptions> ParseDownloadOptions(const std::vector<std::string>& args) {
  DownloadOptions options;
  for (size_t i = 0; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return std::nullopt;
    const std::string& name = args[i];
    const std::string& value = args[i + 1];
    // --id and --search begin a song; --title, --seconds and --entry belong to the last one.
    if (name == "--id" || name == "--search") {
      options.songs.push_back({});
      (name == "--id" ? options.songs.back().id : options.songs.back().search) = value;
    } else if (name == "--title" || name == "--seconds" || name == "--entry") {
      // --title, --seconds or --entry before any --id or --search has no song to go to.
      if (options.songs.empty()) return std::nullopt;
      SongRequest& song = options.songs.back();
      if (name == "--title") song.title = value;
      // An unreadable --seconds becomes -1, which the check below rejects. An unreadable --entry
      // also becomes -1, which fails the per-song check after the loop.
      if (name == "--seconds") song.seconds = ParseDecimalInt(value).value_or(-1);
      if (name == "--entry") song.entry = ParseDecimalInt(value).value_or(-1);
      // Seconds starts at 0, so this check only fails once --seconds has given a negative or
      // unreadable value.
      if (song.seconds < 0) return std::nullopt;
    } else if (name == "--format" && IsConvertType(value)) {
      options.preset.format = value;
    } else if (name == "--to") {
      // The queue is saved and may be resumed (or run by the window) from another folder.
      options.preset.folder = std::filesystem::absolute(value).lexically_normal().string();
    } else if (name == "--artist") {
      options.preset.artist = value;
    } else if (name == "--album") {
      options.preset.album = value;
    } else if (name == "--jobs") {
      // An explicit --jobs must be at least 1; only the default 0 means the MaxTasks setting.
      options.jobs = ParseDecimalInt(value).value_or(0);
      if (options.jobs < 1) return std::nullopt;
    } else if (name == "--convert-jobs") {
      // Unlike --jobs, 0 is accepted here.
      options.convertJobs = ParseDecimalInt(value).value_or(-1);
      if (options.convertJobs < 0) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // Each song must be entirely of one kind. "--id x" without --title fails, as does "--search k"
  // without --entry, or a song given both --id and --search.
  for (const SongRequest& song : options.songs) {
    const bool byId = !song.id.empty() && !song.title.empty() && song.search.empty();
    const bool bySearch = !song.search.empty() && song.entry >= 0 && song.id.empty();
    if (!byId && !bySearch) return std::nullopt;
  }
  if (options.songs.empty()) return std::nullopt;
  return options;
}

// The searches of one command, each keyword searched once.
class SearchPages {
 public:
  // The session is held by reference and must outlive this object.
  explicit SearchPages(CliSession& session) : session_(session) {}

  // The download record of the entry numbered song.entry on the page of song.search.
  std::optional<TUrlInfo> Entry(const SongRequest& song) {
    // Results are cached by keyword, failed ones included. A second song with the same keyword
    // reuses the outcome and reports the same failure without searching again. Only page 1 is
    // searched.
    auto found = outcomes_.find(song.search);
    if (found == outcomes_.end()) {
      found = outcomes_.emplace(song.search, RunSearch(session_, song.search, 1)).first;
    }
    const SearchOutcome& outcome = found->second;
    if (!outcome.status) {
      std::fprintf(stderr, "tunevale-cli: the search for '%s' failed: %s\n", song.search.c_str(),
                   outcome.status.error.c_str());
      return std::nullopt;
    }
    for (const ResultEntry& entry : outcome.entries) {
      if (entry.entry != song.entry) continue;
      // SC_Key carries the keyword, and PId carries the entry number.
      TUrlInfo record;
      record.Id = entry.id;
      record.Title = entry.PlainTitle();
      record.Long = entry.Seconds();
      record.PId = entry.entry;
      record.SC_Key = song.search;
      return record;
    }
    // For a page whose entries are 1, 2, 3 and 5, the message lists "1-3, 5".
    const std::string numbers = EntryNumbersText(outcome.entries);
    std::fprintf(stderr, "tunevale-cli: the page of the search for '%s' has no entry %d; %s\n",
                 song.search.c_str(), song.entry,
                 numbers.empty() ? "it has no entries" : ("its entries are " + numbers).c_str());
    return std::nullopt;
  }

 private:
  CliSession& session_;
  std::map<std::string, SearchOutcome> outcomes_;
};

// Gives the text for a refusal. It is empty for kQueued, which no caller reports. It also explains
// the window's numeric answer once it is cast back to an outcome.
std::string OutcomeReason(BeginDownloadOutcome outcome) {
  switch (outcome) {
    case BeginDownloadOutcome::kCancelled: return "no file name or folder could be used";
    case BeginDownloadOutcome::kNoTempFolder: return "there is no temporary folder";
    case BeginDownloadOutcome::kRefused: return "it is in the download queue already";
    case BeginDownloadOutcome::kQueued: break;
  }
  return "";
}

// For a refusal, names the task that refusedBy points to in the list, with its title and whether
// it has started. When the list has no such item, it falls back to the generic reason.
std::string NotQueuedReason(const BeginDownloadResult& result, const TDownloadList& list) {
  if (result.outcome == BeginDownloadOutcome::kRefused) {
    if (const TDownloadItem* task = list.Items(result.refusedBy)) {
      return "task " + std::to_string(result.refusedBy) + " ('" +
             Read(task->Comment, taskparam::Title) + "') for the same song " +
             (task->State() == KReady ? "has not started yet" : "is not finished yet");
    }
  }
  return OutcomeReason(result.outcome);
}

// The record of a song as a result page's download link carries it.
std::optional<TUrlInfo> SongRecord(SearchPages& searches, const SongRequest& song) {
  // A song given by id gets a record from its own fields. A search song gets one from its result
  // page, and is nullopt when SearchPages has already reported why.
  std::optional<TUrlInfo> record;
  if (song.search.empty()) {
    record = TUrlInfo{};
    record->Id = song.id;
    record->Title = song.title;
    record->Long = song.seconds;
  } else {
    record = searches.Entry(song);
  }
  if (record) record->Action = kActionDownload;
  return record;
}

// The running window owns the queue: the songs go into its queue, and it makes the files.
int HandToWindow(const DownloadOptions& options, TSettings& settings, RunningInstance& window) {
  // Searches still run in this process; only finished records cross to the window. This session
  // gets no dialog answers and no unfinished-task choice.
  DeclinedPrepareDownloadView noDialog;
  CliSession session(settings, noDialog, std::nullopt);
  SearchPages searches(session);
  bool allQueued = true;
  for (const SongRequest& song : options.songs) {
    const std::optional<TUrlInfo> record = SongRecord(searches, song);
    if (!record) {
      allQueued = false;
      continue;
    }
    // The answer is an optional int: empty when the window did not reply, otherwise an outcome
    // code or kHandedDownloadUnreadable.
    const auto answer = window.Send(
        {InstanceMessage::kAddDownload, 0, EncodeHandedDownload({*record, options.preset})});
    if (answer == static_cast<int>(BeginDownloadOutcome::kQueued)) {
      std::fprintf(stderr,
                   "tunevale-cli: '%s' is in the download queue of the running Tunevale window, "
                   "which makes the file\n",
                   record->Title.c_str());
      continue;
    }
    allQueued = false;
    const std::string why = !answer ? "the running Tunevale window did not answer"
                            : *answer == kHandedDownloadUnreadable
                                ? "the running Tunevale window could not read the request"
                                : "the running Tunevale window refused it: " +
                                      OutcomeReason(static_cast<BeginDownloadOutcome>(*answer));
    std::fprintf(stderr, "tunevale-cli: '%s' was not queued: %s\n",
                 ReplaceControlCharacters(record->Title).c_str(),
                 ReplaceControlCharacters(why).c_str());
  }
  // Exit 1 when any song failed to reach the window's queue; the files themselves are not awaited.
  return allQueued ? 0 : 1;
}

// Prints the path of every file made, as it is made (what it lacks on standard error), and
// keeps the task: a later task for the same song may take its place in the queue.
Subscription PrintMadeFiles(TfrmEngineWnd& engine, std::set<uint64_t>& made) {
  // The callback captures made by reference, so callers declare made before the subscription.
  // Failed conversions are skipped here and left for ReportFailures. Flushing lets a reader on a
  // pipe see each path as soon as it is made.
  return engine.OnConversionEnded.Subscribe([&made](const ConversionReport& report) {
    if (!report.status) return;
    if (!report.note.empty()) {
      std::fprintf(stderr, "tunevale-cli: %s: %s\n", report.savePath.c_str(), report.note.c_str());
    }
    made.insert(report.taskId);
    std::printf("%s\n", report.savePath.c_str());
    std::fflush(stdout);
  });
}

// A null item counts as ended: the task is no longer in the list.
bool Ended(const TDownloadItem* item) {
  return !item || item->State() == KFinished || item->State() == KFailed;
}

// Tells why each of the tasks that failed did, in the engine's language; true when every one
// of them was made.
bool ReportFailures(const TfrmEngineWnd& engine, const TDownloadList& list,
                    const std::vector<uint64_t>& tasks, const std::set<uint64_t>& made) {
  bool allMade = true;
  for (const uint64_t id : tasks) {
    const TDownloadItem* item = list.FindById(id);
    if (item ? item->State() == KFinished : made.contains(id)) continue;
    allMade = false;
    const std::string what = item ? Read(item->Comment, taskparam::SavePath) : "a removed task";
    const std::string why =
        item && !item->FailReason.empty()
            ? SayServiceFailure(item->FailReason,
                                [&engine](std::string_view key) { return engine.GetLangText(key); })
            : "not finished";
    std::fprintf(stderr, "tunevale-cli: %s was not made: %s\n",
                 ReplaceControlCharacters(what).c_str(), ReplaceControlCharacters(why).c_str());
  }
  return allMade;
}

}  // namespace

// Exit 2 for a usage error, 1 when any song was not queued or not made, and 0 otherwise.
int RunDownloadCommand(const std::vector<std::string>& args, TSettings& settings) {
  const auto options = ParseDownloadOptions(args);
  if (!options) {
    std::fprintf(stderr, "Usage: tunevale-cli %s", kDownloadSynopsis);
    return 2;
  }
  // The lock stays in queue until the function returns, so this process keeps the queue while it
  // runs.
  QueueLock queue = TakeQueueLock(settings);
  if (!queue.error.empty()) return ReportUnusableQueue(queue);
  if (queue.window) return HandToWindow(*options, settings, *queue.window);

  // The view answers the download preparation from the preset given by the options.
  PresetPrepareDownloadView view(options->preset);
  CliSession session(settings, view, UnfinishedTasks::kAsk);
  SearchPages searches(session);
  TfrmEngineWnd& engine = session.Engine();
  TDownloadList& list = engine.md().DownloadList();
  // The session's limits are changed only when the option was given; otherwise the settings apply.
  if (options->jobs > 0) engine.md().SetMaxTasks(options->jobs);
  if (options->convertJobs >= 0) engine.Converter().SetMaxConversions(options->convertJobs);
  std::set<uint64_t> made;
  // The subscription is made before any song is queued, so every conversion of these tasks is
  // seen.
  const Subscription conversions = PrintMadeFiles(engine, made);

  std::vector<uint64_t> wanted;
  bool allQueued = true;
  for (const SongRequest& song : options->songs) {
    const std::optional<TUrlInfo> record = SongRecord(searches, song);
    if (!record) {
      allQueued = false;
      continue;
    }
    // Only queued task ids are awaited and checked; refused songs are reported once here.
    const BeginDownloadResult result = session.Controller().BeginDownload(*record);
    if (result.outcome == BeginDownloadOutcome::kQueued) {
      wanted.push_back(result.taskId);
    } else {
      allQueued = false;
      std::fprintf(stderr, "tunevale-cli: '%s' was not queued: %s\n",
                   ReplaceControlCharacters(record->Title).c_str(),
                   ReplaceControlCharacters(NotQueuedReason(result, list)).c_str());
    }
  }

  // With no task queued, the predicate is already true and the wait returns at once.
  session.RunUntil(
      [&] {
        return std::all_of(wanted.begin(), wanted.end(),
                           [&](uint64_t id) { return Ended(list.FindById(id)); });
      },
      kQueueTimeout);
  const bool allMade = ReportFailures(engine, list, wanted, made);
  return allQueued && allMade ? 0 : 1;
}

// The caller in main holds the queue lock for this whole run.
int RunQueueToEnd(TSettings& settings) {
  DeclinedPrepareDownloadView noDialog;
  // The command is the answer to whether the unfinished tasks go on.
  CliSession session(settings, noDialog, UnfinishedTasks::kContinue);
  TfrmEngineWnd& engine = session.Engine();
  std::set<uint64_t> made;
  const Subscription conversions = PrintMadeFiles(engine, made);
  // Waits until the session reports the queue idle, or until the timeout.
  session.RunUntil([&] { return session.QueueIdle(); }, kQueueTimeout);
  const TDownloadList& list = engine.md().DownloadList();
  std::vector<uint64_t> tasks;
  // Paused tasks that have not started are named on standard error and left out of the check, so
  // they do not change the exit status. Every other task, finished ones included, goes to
  // ReportFailures.
  for (int i = 0; i < list.Count(); ++i) {
    const TDownloadItem& item = *list.Items(i);
    if (item.State() == KReady && item.Paused) {
      std::fprintf(stderr, "tunevale-cli: %s stays paused\n",
                   ReplaceControlCharacters(Read(item.Comment, taskparam::SavePath)).c_str());
    } else {
      tasks.push_back(item.Id());
    }
  }
  return ReportFailures(engine, list, tasks, made) ? 0 : 1;
}

}  // namespace tunevale
