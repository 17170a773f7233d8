#pragma once

#include <string>
#include <vector>

#include "config/settings.h"

namespace tunevale {

// tunevale-cli download [--format mp3|aac|m4a] [--to DIR] [--artist A] [--album B] [--jobs N]
//   (--id ID --title T [--seconds S] | --search KEYWORDS --entry N)...
// Queues the songs as the download command of a result page does, runs the queue, converts
// and tags, prints the path of every finished file. 0 only when every file was made.
int RunDownloadCommand(const std::vector<std::string>& args, TSettings& settings);

// tunevale-cli queue --run: runs the saved queue to its end.
int RunQueueToEnd(TSettings& settings);

}  // namespace tunevale
