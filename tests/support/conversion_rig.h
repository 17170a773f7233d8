#pragma once

#include <string>
#include <vector>

#include "config/settings.h"
#include "pipeline/conversion_controller.h"
#include "pipeline/converter.h"
#include "support/temp_dir.h"
#include "util/event_loop.h"

namespace tunevale::test {

// The download queue as the conversion side sees it, recording what it is told.
class RecordingQueue : public ConversionQueuePort {
 public:
  struct Item {
    uint64_t id = 0;
    SongTags tags;
  };
  std::optional<SongTags> TagsOf(uint64_t taskId) override;
  void ConversionEnded(const ConversionReport& report) override { reports.push_back(report); }
  void ConversionStarted(uint64_t taskId) override { started.push_back(taskId); }
  void ConversionProgress(uint64_t taskId, int percent) override {
    progress.push_back({taskId, percent});
  }
  void Schedule() override { ++schedules; }

  std::vector<Item> items;
  std::vector<ConversionReport> reports;
  std::vector<uint64_t> started;                   // tasks whose conversion began, in that order
  std::vector<std::pair<uint64_t, int>> progress;  // task, percent
  int schedules = 0;
};

// A UI thread (the event loop), settings with the configured bit rate, the converter, and the
// controller over a recording queue.
class ConversionRig {
 public:
  explicit ConversionRig(int bitrateKbps = 64);

  // Queues an item with the tags and starts its conversion, as the queue-events code does.
  Status Start(const std::string& input, const std::string& savePath, const std::string& type,
               int lengthSeconds, const SongTags& tags);
  uint64_t lastId = 0;
  // Runs the UI thread until that many conversions have ended (two minutes at most).
  bool WaitForReports(size_t count);

  TempDir dir;
  EventLoop loop;
  TSettings settings;
  TCCAVConverter converter{loop};
  RecordingQueue queue;
  NetworkThread network{loop};
  ConversionController controller{converter, settings, queue, network};
};

// The names in the folder, for finding leftovers.
std::vector<std::string> FolderEntries(const std::string& folder);

}  // namespace tunevale::test
