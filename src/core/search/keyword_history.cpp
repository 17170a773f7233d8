#include "search/keyword_history.h"

#include <algorithm>

#include "config/key_access.h"
#include "config/settings_batch.h"

namespace tunevale {

namespace {

// A count outside 0 to 10 (a settings file edited by hand) is read as the nearest of them.
int StoredCount(const TSettings& settings) {
  return std::clamp(Read(settings, key::Keywords.count), 0, kMaxKeywordHistory);
}

}  // namespace

// Inside the batch a write only changes the value held, so the history is shifted whole and
// then flushed once.
void AddKeywordHistory(TSettings& settings, std::string_view keyword) {
  if (keyword.empty()) return;
  const int count = StoredCount(settings);
  for (int i = 0; i < count; ++i) {
    if (ReadItem(settings, key::Keywords, i) == keyword) return;
  }
  SettingsBatch batch(settings);
  if (count < kMaxKeywordHistory) {
    static_cast<void>(WriteItem(settings, key::Keywords, count, keyword));
    static_cast<void>(Write(settings, key::Keywords.count, count + 1));
    return;
  }
  for (int i = 0; i + 1 < kMaxKeywordHistory; ++i) {
    static_cast<void>(
        WriteItem(settings, key::Keywords, i, ReadItem(settings, key::Keywords, i + 1)));
  }
  static_cast<void>(WriteItem(settings, key::Keywords, kMaxKeywordHistory - 1, keyword));
}

std::vector<std::string> FillKeywordList(const TSettings& settings) {
  std::vector<std::string> items;
  for (int i = StoredCount(settings) - 1; i >= 0; --i) {
    items.push_back(ReadItem(settings, key::Keywords, i));
  }
  return items;
}

Status ClearKeywordHistory(TSettings& settings) { return Write(settings, key::Keywords.count, 0); }

}  // namespace tunevale
