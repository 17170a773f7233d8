#include "search/keyword_history.h"

#include <algorithm>

#include "config/key_access.h"
#include "config/settings_batch.h"

namespace tunevale {

namespace {

// Writes go on after a failed one: a value whose flush failed is still held and written with
// the next flush, so stopping halfway would leave the history half shifted.
void Keep(Status& first, Status status) {
  if (first && !status) first = std::move(status);
}

// A count outside 0 to 10 (a settings file edited by hand) is read as the nearest of them.
int StoredCount(const TSettings& settings) {
  return std::clamp(Read(settings, key::Keywords.count), 0, kMaxKeywordHistory);
}

}  // namespace

Status AddKeywordHistory(TSettings& settings, std::string_view keyword) {
  if (keyword.empty()) return Status::Ok();
  const int count = StoredCount(settings);
  for (int i = 0; i < count; ++i) {
    if (ReadItem(settings, key::Keywords, i) == keyword) return Status::Ok();
  }
  SettingsBatch batch(settings);
  Status result;
  if (count < kMaxKeywordHistory) {
    Keep(result, WriteItem(settings, key::Keywords, count, keyword));
    Keep(result, Write(settings, key::Keywords.count, count + 1));
    Keep(result, batch.Finish());
    return result;
  }
  for (int i = 0; i + 1 < kMaxKeywordHistory; ++i) {
    Keep(result, WriteItem(settings, key::Keywords, i, ReadItem(settings, key::Keywords, i + 1)));
  }
  Keep(result, WriteItem(settings, key::Keywords, kMaxKeywordHistory - 1, keyword));
  Keep(result, batch.Finish());
  return result;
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
