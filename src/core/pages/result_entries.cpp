/*
 * Reads a result record into the page's entries, numbered the same way PlayByIndexRecord later
 * relies on. Suggestions come first, then LIST items; an item repeating a suggestion's id is
 * skipped but still uses up its number. The counts it returns are what the result page appends as
 * SCOUNT and VCOUNT.
 */
#include "pages/result_entries.h"

#include <cstdio>
#include <unordered_set>

#include "search/result_values.h"
#include "search/suggestions.h"
#include "util/text.h"

namespace tunevale {

namespace {

std::string MinutesAndSeconds(std::string_view seconds) {
  const int total = SafeStrToInt(seconds, 0);
  char text[32];
  // Example: "225" gives "03:45", and a non-number gives "00:00".
  std::snprintf(text, sizeof text, "%.2d:%.2d", total / 60, total % 60);
  return text;
}

}  // namespace

std::string ResultEntry::PlainTitle() const {
  return suggested ? title : DecodeHtmlEntities(title);
}

int ResultEntry::Seconds() const { return SafeStrToInt(seconds, 0); }

ResultPageEntries ReadResultPageEntries(const NameValueIndex& record) {
  ResultPageEntries page;
  const std::vector<Suggestion> suggestions = ReadSuggestions(record);
  std::unordered_set<std::string_view> suggested;
  int entry = 0;
  for (const Suggestion& suggestion : suggestions) {
    suggested.insert(suggestion.id);
    // Suggestions get a fixed popularity of "50", and their length is kept as sent.
    page.entries.push_back({entry++, suggestion.id, suggestion.title, suggestion.seconds,
                            MinutesAndSeconds(suggestion.seconds), "50", true});
  }
  page.suggestionCount = entry;
  for (size_t n = 0;; ++n, ++entry) {
    const std::string_view id = record.Item("LIST", n);
    if (id.empty()) break;
    // The loop's ++entry still runs after continue, so a skipped item uses up its number.
    if (suggested.contains(id)) continue;
    const std::string_view runtime = record.Item("RUNTIME", n);
    page.entries.push_back({entry, std::string(id), std::string(record.Item("TITLE", n)),
                            GetRuntimeLong(runtime), std::string(runtime),
                            ReplaceAll(record.Item("POP", n), ".", ""), false});
  }
  page.entryCount = entry;
  return page;
}

}  // namespace tunevale
