#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tunevale {

struct RegexOptions {
  // ASCII letters match either case; other bytes match only themselves.
  bool caseless = false;
};

// One match of a pattern in a subject, with its capture groups copied out.
struct RegexMatch {
  size_t begin = 0;  // offset of the whole match in the subject
  size_t end = 0;    // offset just past it
  // Index 0 is the whole match, then one entry per capture group of the pattern;
  // a group that took no part in the match holds nothing.
  std::vector<std::optional<std::string>> groups;

  bool Matched(size_t group) const { return group < groups.size() && groups[group].has_value(); }
  // The group's text; empty when it took no part in the match.
  std::string Group(size_t group) const { return Matched(group) ? *groups[group] : std::string(); }
};

// One match seen in place: its groups are views into the subject, valid during the call that
// hands it over.
class RegexMatchView {
 public:
  size_t begin = 0;
  size_t end = 0;
  bool Matched(size_t group) const;
  // The group's text; empty when it took no part in the match.
  std::string_view Group(size_t group) const;

 private:
  friend class Regex;
  std::string_view subject_;
  const size_t* offsets_ = nullptr;  // pairs, as the library gives them
  size_t groups_ = 0;                // pairs set by this match
  size_t groupCount_ = 0;            // groups of the pattern, the whole match included
};

// A compiled Perl-compatible pattern working on bytes (no UTF-8 decoding). Copies share the
// compiled form, which is never changed after compiling, so they may be used from any thread.
class Regex {
 public:
  // Nothing when the pattern does not compile; then *error, if given, says why and where.
  static std::optional<Regex> Compile(std::string_view pattern, RegexOptions options = {},
                                      std::string* error = nullptr);

  // A search ends as if nothing (more) matched when it runs into the library's backtracking
  // limit, or when it has taken its budget of matching steps in all: kMinSearchSteps, or
  // kSearchStepsPerByte for every byte of the subject when that is more, so that a long page
  // with ordinary patterns is read to its end. The library counts its limit per start position
  // only, so "a(.*)b" over a long line of "a"s without a "b" would otherwise take time growing
  // with the square of the line: hours for a page of a few MB.
  static constexpr uint64_t kMinSearchSteps = 20'000'000;
  static constexpr uint64_t kSearchStepsPerByte = 16;
  static uint64_t SearchSteps(size_t subjectSize);

  // The first match that begins at or after start.
  std::optional<RegexMatch> Match(std::string_view subject, size_t start = 0) const;

  // Every non-empty match from left to right, each search beginning where the previous
  // match ended; the step limit counts over the whole walk.
  std::vector<RegexMatch> AllMatches(std::string_view subject) const;

  // The same walk without copies: each match is handed to found in place; the walk ends when
  // found returns false. False when the step budget ran out before that, so that later matches
  // may be missing.
  bool ForEachMatch(std::string_view subject,
                    const std::function<bool(const RegexMatchView&)>& found) const;

 private:
  struct Compiled;
  explicit Regex(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}
  class Walk;
  // The match's view, nothing when there is none (or the budget is spent).
  std::optional<RegexMatchView> MatchFrom(std::string_view subject, size_t start, bool notEmpty,
                                          Walk& walk) const;
  static RegexMatch Copy(const RegexMatchView& view);

  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace tunevale
