#include "terminal_views.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "download/task_params.h"
#include "util/text.h"

namespace tunevale {

std::string PlayTime(int seconds) {
  // Negative times count as 0. For example, 125 s gives "2:05": the seconds are padded to two
  // digits, the minutes are not.
  seconds = std::max(seconds, 0);
  return std::to_string(seconds / 60) + ":" + IntToStrPadded(seconds % 60, 2, '0');
}

MessageBoxAnswer TerminalMessageBoxView::ShowMessageBox(const MessageBoxRequest& request) {
  std::fprintf(stderr, "%s\n", ReplaceControlCharacters(request.text).c_str());
  // A request with no buttons is answered OK.
  return {request.buttons.empty() ? kResultOk : request.buttons.front().result, false};
}

void TerminalMessageBoxView::ShowPlainMessage(const std::string&, const std::string& text) {
  std::fprintf(stderr, "%s\n", ReplaceControlCharacters(text).c_str());
}

TerminalListView::TerminalListView(const TDownloadList& list, std::FILE* out)
    : list_(list), out_(out), terminal_(::isatty(::fileno(out)) == 1) {}

std::string TerminalListView::Title(int row) const {
  const TDownloadItem* item = list_.Items(row);
  // Titles come from pages: nothing in them may drive the terminal.
  return item ? ReplaceControlCharacters(Read(item->Comment, taskparam::Title)) : std::string();
}

std::string TerminalListView::Hint(uint64_t task) const {
  const auto hint = hints_.find(task);
  return hint == hints_.end() || hint->second.empty()
             ? std::string()
             : " (" + ReplaceControlCharacters(hint->second) + ")";
}

void TerminalListView::SetHint(int row, const std::string& text) {
  // The hint is stored by task id, so it follows the task when rows move. Setting it neither
  // redraws nor prints.
  if (const TDownloadItem* item = list_.Items(row)) hints_[item->Id()] = text;
}

void TerminalListView::SetStatus(int row, const std::string& text) {
  const TDownloadItem* item = list_.Items(row);
  if (!item) return;
  // A status ending in '%' (such as "42%") counts as progress.
  const bool progress = !text.empty() && text.back() == '%';
  std::string& status = status_[item->Id()];
  // Unchanged text returns early, so repeated reports neither redraw nor print a duplicate line.
  if (status == text) return;
  status = text;
  if (terminal_) {
    Redraw();
  } else if (!progress && !text.empty()) {
    std::fprintf(out_, "%d %s: %s%s\n", row, Title(row).c_str(), text.c_str(),
                 Hint(item->Id()).c_str());
    std::fflush(out_);
  }
}

void TerminalListView::Redraw() {
  // Back to the first line drawn last time, then every task's line anew.
  if (drawnLines_ > 0) std::fprintf(out_, "\x1b[%dA", drawnLines_);
  int lines = 0;
  for (int row = 0; row < list_.Count(); ++row) {
    const auto status = status_.find(list_.Items(row)->Id());
    // A task that never got a status gets no line, so the printed row numbers can skip.
    if (status == status_.end()) continue;
    const std::string& text = status->second;
    std::string bar;
    if (!text.empty() && text.back() == '%') {
      // atoi reads the leading digits: "42%" gives 42, which makes 8 '#' and 12 spaces in a
      // 20-cell bar. The clamp keeps both counts in range.
      const int percent = std::clamp(std::atoi(text.c_str()), 0, 100);
      bar = "[" + std::string(percent / 5, '#') + std::string(20 - percent / 5, ' ') + "] ";
    }
    // "\x1b[2K" erases the line first, so a shorter text leaves no leftover characters.
    std::fprintf(out_, "\x1b[2K%d %s%s %s%s\n", row, bar.c_str(), text.c_str(), Title(row).c_str(),
                 Hint(status->first).c_str());
    ++lines;
  }
  // Lines of tasks that have left the queue are blanked.
  for (int extra = lines; extra < drawnLines_; ++extra) std::fputs("\x1b[2K\n", out_);
  // The count never shrinks: blanked lines stay counted, so the next redraw climbs over them too.
  drawnLines_ = std::max(lines, drawnLines_);
  std::fflush(out_);
}

}  // namespace tunevale
