#include "cli_session.h"

#include <cstdio>

namespace tunevale {

CliSession::CliSession(TSettings& settings)
    : engine_(settings, boxes_, loop_),
      list_(engine_.md().DownloadList(), stderr),
      controller_(engine_, form_, loop_) {
  engine_.SetMainWindow([] { return std::string("tunevale-cli"); });
  engine_.SetDownloadListView(&list_);
  engine_.Search().SetViews(&wbMain_, nullptr, nullptr);
  engine_.ApplyMaxTasks();
  engine_.ClearTempDir();
  engine_.LoadList();
}

CliSession::~CliSession() {
  if (const Status saved = engine_.SaveList(); !saved) {
    std::fprintf(stderr, "tunevale-cli: the download list was not saved: %s\n", saved.error.c_str());
  }
  engine_.SetDownloadListView(nullptr);
  engine_.SetMainWindow({});
}

bool CliSession::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  return loop_.RunUntil(done, timeout);
}

bool CliSession::QueueIdle() {
  TDownloadList& list = engine_.md().DownloadList();
  for (int i = 0; i < list.Count(); ++i) {
    const EDownloadState state = list.Items(i)->State();
    if (state != KFinished && state != KFailed) return false;
  }
  return engine_.ConversionsPending() == 0;
}

}  // namespace tunevale
