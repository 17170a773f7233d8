// The download list panel under load: the time to fill it from a saved list of 20,000 tasks
// (goal: under 1 s), to select them all and remove them (goal: under 1 s), and the UI thread's
// longest stall while five transfers report progress and convert below as many finished rows
// (goal: under 20 ms), against a tunevale-site of its own on a free loopback port.
// Usage: download_list_bench [tasks]   (runs under Qt's offscreen platform unless told otherwise)

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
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
#include "gui/forms/qt_message_box_view.h"
#include "gui/widgets/download_list_panel.h"
#include "net/http_get.h"
#include "pipeline/add_download_task.h"
#include "platform/program_files.h"
#include "util/files.h"

namespace {

using namespace tunevale;

// Runs the event loop until the condition holds or the time is up; the longest gap between two
// turns of the loop is the UI thread's longest stall.
struct StallMeter {
  qint64 longest = 0;
  bool RunUntil(const std::function<bool()>& done, int seconds) {
    QElapsedTimer clock, turn;
    clock.start();
    turn.start();
    while (!done()) {
      if (clock.elapsed() > seconds * 1000) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      longest = std::max(longest, turn.restart());
    }
    return true;
  }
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
  StallMeter().RunUntil([&] { return done; }, 30);
  return body;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int taskCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
  bench::PrintLoad("download list");

  QProcess site;
  site.start(QString::fromStdString(GetAppFolder() + "tunevale-site"),
             {"--port", "0", "--max-seconds", "300"});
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
  QApplication::processEvents();

  // Filling: the saved list read back, the rows rebuilt and painted.
  const std::string sav = (home + "/downloadlist.sav").toStdString();
  if (!WriteFileAtomically(sav, SerializeSavedList(bench::MadeUpTasks(taskCount)))) {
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
  std::printf("fill %d tasks: %lld ms (of which reading the list %lld ms; goal < 1000 ms)\n",
              taskCount, static_cast<long long>(fillMs), static_cast<long long>(loadMs));
  std::printf("50 scroll steps with repaint: %lld ms (%.1f ms a step)\n",
              static_cast<long long>(scrollMs), scrollMs / 50.0);
  bench::PrintFigure({"download list fill, " + std::to_string(taskCount) + " tasks",
                      bench::FormatNumber(static_cast<double>(fillMs), "ms", 0), "", std::nullopt,
                      "< 1000 ms", fillMs < 1000});

  QElapsedTimer remove;
  remove.start();
  panel.lvDL().selectAll();
  panel.actRemoveTask->trigger();
  window.repaint();
  const qint64 removeMs = remove.elapsed();
  const bool emptied = engine.md().DownloadList().Count() == 0 && panel.Model().RowCount() == 0;
  std::printf("select all and remove %d tasks: %lld ms%s (goal < 1000 ms)\n", taskCount,
              static_cast<long long>(removeMs), emptied ? "" : ", NOT all removed");
  bench::PrintFigure({"download list select all + remove, " + std::to_string(taskCount) + " tasks",
                      bench::FormatNumber(static_cast<double>(removeMs), "ms", 0), "", std::nullopt,
                      "< 1000 ms", emptied && removeMs < 1000});

  // Five transfers at once below as many finished rows, to their converted files.
  engine.md().DownloadList().AddSavedTasks(bench::MadeUpTasks(taskCount, true));
  panel.RefreshList();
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
  StallMeter meter;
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
      120);
  std::printf(
      "%zu transfers at once: %s in %lld ms, %d cell updates; longest UI stall %lld ms "
      "(goal < 20 ms)\n",
      ids.size(), finished ? "converted" : "NOT finished", static_cast<long long>(run.elapsed()),
      progressReports, static_cast<long long>(meter.longest));
  bench::PrintFigure({"UI stall, download list, 5 transfers and conversions",
                      bench::FormatNumber(static_cast<double>(meter.longest), "ms", 0), "",
                      std::nullopt, "< 20 ms", finished && meter.longest < 20});

  engine.md().DownloadList().Clear();
  engine.DetachDownloadListView();
  site.kill();
  site.waitForFinished();
  QDir(home).removeRecursively();
  return finished ? 0 : 1;
}
