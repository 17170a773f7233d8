/*
 * Runs a search and prints one page of results. Options are parsed, the search runs once in a
 * CliSession, and the entries are printed either as aligned text or as a JSON array. A failed
 * search exits 1. An empty page still exits 0, with a note on standard error only in text mode.
 */
#include "search_command.h"

#include <cstdio>
#include <optional>

#include "cli_session.h"
#include "json_text.h"
#include "search_run.h"
#include "util/text.h"

namespace tunevale {

namespace {

struct SearchOptions {
  int page = 1;
  bool json = false;
  std::string keyword;
};

std::optional<SearchOptions> ParseSearchOptions(const std::vector<std::string>& args) {
  SearchOptions options;
  size_t i = 0;
  // Options must come before the keywords. The first argument without "--" starts the keywords,
  // and "--" itself ends the options, so keywords that start with "--" can still be searched.
  for (; i < args.size() && StartsWithText(args[i], "--"); ++i) {
    if (args[i] == "--") {
      ++i;
      break;
    }
    if (args[i] == "--json") {
      options.json = true;
    } else if (args[i] == "--page" && i + 1 < args.size()) {
      options.page = ParseDecimalInt(args[++i]).value_or(0);
      if (options.page < 1) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // Keywords are joined with single spaces. For example, ["--page", "2", "--", "--x", "y"] gives
  // page 2 and the keyword "--x y".
  for (; i < args.size(); ++i) options.keyword += (options.keyword.empty() ? "" : " ") + args[i];
  // Keywords made only of blanks count as missing.
  if (Trim(options.keyword).empty()) return std::nullopt;
  return options;
}

void PrintJson(const std::vector<ResultEntry>& entries) {
  std::fputs("[", stdout);
  for (size_t i = 0; i < entries.size(); ++i) {
    const ResultEntry& entry = entries[i];
    std::printf(
        "%s\n  {\"entry\": %d, \"id\": %s, \"title\": %s, \"seconds\": %d, \"runtime\": %s, "
        "\"popularity\": %d, \"suggested\": %s}",
        i == 0 ? "" : ",", entry.entry, JsonString(entry.id).c_str(),
        JsonString(entry.PlainTitle()).c_str(), entry.Seconds(),
        JsonString(PlayTime(entry.Seconds())).c_str(), SafeStrToInt(entry.popularity, 0),
        entry.suggested ? "true" : "false");
  }
  std::fputs(entries.empty() ? "]\n" : "\n]\n", stdout);
}

}  // namespace

int RunSearchCommand(const std::vector<std::string>& args, TSettings& settings) {
  const auto options = ParseSearchOptions(args);
  if (!options) {
    std::fputs("Usage: tunevale-cli search [--page N] [--json] KEYWORDS...\n", stderr);
    return 2;
  }
  DeclinedPrepareDownloadView noDialog;
  CliSession session(settings, noDialog, std::nullopt);
  const SearchOutcome outcome = RunSearch(session, options->keyword, options->page);
  if (!outcome.status) {
    std::fprintf(stderr, "tunevale-cli: the search for '%s' failed: %s\n", options->keyword.c_str(),
                 ReplaceControlCharacters(outcome.status.error).c_str());
    return 1;
  }
  if (options->json) {
    PrintJson(outcome.entries);
  } else {
    for (const ResultEntry& entry : outcome.entries) {
      std::printf("%3d  %-11s  %6s  %s\n", entry.entry, entry.id.c_str(),
                  PlayTime(entry.Seconds()).c_str(),
                  ReplaceControlCharacters(entry.PlainTitle()).c_str());
    }
  }
  if (!options->json && outcome.entries.empty()) {
    std::fprintf(stderr, "No results for '%s'\n", options->keyword.c_str());
  }
  return 0;
}

}  // namespace tunevale
