#pragma once

#include <cstddef>
#include <cstdint>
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

// A compiled Perl-compatible pattern working on bytes (no UTF-8 decoding). Copies share the
// compiled form, which is never changed after compiling, so they may be used from any thread.
class Regex {
 public:
  // Nothing when the pattern does not compile; then *error, if given, says why and where.
  static std::optional<Regex> Compile(std::string_view pattern, RegexOptions options = {},
                                      std::string* error = nullptr);

  // A search ends as if nothing (more) matched when it runs into the library's backtracking
  // limit, or when it has taken kMaxSearchSteps matching steps in all. The library counts its
  // limit per start position only, so "a(.*)b" over a long line of "a"s without a "b" would
  // otherwise take time growing with the square of the line: hours for a page of a few MB.
  static constexpr uint64_t kMaxSearchSteps = 20'000'000;

  // The first match that begins at or after start.
  std::optional<RegexMatch> Match(std::string_view subject, size_t start = 0) const;

  // Every non-empty match from left to right, each search beginning where the previous
  // match ended; the step limit counts over the whole walk.
  std::vector<RegexMatch> AllMatches(std::string_view subject) const;

 private:
  struct Compiled;
  explicit Regex(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}
  class Walk;
  std::optional<RegexMatch> MatchFrom(std::string_view subject, size_t start, bool notEmpty,
                                      Walk& walk) const;

  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace tunevale
