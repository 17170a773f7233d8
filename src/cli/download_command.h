#pragma once

#include <string>
#include <vector>

#include "config/settings.h"

namespace tunevale {

// The download command's words, as its own usage and the program's help show them.
inline constexpr const char* kDownloadSynopsis =
    "download [--format mp3|aac|m4a] [--to DIR] [--artist A] [--album B] [--jobs N]\n"
    "           [--convert-jobs N]\n"
    "           (--id ID --title T [--seconds S] | --search KEYWORDS --entry N)...\n";

// tunevale-cli download (kDownloadSynopsis):
// Queues the songs as the download command of a result page does, runs the queue, converts
// and tags, prints the path of every finished file. 0 only when every file was made.
int RunDownloadCommand(const std::vector<std::string>& args, TSettings& settings);

// tunevale-cli queue --run: runs the saved queue to its end.
int RunQueueToEnd(TSettings& settings);

}  // namespace tunevale
