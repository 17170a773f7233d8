#include "queue_command.h"

#include <cstdio>

#include "app/engine_wnd.h"
#include "download/saved_list.h"
#include "download/task_params.h"
#include "json_text.h"
#include "terminal_views.h"
#include "util/files.h"
#include "util/name_value_list.h"
#include "util/text.h"

namespace tunevale {

int RunQueueCommand(const std::vector<std::string>& args, const TSettings& settings) {
  const bool json = args.size() == 1 && args[0] == "--json";
  if (!args.empty() && !json) {
    std::fputs("Usage: tunevale-cli queue [--json]\n", stderr);
    return 2;
  }
  const std::string path = TfrmEngineWnd::SavedListPath(settings);
  const auto text = ReadFileBytes(path);
  // As the program takes them up at its next start.
  const std::vector<SavedTask> tasks =
      text ? ResolveSavedTasks(ParseSavedList(*text)) : std::vector<SavedTask>();
  if (json) std::fputs("[", stdout);
  for (size_t i = 0; i < tasks.size(); ++i) {
    const NameValueList comment(tasks[i].comment);
    const std::string title = Read(comment, taskparam::Title);
    const std::string savePath = Read(comment, taskparam::SavePath);
    const int seconds = Read(comment, taskparam::Long);
    const char* state = StateName(tasks[i].state);
    if (json) {
      std::printf(
          "%s\n  {\"index\": %zu, \"state\": %s, \"title\": %s, \"savePath\": %s, "
          "\"seconds\": %d, \"url\": %s, \"failReason\": %s}",
          i == 0 ? "" : ",", i, JsonString(state).c_str(), JsonString(title).c_str(),
          JsonString(savePath).c_str(), seconds, JsonString(tasks[i].url).c_str(),
          JsonString(tasks[i].failReason).c_str());
    } else {
      const std::string reason =
          tasks[i].failReason.empty() ? "" : "  (last try failed: " + tasks[i].failReason + ")";
      std::printf("%zu  %-10s  %6s  %s  %s%s\n", i, state, PlayTime(seconds).c_str(), title.c_str(),
                  savePath.c_str(), reason.c_str());
    }
  }
  if (json) std::fputs(tasks.empty() ? "]\n" : "\n]\n", stdout);
  if (!json && tasks.empty()) std::fprintf(stderr, "No tasks in %s\n", path.c_str());
  return 0;
}

}  // namespace tunevale
