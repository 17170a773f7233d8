/*
 * Converts the download list to and from INI text. SerializeSavedList writes one numbered section
 * per task. TasksOf reads the numbered sections back in index order. ReadSavedList adds a check
 * for text that held something but gave no tasks. ResolveSavedTasks filters the tasks read so that
 * no two can run for the same song or write the same file.
 */
#include "download/saved_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <charconv>
#include <limits>
#include <map>
#include <optional>
#include <unordered_set>

#include "config/ini_file.h"
#include "download/comma_text.h"
#include "download/task_identity.h"
#include "util/files.h"
#include "util/text.h"

namespace tunevale {

namespace {

constexpr std::string_view kGlobal = "Global";
constexpr std::string_view kItemCount = "ItemCount";
// Every value read is cut to this many characters.
constexpr size_t kMaxValue = 2047;

// Only text that is all digits and fits in 64 bits counts. "12ab", "" and "-3" all give 0, meaning
// the size is not known.
uint64_t ByteCount(std::string_view text) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

std::vector<SavedTask> TasksOf(const IniFile& ini) {
  // A count that is missing, negative or beyond the integer range bounds nothing: the
  // sections that exist are read rather than none.
  const std::optional<std::string> countText = ini.Find(kGlobal, kItemCount);
  const std::optional<int32_t> parsedCount = countText ? ParseDecimalInt(*countText) : std::nullopt;
  // Example: "3" admits sections 0, 1 and 2, while "-1" or a missing count admits every numbered
  // section.
  const int count =
      parsedCount && *parsedCount >= 0 ? *parsedCount : std::numeric_limits<int>::max();
  auto text = [&](const std::string& section, std::string_view key) {
    return ini.FindView(section, key).value_or(std::string_view()).substr(0, kMaxValue);
  };
  auto value = [&](const std::string& section, std::string_view key) {
    return std::string(text(section, key));
  };
  auto integer = [&](const std::string& section, std::string_view key, int fallback) {
    const auto found = ini.FindView(section, key);
    return found ? ParseDecimalInt(*found).value_or(fallback) : fallback;
  };
  // Walk the sections that exist rather than up to a count that may be huge or a lie.
  std::map<int, std::string> sections;
  for (const std::string& section : ini.SectionNames()) {
    const auto index = ParseDecimalInt(section);
    // A name such as "01" that parses to 1 is passed over, so each index maps to exactly one
    // section name.
    if (index && *index >= 0 && *index < count && std::to_string(*index) == section) {
      sections.emplace(*index, section);
    }
  }
  std::vector<SavedTask> tasks;
  tasks.reserve(sections.size());
  // The map runs in numeric order, so section "10" follows "9" whatever their order in the file.
  for (const auto& [index, section] : sections) {
    SavedTask task;
    task.url = Trim(text(section, "URL"));
    if (task.url.empty()) continue;
    task.fileName = value(section, "FileName");
    task.caption = value(section, "Caption");
    task.comment = FromCommaText(text(section, "Comment"));
    const int state = integer(section, "State", KReady);
    task.state =
        state == KFinished || state == KConverting ? static_cast<EDownloadState>(state) : KReady;
    task.streamSize = ByteCount(text(section, "FileSize"));
    task.failReason = value(section, "FailReason");
    // A Paused key on a finished or converting task is ignored.
    task.paused = task.state == KReady && integer(section, "Paused", 0) != 0;
    task.redirect.INeedRedirect = integer(section, "INeedRedirect", 0) != 0;
    task.redirect.RedirectTheme = static_cast<uint8_t>(integer(section, "RedirectTheme", 1));
    task.redirect.RedirectURL = value(section, "RedirectURL");
    tasks.push_back(std::move(task));
  }
  return tasks;
}

}  // namespace

std::string SerializeSavedList(const std::vector<SavedTask>& tasks) {
  IniFile ini;
  // Section names are positions in the vector, which is the range TasksOf accepts back.
  ini.WriteInteger(kGlobal, kItemCount, static_cast<int>(tasks.size()));
  for (size_t i = 0; i < tasks.size(); ++i) {
    const SavedTask& task = tasks[i];
    const std::string section = std::to_string(i);
    ini.WriteString(section, "URL", task.url);
    ini.WriteString(section, "FileName", task.fileName);
    ini.WriteString(section, "Caption", task.caption);
    ini.WriteString(section, "Comment", ToCommaText(task.comment));
    ini.WriteInteger(section, "State", task.state);
    ini.WriteBool(section, "INeedRedirect", task.redirect.INeedRedirect);
    ini.WriteInteger(section, "RedirectTheme", task.redirect.RedirectTheme);
    ini.WriteString(section, "RedirectURL", task.redirect.RedirectURL);
    // Of a task on its way only: a finished or failed one has no download to continue.
    if (task.streamSize > 0 && task.state != KFinished && task.state != KFailed) {
      ini.WriteString(section, "FileSize", std::to_string(task.streamSize));
    }
    if (!task.failReason.empty()) ini.WriteString(section, "FailReason", task.failReason);
    // Stored as ready plus a key of its own: a reader that does not know pausing runs it.
    if (task.paused) ini.WriteBool(section, "Paused", true);
  }
  return ini.Serialize();
}

SavedListReading ReadSavedList(std::string_view text) {
  const std::string_view body = WithoutByteOrderMark(text);
  const IniFile ini = IniFile::Parse(body);
  SavedListReading reading{TasksOf(ini)};
  // A blank text, or one whose ItemCount reads 0, is an empty list. A missing count, a non-number
  // (value_or(1)) or a positive count with no task read marks the text unreadable.
  if (reading.tasks.empty() && !Trim(body).empty()) {
    const std::optional<std::string> count = ini.Find(kGlobal, kItemCount);
    reading.unreadable = !count || ParseDecimalInt(*count).value_or(1) > 0;
  }
  return reading;
}

std::vector<SavedTask> ParseSavedList(std::string_view text) { return ReadSavedList(text).tasks; }

bool IsUnreadableSavedList(std::string_view text) { return ReadSavedList(text).unreadable; }

std::vector<SavedTask> ResolveSavedTasks(std::vector<SavedTask> tasks) {
  std::vector<SavedTask> kept;
  kept.reserve(tasks.size());
  // Looked up rather than compared with each kept task: lists run to many thousands.
  std::unordered_set<std::string> files;
  std::map<TaskIdentity, size_t> songs;  // where each song's task is kept
  for (SavedTask& task : tasks) {
    const TaskIdentity song = IdentityOf(task.url, NameValueList(task.comment));
    const auto earlier = songs.find(song);
    const SavedTask* givesWay = nullptr;
    if (earlier != songs.end()) {
      // The state checked is that of the task now held at this place, which may itself have
      // replaced an earlier one.
      if (kept[earlier->second].state != KFinished) continue;
      givesWay = &kept[earlier->second];
    }
    const std::string file = LowerAscii(task.fileName);
    // The one clash allowed is with the file of the finished task this one replaces.
    if (files.contains(file) && !(givesWay && LowerAscii(givesWay->fileName) == file)) continue;
    if (task.state == KConverting) {
      // The file counts as whole only if RegularFileSize equals a stream size already known.
      // Otherwise the conversion starts over from a fresh download.
      const bool whole = task.streamSize > 0 && RegularFileSize(task.fileName) == task.streamSize;
      if (!whole) task.state = KReady;
    }
    if (givesWay) {
      // The replaced task's file leaves the set, so a later task may use that file.
      files.erase(LowerAscii(givesWay->fileName));
      files.insert(file);
      kept[earlier->second] = std::move(task);
    } else {
      files.insert(file);
      // Only a song's first kept task records its place; tasks that replace it reuse that place.
      songs.emplace(song, kept.size());
      kept.push_back(std::move(task));
    }
  }
  return kept;
}

}  // namespace tunevale
