#pragma once

#include <string>
#include <vector>

#include "cli_session.h"
#include "pages/result_entries.h"
#include "util/status.h"

namespace tunevale {

// A search's result page as the command line reads it.
struct SearchOutcome {
  Status status;  // why the search gave no result page
  std::vector<ResultEntry> entries;
};

// Runs a search with the session's controller and waits for its result page. Returns as
// soon as the controller gives up on the search, with its reason, or when the search
// service shows a page of its own instead of results.
SearchOutcome RunSearch(CliSession& session, const std::string& keyword, int page);

// The entry numbers of a page in short: "0-6, 8, 10-20".
std::string EntryNumbersText(const std::vector<ResultEntry>& entries);

}  // namespace tunevale
