#include "search/result_scraping.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "config/key_access.h"
#include "util/regex.h"

namespace tunevale {

namespace {

std::string PatternOf(const NameValueList& answer, const TSettings& settings,
                      const ConstText& key) {
  std::string pattern = answer.Value(key.name);
  return pattern.empty() ? Read(settings, key) : pattern;
}

// How the matches of one expression become record lines.
struct Extraction {
  const ConstText& key;
  std::string ResultPatterns::*pattern;
  std::string_view recordName;
  bool everyMatch;  // "NAME" + n for every match; else "NAME" for the first match only
};

// In the order the lines are appended.
const std::array<Extraction, 8> kExtractions = {{
    {key::PatternSearchKey, &ResultPatterns::searchKey, "SEARCHKEY", false},
    {key::PatternSearchCount, &ResultPatterns::searchCount, "SEARCHCOUNT", false},
    {key::PatternList, &ResultPatterns::list, "LIST", true},
    {key::PatternTitle, &ResultPatterns::title, "TITLE", true},
    {key::PatternRuntime, &ResultPatterns::runtime, "RUNTIME", true},
    {key::PatternPopularity, &ResultPatterns::popularity, "POP", true},
    {key::PatternCurrentPage, &ResultPatterns::currentPage, "CURRENT_PAGE", false},
    {key::PatternPages, &ResultPatterns::pages, "PAGE", true},
}};

// The expression compiled once per pattern text: compiling to machine code costs more than a
// page's worth of matching. The site's patterns change seldom; a few dozen are kept.
std::optional<Regex> CompiledPattern(const std::string& pattern, std::string& error) {
  constexpr size_t kKept = 64;
  static std::mutex mutex;
  static std::map<std::string, Regex, std::less<>> compiled;
  std::lock_guard lock(mutex);
  if (const auto found = compiled.find(pattern); found != compiled.end()) return found->second;
  auto expression = Regex::Compile(pattern, {}, &error);
  if (!expression) return std::nullopt;
  if (compiled.size() >= kKept) compiled.clear();
  compiled.emplace(pattern, *expression);
  return expression;
}

}  // namespace

ResultPatterns ReadResultPatterns(const NameValueList& answer, const TSettings& settings) {
  ResultPatterns patterns;
  for (const Extraction& extraction : kExtractions) {
    patterns.*extraction.pattern = PatternOf(answer, settings, extraction.key);
  }
  return patterns;
}

Status ScrapeResultPage(std::string_view page, const ResultPatterns& patterns,
                        NameValueList& record) {
  std::vector<Regex> expressions;
  for (const Extraction& extraction : kExtractions) {
    std::string error;
    auto expression = CompiledPattern(patterns.*extraction.pattern, error);
    if (!expression) {
      return Status::Error("The expression " + std::string(extraction.key.name) + " (" +
                           patterns.*extraction.pattern + ") does not compile: " + error);
    }
    expressions.push_back(std::move(*expression));
  }
  // Each expression walks the page once; a line is made once, straight from the match.
  std::array<std::vector<std::string>, kExtractions.size()> lines;
  std::optional<size_t> wholeEntries;  // entries that every cut-short list still has
  for (size_t i = 0; i < kExtractions.size(); ++i) {
    const Extraction& extraction = kExtractions[i];
    const bool read = expressions[i].ForEachMatch(page, [&](const RegexMatchView& match) {
      const std::string number =
          extraction.everyMatch ? std::to_string(lines[i].size()) : std::string();
      const std::string_view value = match.Group(1);
      std::string& line = lines[i].emplace_back();
      line.reserve(extraction.recordName.size() + number.size() + 1 + value.size());
      line.append(extraction.recordName).append(number).append("=").append(value);
      return extraction.everyMatch;
    });
    if (!read && extraction.everyMatch && extraction.recordName != "PAGE") {
      wholeEntries = std::min(wholeEntries.value_or(lines[i].size()), lines[i].size());
    }
  }
  for (size_t i = 0; i < kExtractions.size(); ++i) {
    const bool entryList = kExtractions[i].everyMatch && kExtractions[i].recordName != "PAGE";
    const size_t kept =
        entryList && wholeEntries ? std::min(*wholeEntries, lines[i].size()) : lines[i].size();
    for (size_t n = 0; n < kept; ++n) record.Add(std::move(lines[i][n]));
  }
  if (wholeEntries) record.Add(std::string(kCutShortName) + "=" + std::to_string(*wholeEntries));
  return Status::Ok();
}

}  // namespace tunevale
