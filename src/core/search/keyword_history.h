#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "util/status.h"

namespace tunevale {

// The last keywords searched for, kept in the settings: "keyword0" (oldest) to "keyword9"
// (newest) with their number in "keywordCount".
inline constexpr int kMaxKeywordHistory = 10;

// Stores a keyword as typed. One already stored (compared exactly, letter case included)
// keeps its place; with ten stored the oldest is dropped. An empty keyword is not stored.
// Written once at the end; a failure reaches the settings' flush-failure handler.
void AddKeywordHistory(TSettings& settings, std::string_view keyword);

// The items of the search box's drop-down list, newest first.
std::vector<std::string> FillKeywordList(const TSettings& settings);

// Forgets the history by its count; the old values are overwritten by the next keywords.
Status ClearKeywordHistory(TSettings& settings);

}  // namespace tunevale
