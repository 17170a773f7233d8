/*
 * Builds the conversion test rig: settings read from a temporary program folder whose const.dat
 * fixes the audio bit rate, a fake queue that answers tag lookups from the items it was given and
 * records every report, and helpers that start conversions and run the event loop until they end.
 */
#include "conversion_rig.h"

#include <algorithm>
#include <filesystem>

namespace tunevale::test {

namespace {

// Writes const.dat under program/ with one line, e.g. 64 gives "ConvertOptions.AudioBitrate=64",
// then names the program, data and common folders in that order.
SettingsFolders FoldersWithBitrate(const TempDir& dir, int bitrateKbps) {
  WriteFile(dir.Path("program/const.dat"),
            "[const]\nConvertOptions.AudioBitrate=" + std::to_string(bitrateKbps) + "\n");
  return {dir.Path("program"), dir.Path("data"), dir.Path("common")};
}

}  // namespace

// Returns the tags of the first item with this id, or nullopt when no item has it.
std::optional<SongTags> RecordingQueue::TagsOf(uint64_t taskId) {
  for (const Item& item : items) {
    if (item.id == taskId) return item.tags;
  }
  return std::nullopt;
}

// The initializer uses dir, so dir must stay declared before settings in the class.
ConversionRig::ConversionRig(int bitrateKbps) : settings(FoldersWithBitrate(dir, bitrateKbps)) {}

Status ConversionRig::Start(const std::string& input, const std::string& savePath,
                            const std::string& type, int lengthSeconds, const SongTags& tags) {
  // Ids count up from 1, and the item is queued before the controller starts, so TagsOf can
  // already find it.
  queue.items.push_back({++lastId, tags});
  return controller.StartConversion(lastId, input, savePath, type, lengthSeconds);
}

bool ConversionRig::WaitForReports(size_t count) {
  return loop.RunUntil([&] { return queue.reports.size() >= count; }, std::chrono::minutes(2));
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // Through the error_code, a folder that cannot be opened gives an empty list instead of
  // throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  // Sorted so tests compare against a fixed order, whatever order the file system lists in.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tunevale::test
