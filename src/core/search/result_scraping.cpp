#include "search/result_scraping.h"

#include <array>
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
    auto expression = Regex::Compile(patterns.*extraction.pattern, {}, &error);
    if (!expression) {
      return Status::Error("The expression " + std::string(extraction.key.name) + " (" +
                           patterns.*extraction.pattern + ") does not compile: " + error);
    }
    expressions.push_back(std::move(*expression));
  }
  for (size_t i = 0; i < kExtractions.size(); ++i) {
    const std::string name(kExtractions[i].recordName);
    const std::vector<RegexMatch> matches = expressions[i].AllMatches(page);
    if (!kExtractions[i].everyMatch) {
      if (!matches.empty()) record.Add(name + "=" + matches.front().Group(1));
      continue;
    }
    for (size_t n = 0; n < matches.size(); ++n) {
      record.Add(name + std::to_string(n) + "=" + matches[n].Group(1));
    }
  }
  return Status::Ok();
}

}  // namespace tunevale
