/*
 * Maps an entry number of a rendered result page back to the record's lines and builds the Play
 * command for it. It relies on the SCOUNT and VCOUNT lines that rendering appended. Numbers below
 * SCOUNT are suggestions. The remaining numbers, less SCOUNT, index the LIST, TITLE and RUNTIME
 * items; an item whose id repeats a suggestion is stepped over in the chosen direction.
 */
#include "pages/play_by_index.h"

#include <string_view>
#include <unordered_set>

#include "search/result_values.h"
#include "search/suggestions.h"
#include "util/name_value_index.h"
#include "util/text.h"

namespace tunevale {

std::optional<TUrlInfo> PlayByIndexRecord(const NameValueList& record, int entry, bool backwards,
                                          const TUrlInfo& current) {
  const NameValueIndex index(record);
  const int entryCount = SafeStrToInt(index.Value("VCOUNT"), 0);
  const int suggestionCount = SafeStrToInt(index.Value("SCOUNT"), 0);
  const std::vector<Suggestion> suggestions = ReadSuggestions(index);
  std::unordered_set<std::string_view> suggested;
  for (const Suggestion& suggestion : suggestions) suggested.insert(suggestion.id);

  TUrlInfo play = current;
  // A loop rather than a call per left-out entry: a record full of repeats cannot run the
  // stack out.
  for (;; entry += backwards ? -1 : 1) {
    if (entry < 0 || entry >= entryCount) return std::nullopt;
    // Example: with SCOUNT 2 and VCOUNT 6, entry 1 is the second suggestion and entry 4 reads LIST
    // item n = 2.
    if (entry < suggestionCount) {
      const Suggestion suggestion =
          ParseSuggestion(index.Item("Suggest", static_cast<size_t>(entry)));
      play.Id = suggestion.id;
      play.Title = suggestion.title;
      play.Long = SafeStrToInt(suggestion.seconds, 0);
      break;
    }
    const size_t n = static_cast<size_t>(entry - suggestionCount);
    const std::string_view id = index.Item("LIST", n);
    // The list ends at its first empty id, whatever VCOUNT says.
    if (id.empty()) return std::nullopt;
    if (suggested.contains(id)) continue;
    play.Id = id;
    play.Title = DecodeHtmlEntities(index.Item("TITLE", n));
    play.Long = SafeStrToInt(GetRuntimeLong(index.Item("RUNTIME", n)), 0);
    break;
  }
  // A suggestion whose id is empty ends here without a command.
  if (play.Id.empty()) return std::nullopt;
  play.Action = kActionPlay;
  play.PId = entry;
  return play;
}

}  // namespace tunevale
