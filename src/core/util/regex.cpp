#include "util/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace tunevale {

struct Regex::Compiled {
  explicit Compiled(pcre2_code* code) : code(code) {}
  ~Compiled() { pcre2_code_free(code); }
  Compiled(const Compiled&) = delete;
  Compiled& operator=(const Compiled&) = delete;

  pcre2_code* code;
};

namespace {

struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

struct MatchContextDeleter {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

}  // namespace

// Steps are counted by the callouts the compiler puts before every item of the pattern.
struct Regex::StepBudget {
  uint64_t left = kMaxSearchSteps;

  static int Count(pcre2_callout_block*, void* data) {
    StepBudget& budget = *static_cast<StepBudget*>(data);
    if (budget.left == 0) return PCRE2_ERROR_CALLOUT;
    --budget.left;
    return 0;
  }
};

std::optional<Regex> Regex::Compile(std::string_view pattern, RegexOptions options,
                                    std::string* error) {
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_AUTO_CALLOUT | (options.caseless ? PCRE2_CASELESS : 0),
                                   &errorCode, &errorOffset, nullptr);
  if (code == nullptr) {
    if (error != nullptr) {
      PCRE2_UCHAR message[256];
      pcre2_get_error_message(errorCode, message, sizeof message);
      *error = std::string(reinterpret_cast<const char*>(message)) + " at offset " +
               std::to_string(errorOffset);
    }
    return std::nullopt;
  }
  return Regex(std::make_shared<const Compiled>(code));
}

std::optional<RegexMatch> Regex::Match(std::string_view subject, size_t start) const {
  StepBudget budget;
  return MatchFrom(subject, start, false, budget);
}

std::vector<RegexMatch> Regex::AllMatches(std::string_view subject) const {
  std::vector<RegexMatch> matches;
  StepBudget budget;
  size_t start = 0;
  while (auto match = MatchFrom(subject, start, true, budget)) {
    if (match->end <= start) break;  // a \K trick that moves the end back would loop forever
    start = match->end;
    matches.push_back(std::move(*match));
  }
  return matches;
}

std::optional<RegexMatch> Regex::MatchFrom(std::string_view subject, size_t start, bool notEmpty,
                                           StepBudget& budget) const {
  if (start > subject.size()) return std::nullopt;
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
      pcre2_match_data_create_from_pattern(compiled_->code, nullptr));
  std::unique_ptr<pcre2_match_context, MatchContextDeleter> context(
      pcre2_match_context_create(nullptr));
  if (!data || !context) return std::nullopt;
  pcre2_set_callout(context.get(), &StepBudget::Count, &budget);
  const int result =
      pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                  start, notEmpty ? PCRE2_NOTEMPTY : 0, data.get(), context.get());
  if (result <= 0) return std::nullopt;

  const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(data.get());
  uint32_t groupCount = 0;
  pcre2_pattern_info(compiled_->code, PCRE2_INFO_CAPTURECOUNT, &groupCount);
  RegexMatch match;
  match.begin = offsets[0];
  match.end = offsets[1];
  match.groups.resize(groupCount + 1);
  // Groups past the highest one that matched are left unset by the library.
  for (uint32_t i = 0; i < static_cast<uint32_t>(result); ++i) {
    if (offsets[2 * i] == PCRE2_UNSET) continue;
    match.groups[i] =
        std::string(subject.substr(offsets[2 * i], offsets[2 * i + 1] - offsets[2 * i]));
  }
  return match;
}

}  // namespace tunevale
