// The download list panel under load, at the size given (scripts/bench runs it at 2,000 and at
// 20,000 tasks): the time to fill it from a saved list (read back, rows rebuilt, painted; goal:
// under 200 ms), the UI thread's longest stall on its Qt loop while five transfers of 3-minute
// songs download and convert below the full list (goal: under 20 ms), then selecting all and
// removing them (goal: under 1 s). Against a tunevale-site of its own on a free loopback port.
// Usage: download_list_bench [tasks]   (runs under Qt's offscreen platform unless told otherwise)

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/engine_wnd.h"
#include "app/site_constants.h"
#include "bench_support.h"
#include "config/key_access.h"
#include "download/saved_list.h"
#include "gui/app/qt_dispatcher.h"
#include "gui/desktop/queue_run.h"
#include "gui/forms/qt_message_box_view.h"
#include "gui/widgets/download_list_panel.h"
#include "net/http_get.h"
#include "pipeline/add_download_task.h"
#include "platform/program_files.h"
#include "util/files.h"

namespace {

using namespace tunevale;

constexpr int kSongSeconds = 180;
constexpr qint64 kGoalFillMs = 200;
constexpr double kGoalStallMs = 20.0;

// A timer on the UI thread's Qt loop every 5 ms: how much later than due each tick comes is how
// long the loop could not answer (painting included). It sleeps between ticks, so it takes no
// core of its own.
class TimerStallMeter {
 public:
  static constexpr int kIntervalMs = 5;

  TimerStallMeter() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const double late = static_cast<double>(sinceTick_.nsecsElapsed()) / 1e6 - kIntervalMs;
      longestMs_ = std::max(longestMs_, late);
      sinceTick_.restart();
      if (done_()) loop_.quit();
    });
  }

  // Runs the loop until the condition (asked at every tick) holds or the time is up.
  bool RunUntil(const std::function<bool()>& done, int seconds) {
    done_ = done;
    bool finished = true;
    QTimer::singleShot(seconds * 1000, &loop_, [&] {
      finished = false;
      loop_.quit();
    });
    sinceTick_.start();
    timer_.start();
    loop_.exec();
    timer_.stop();
    return finished && done();
  }
  double LongestMs() const { return longestMs_; }

 private:
  QTimer timer_;
  QEventLoop loop_;
  QElapsedTimer sinceTick_;
  std::function<bool()> done_;
  double longestMs_ = 0.0;
};

std::string Fetch(NetworkThread& network, const std::string& url) {
  THTTPGet get(network);
  get.URL = url;
  get.UseCache = false;
  std::string body;
  bool done = false;
  get.OnDoneString = [&](THTTPGet&, const std::string& result) { body = result, done = true; };
  get.OnError = [&](THTTPGet&, const std::string&) { done = true; };
  get.Start();
  TimerStallMeter().RunUntil([&] { return done; }, 30);
  return body;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int taskCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
  bench::PrintLoad("download list");

  QProcess site;
  // Songs long enough that the five transfers and their conversions overlap.
  site.start(
      QString::fromStdString(GetAppFolder() + "tunevale-site"),
      {"--port", "0", "--max-seconds", "900", "--stream-seconds", QString::number(kSongSeconds),
       "--cache", QString::fromStdString(bench::SharedSiteCache())});
  if (!site.waitForReadyRead(30000)) {
    std::fprintf(stderr, "tunevale-site did not start\n");
    return 1;
  }
  const std::string base = "http://127.0.0.1:" + site.readLine().trimmed().toStdString();

  const QString home = QDir::tempPath() + "/tunevale-list-bench-" + QString::number(getpid());
  QDir().mkpath(home);
  TSettings settings(
      {GetAppFolder(), (home + "/user").toStdString(), (home + "/common").toStdString()});
  QtDispatcher dispatcher(&app);
  QtMessageBoxView boxes;
  TfrmEngineWnd engine(settings, boxes, dispatcher);
  if (!LoadSiteConstants(settings, base)) {
    std::fprintf(stderr, "the site's constants cannot be read\n");
    return 1;
  }

  QWidget window;
  window.setObjectName(QStringLiteral("TfrmMainForm"));
  window.resize(800, 300);
  auto* layout = new QVBoxLayout(&window);
  DownloadListPanel panel(engine, &window);
  layout->addWidget(&panel);
  engine.AttachDownloadListView(panel.Model());
  window.show();
  // As the main window does at its first show.
  engine.Converter().LoadModuleInBackground();
  QApplication::processEvents();

  // Filling: the saved list read back, the rows rebuilt and painted. Its tasks are finished, so
  // that the queue below runs only the five songs.
  const std::string sav = (home + "/downloadlist.sav").toStdString();
  if (!WriteFileAtomically(sav, SerializeSavedList(bench::MadeUpTasks(taskCount, true)))) {
    std::fprintf(stderr, "cannot write %s\n", sav.c_str());
    return 1;
  }
  engine.md().SetMaxTasks(0);
  QElapsedTimer fill;
  fill.start();
  engine.md().DownloadList().LoadFromFile(sav);
  const qint64 loadMs = fill.elapsed();
  panel.RefreshList();
  window.repaint();
  const qint64 fillMs = fill.elapsed();
  QElapsedTimer scroll;
  scroll.start();
  for (int step = 0; step < 50; ++step) {
    panel.lvDL().scrollTo(panel.ShownIndex(step * taskCount / 50));
    window.repaint();
  }
  const qint64 scrollMs = scroll.elapsed();
  std::printf("fill %d tasks: %lld ms (of which reading the list %lld ms; goal < %lld ms)\n",
              taskCount, static_cast<long long>(fillMs), static_cast<long long>(loadMs),
              static_cast<long long>(kGoalFillMs));
  std::printf("50 scroll steps with repaint: %lld ms (%.1f ms a step)\n",
              static_cast<long long>(scrollMs), scrollMs / 50.0);
  bench::PrintFigure({"download list fill, " + std::to_string(taskCount) + " tasks",
                      bench::FormatNumber(static_cast<double>(fillMs), "ms", 0), "", std::nullopt,
                      "< " + std::to_string(kGoalFillMs) + " ms", fillMs < kGoalFillMs});

  // Five transfers at once below the full list, to their converted files.
  engine.md().SetMaxTasks(5);
  const std::string page = Fetch(engine.Network(), base + "/results?search_query=&page=1");
  std::set<std::string> ids;
  const std::regex watch("/watch\\?v=([A-Za-z0-9_-]{11})");
  for (std::sregex_iterator it(page.begin(), page.end(), watch), end; it != end && ids.size() < 5;
       ++it) {
    ids.insert((*it)[1].str());
  }
  if (!Write(settings, key::TemporaryDir, (home + "/temp/").toStdString())) {
    std::fprintf(stderr, "the settings cannot be written\n");
    return 1;
  }
  int n = 0;
  for (const std::string& id : ids) {
    TUrlInfo song;
    song.Action = kActionDownload;
    song.Id = id;
    song.Title = "Bench " + std::to_string(n);
    song.ConvertType = "mp3";
    song.SavePath = (home + "/music/").toStdString() + song.Title + ".mp3";
    song.TempPath = (home + "/temp/").toStdString() + song.Title + ".mp3.mtd";
    ForceDirectories((home + "/temp").toStdString());
    ForceDirectories((home + "/music").toStdString());
    AddDownloadTask(song, settings, engine.md(), "");
    ++n;
  }
  panel.RefreshList();
  int progressReports = 0;
  QObject::connect(&panel.Model(), &QAbstractItemModel::dataChanged, [&] { ++progressReports; });
  TimerStallMeter meter;
  QElapsedTimer run;
  run.start();
  const bool finished = meter.RunUntil(
      [&] {
        if (engine.ConversionsPending() > 0) return false;
        for (int i = taskCount; i < engine.md().DownloadList().Count(); ++i) {
          if (engine.md().DownloadList().Items(i)->State() != KFinished) return false;
        }
        return true;
      },
      600);
  std::printf(
      "%zu transfers at once below %d tasks: %s in %lld ms, %d cell updates; longest UI stall "
      "%.1f ms (goal < %.0f ms)\n",
      ids.size(), taskCount, finished ? "converted" : "NOT finished",
      static_cast<long long>(run.elapsed()), progressReports, meter.LongestMs(), kGoalStallMs);
  bench::PrintFigure({"UI stall, download list of " + std::to_string(taskCount) +
                          " tasks, 5 transfers and conversions",
                      bench::FormatNumber(meter.LongestMs(), "ms", 1), "", std::nullopt,
                      "< " + bench::FormatNumber(kGoalStallMs, "ms", 0),
                      finished && meter.LongestMs() < kGoalStallMs});

  const int listed = engine.md().DownloadList().Count();
  QElapsedTimer remove;
  remove.start();
  panel.lvDL().selectAll();
  panel.actRemoveTask->trigger();
  window.repaint();
  const qint64 removeMs = remove.elapsed();
  const bool emptied = engine.md().DownloadList().Count() == 0 && panel.Model().rowCount() == 0;
  std::printf("select all and remove %d tasks: %lld ms%s (goal < 1000 ms)\n", listed,
              static_cast<long long>(removeMs), emptied ? "" : ", NOT all removed");
  bench::PrintFigure({"download list select all + remove, " + std::to_string(taskCount) + " tasks",
                      bench::FormatNumber(static_cast<double>(removeMs), "ms", 0), "", std::nullopt,
                      "< 1000 ms", emptied && removeMs < 1000});

  // Pause All and Resume All over a list where two tasks in three wait, with the queue's run
  // followed as the tray follows it. Nothing starts: no slot is free.
  const QueueRun queueRun(engine.md());
  engine.md().SetMaxTasks(0);
  if (!WriteFileAtomically(sav, SerializeSavedList(bench::MadeUpTasks(taskCount)))) {
    std::fprintf(stderr, "cannot write %s\n", sav.c_str());
    return 1;
  }
  engine.md().DownloadList().LoadFromFile(sav);
  panel.RefreshList();
  QElapsedTimer pauseAll;
  pauseAll.start();
  panel.actPauseAll->trigger();
  window.repaint();
  const bool pausedRunEnded = !queueRun.Running();
  panel.actResumeAll->trigger();
  window.repaint();
  const qint64 pauseAllMs = pauseAll.elapsed();
  const bool followed = pausedRunEnded && queueRun.Running();
  std::printf("pause all and resume all over %d tasks: %lld ms%s (goal < 1000 ms)\n", taskCount,
              static_cast<long long>(pauseAllMs), followed ? "" : ", the run was NOT followed");
  bench::PrintFigure(
      {"download list pause all + resume all, " + std::to_string(taskCount) + " tasks",
       bench::FormatNumber(static_cast<double>(pauseAllMs), "ms", 0), "", std::nullopt, "< 1000 ms",
       followed && pauseAllMs < 1000});

  engine.md().DownloadList().Clear();
  engine.DetachDownloadListView();
  site.kill();
  site.waitForFinished();
  QDir(home).removeRecursively();
  return finished ? 0 : 1;
}
