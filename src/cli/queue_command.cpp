/*
 * Lists the saved download queue as text or JSON, and edits it by removing finished tasks or one
 * task by index. Both paths read the list through ReadQueue from the path the settings give. A
 * missing list counts as empty, and an unreadable one ends the command with 1. Edits write the
 * file back atomically, and only when a task was actually removed.
 */
#include "queue_command.h"

#include <cstdio>
#include <optional>

#include "app/engine_wnd.h"
#include "download/saved_list.h"
#include "download/task_params.h"
#include "json_text.h"
#include "terminal_views.h"
#include "util/files.h"
#include "util/name_value_list.h"
#include "util/text.h"

namespace tunevale {

namespace {

constexpr const char* kUsage =
    "Usage: tunevale-cli queue [--json | --clear-finished | --remove N | --run]\n";

// The saved tasks as the program takes them up at its next start; none when the list is not
// there, nothing when it is there but cannot be read.
std::optional<std::vector<SavedTask>> ReadQueue(const std::string& path) {
  // A missing file is not an error: it lists as an empty queue.
  if (!FileExists(path)) return std::vector<SavedTask>();
  const auto text = ReadFileBytes(path);
  if (!text || IsUnreadableSavedList(*text)) {
    std::fprintf(stderr, "tunevale-cli: the saved queue %s cannot be read\n", path.c_str());
    return std::nullopt;
  }
  return ResolveSavedTasks(ParseSavedList(*text));
}

std::string Title(const SavedTask& task) {
  return Read(NameValueList(task.comment), taskparam::Title);
}

// Removes finished tasks, or the task at an index as the listing shows it.
int EditQueue(const std::vector<std::string>& args, const TSettings& settings) {
  // RunQueueCommand only calls this with "--clear-finished" or with "--remove" and one value, so
  // args[1] exists on the remove path.
  const std::string path = TfrmEngineWnd::SavedListPath(settings);
  auto tasks = ReadQueue(path);
  if (!tasks) return 1;
  const size_t before = tasks->size();
  if (args[0] == "--clear-finished") {
    std::erase_if(*tasks, [](const SavedTask& task) { return task.state == KFinished; });
    std::printf("Removed %zu finished tasks\n", before - tasks->size());
  } else {
    const int index = ParseDecimalInt(args[1]).value_or(-1);
    // Valid indexes run from 0 to size - 1. With three tasks, "--remove 3" is refused with "the
    // tasks are 0-2". An unreadable number becomes -1 and is refused the same way.
    if (index < 0 || static_cast<size_t>(index) >= tasks->size()) {
      std::fprintf(stderr, "tunevale-cli: there is no task %s; %s\n", args[1].c_str(),
                   tasks->empty()
                       ? "the queue is empty"
                       : ("the tasks are 0-" + std::to_string(tasks->size() - 1)).c_str());
      return 1;
    }
    // The title is printed before erase, because erasing would leave the reference to the task
    // invalid.
    std::printf("Removed task %d ('%s')\n", index,
                ReplaceControlCharacters(Title((*tasks)[index])).c_str());
    tasks->erase(tasks->begin() + index);
  }
  // When nothing was removed, the file is not rewritten; for example, clearing finished tasks when
  // none are finished.
  if (tasks->size() == before) return 0;
  if (const Status saved = WriteFileAtomically(path, SerializeSavedList(*tasks)); !saved) {
    std::fprintf(stderr, "tunevale-cli: the saved queue %s could not be written: %s\n",
                 path.c_str(), saved.error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int RunQueueCommand(const std::vector<std::string>& args, const TSettings& settings) {
  const bool json = args.size() == 1 && args[0] == "--json";
  // --remove takes exactly one value; any other shape prints usage and exits 2.
  const bool edit = (args.size() == 1 && args[0] == "--clear-finished") ||
                    (args.size() == 2 && args[0] == "--remove");
  if (!args.empty() && !json && !edit) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (edit) return EditQueue(args, settings);
  const std::string path = TfrmEngineWnd::SavedListPath(settings);
  const auto read = ReadQueue(path);
  if (!read) return 1;
  const std::vector<SavedTask>& tasks = *read;
  if (json) std::fputs("[", stdout);
  for (size_t i = 0; i < tasks.size(); ++i) {
    const NameValueList comment(tasks[i].comment);
    const std::string title = Title(tasks[i]);
    const std::string savePath = Read(comment, taskparam::SavePath);
    const int seconds = Read(comment, taskparam::Long);
    // Paused takes precedence over the stored state in both formats.
    const char* state = tasks[i].paused ? "paused" : StateName(tasks[i].state);
    if (json) {
      // Every object after the first is preceded by a comma, so the array stays valid JSON. The
      // title, path, URL and reason go through JsonString.
      std::printf(
          "%s\n  {\"index\": %zu, \"state\": %s, \"title\": %s, \"savePath\": %s, "
          "\"seconds\": %d, \"url\": %s, \"failReason\": %s}",
          i == 0 ? "" : ",", i, JsonString(state).c_str(), JsonString(title).c_str(),
          JsonString(savePath).c_str(), seconds, JsonString(tasks[i].url).c_str(),
          JsonString(tasks[i].failReason).c_str());
    } else {
      const std::string reason =
          tasks[i].failReason.empty() ? "" : "  (last try failed: " + tasks[i].failReason + ")";
      std::printf("%zu  %-10s  %6s  %s  %s%s\n", i, state, PlayTime(seconds).c_str(),
                  ReplaceControlCharacters(title).c_str(),
                  ReplaceControlCharacters(savePath).c_str(),
                  ReplaceControlCharacters(reason).c_str());
    }
  }
  // An empty queue prints "[]" in JSON. The text listing instead notes the empty queue on standard
  // error, and both exit 0.
  if (json) std::fputs(tasks.empty() ? "]\n" : "\n]\n", stdout);
  if (!json && tasks.empty()) std::fprintf(stderr, "No tasks in %s\n", path.c_str());
  return 0;
}

}  // namespace tunevale
