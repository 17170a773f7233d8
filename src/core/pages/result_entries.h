#pragma once

#include <string>
#include <vector>

#include "util/name_value_index.h"

namespace tunevale {

// One entry of the result page, with the values the page shows of it.
struct ResultEntry {
  int entry = 0;  // the entry number: the page's ID and the commands' PID
  std::string id;
  std::string title;       // as the record has it: a suggestion's plain text, a result's HTML
  std::string seconds;     // a suggestion's length as sent, a result's play time in seconds
  std::string runtime;     // the play time as shown ("03:45")
  std::string popularity;  // digits only
  bool suggested = false;

  // The title as a download or the preview takes it: a result's HTML entities decoded.
  std::string PlainTitle() const;
  // 0 when the length is not a number.
  int Seconds() const;
};

struct ResultPageEntries {
  // Suggestions first, then the result entries that do not repeat a suggestion; numbers
  // ascend but may skip, since a left-out entry still uses up its number.
  std::vector<ResultEntry> entries;
  int suggestionCount = 0;
  // Suggestions plus result entries, left-out ones included: the next free entry number.
  int entryCount = 0;
};

// The entries of a search's result record, numbered as its page numbers them.
ResultPageEntries ReadResultPageEntries(const NameValueIndex& record);

}  // namespace tunevale
