#include "terminal_views.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "download/task_params.h"
#include "util/text.h"

namespace tunevale {

std::string PlayTime(int seconds) {
  seconds = std::max(seconds, 0);
  return std::to_string(seconds / 60) + ":" + IntToStrPadded(seconds % 60, 2, '0');
}

MessageBoxAnswer TerminalMessageBoxView::ShowMessageBox(const MessageBoxRequest& request) {
  std::fprintf(stderr, "%s\n", request.text.c_str());
  return {request.buttons.empty() ? kResultOk : request.buttons.front().result, false};
}

void TerminalMessageBoxView::ShowPlainMessage(const std::string&, const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
}

TerminalListView::TerminalListView(const TDownloadList& list, std::FILE* out)
    : list_(list), out_(out), terminal_(::isatty(::fileno(out)) == 1) {}

std::string TerminalListView::Title(int row) const {
  const TDownloadItem* item = list_.Items(row);
  return item ? Read(item->Comment, taskparam::Title) : std::string();
}

std::string TerminalListView::Hint(int row) const {
  const auto hint = hints_.find(row);
  return hint == hints_.end() || hint->second.empty() ? std::string() : " (" + hint->second + ")";
}

void TerminalListView::SetStatus(int row, const std::string& text) {
  const bool progress = !text.empty() && text.back() == '%';
  if (status_[row] == text) return;
  status_[row] = text;
  if (terminal_) {
    Redraw();
  } else if (!progress && !text.empty()) {
    std::fprintf(out_, "%d %s: %s%s\n", row, Title(row).c_str(), text.c_str(), Hint(row).c_str());
    std::fflush(out_);
  }
}

void TerminalListView::Redraw() {
  // Back to the first line drawn last time, then every task's line anew.
  if (drawnLines_ > 0) std::fprintf(out_, "\x1b[%dA", drawnLines_);
  drawnLines_ = 0;
  for (const auto& [row, text] : status_) {
    std::string bar;
    if (!text.empty() && text.back() == '%') {
      const int percent = std::clamp(std::atoi(text.c_str()), 0, 100);
      bar = "[" + std::string(percent / 5, '#') + std::string(20 - percent / 5, ' ') + "] ";
    }
    std::fprintf(out_, "\x1b[2K%d %s%s %s%s\n", row, bar.c_str(), text.c_str(), Title(row).c_str(),
                 Hint(row).c_str());
    ++drawnLines_;
  }
  std::fflush(out_);
}

}  // namespace tunevale
