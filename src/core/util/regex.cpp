/*
 * Wraps the 8-bit PCRE2 library. Compile builds a pattern that copies share and never change, and
 * each Match or ForEachMatch call makes one Walk holding the match data and a step budget. Every
 * pattern is compiled with automatic callouts, so CountStep runs at each item and aborts the
 * search once the Walk's budget reaches zero. MatchFrom runs one search into the Walk's match data
 * and returns a view pointing at it, and Copy turns a view into owned strings. The next search
 * overwrites that data, so a view lasts only until the walk moves on.
 */
#include "util/regex.h"

// Must be defined before the include so that the 8-bit functions used here are selected.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>

namespace tunevale {

struct Regex::Compiled {
  explicit Compiled(pcre2_code* code) : code(code) {}
  // Owning the code alone lets copies of Regex share one compiled pattern through shared_ptr and
  // free it exactly once.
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

// Steps are counted by the callouts the compiler puts before every item of the pattern.
int CountStep(pcre2_callout_block*, void* stepsLeft) {
  uint64_t& left = *static_cast<uint64_t*>(stepsLeft);
  // A nonzero return from a callout makes pcre2_match stop with that value as its result, which
  // MatchFrom treats as no match.
  if (left == 0) return PCRE2_ERROR_CALLOUT;
  --left;
  return 0;
}

}  // namespace

// What the searches of one Match or AllMatches share: the library's work areas and the steps
// left.
class Regex::Walk {
 public:
  // The match data is sized from the pattern, so it holds every capture group; stepsLeft_ is set
  // in the initialiser list before the body hands its address to the library.
  Walk(const pcre2_code* code, size_t subjectSize)
      : data_(pcre2_match_data_create_from_pattern(code, nullptr)),
        context_(pcre2_match_context_create(nullptr)),
        stepsLeft_(SearchSteps(subjectSize)) {
    // If the context cannot be created, Ready is false and MatchFrom returns nothing.
    if (context_) pcre2_set_callout(context_.get(), &CountStep, &stepsLeft_);
  }
  // Copying is barred because the context holds the address of this object's stepsLeft_.
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  bool Ready() const { return data_ && context_; }
  pcre2_match_data* Data() const { return data_.get(); }
  pcre2_match_context* Context() const { return context_.get(); }
  bool BudgetSpent() const { return stepsLeft_ == 0; }

 private:
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> data_;
  std::unique_ptr<pcre2_match_context, MatchContextDeleter> context_;
  uint64_t stepsLeft_;
};

bool RegexMatchView::Matched(size_t group) const {
  // A group at or past the count that pcre2_match returned, or one left unset below it, took no
  // part in the match.
  return group < groups_ && offsets_[2 * group] != PCRE2_UNSET;
}

std::string_view RegexMatchView::Group(size_t group) const {
  if (!Matched(group)) return std::string_view();
  return subject_.substr(offsets_[2 * group], offsets_[2 * group + 1] - offsets_[2 * group]);
}

uint64_t Regex::SearchSteps(size_t subjectSize) {
  // A 2,000,000-byte page gets 32,000,000 steps; a 1,000,000-byte one gets the minimum of
  // 20,000,000.
  return std::max<uint64_t>(kMinSearchSteps, kSearchStepsPerByte * uint64_t{subjectSize});
}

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
  // Machine code where the library offers it (a page of a thousand entries is read three
  // times faster); the interpreter serves otherwise.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  return Regex(std::make_shared<const Compiled>(code));
}

std::optional<RegexMatch> Regex::Match(std::string_view subject, size_t start) const {
  // Searches with notEmpty false, so an empty match at start counts here, unlike in ForEachMatch.
  Walk walk(compiled_->code, subject.size());
  const std::optional<RegexMatchView> view = MatchFrom(subject, start, false, walk);
  return view ? std::optional<RegexMatch>(Copy(*view)) : std::nullopt;
}

std::vector<RegexMatch> Regex::AllMatches(std::string_view subject) const {
  std::vector<RegexMatch> matches;
  ForEachMatch(subject, [&matches](const RegexMatchView& view) {
    matches.push_back(Copy(view));
    return true;
  });
  return matches;
}

bool Regex::ForEachMatch(std::string_view subject,
                         const std::function<bool(const RegexMatchView&)>& found) const {
  Walk walk(compiled_->code, subject.size());
  size_t start = 0;
  // PCRE2_NOTEMPTY makes each search pass over empty matches, so a pattern such as "a*" cannot
  // stall at one position.
  while (const auto match = MatchFrom(subject, start, true, walk)) {
    if (match->end <= start) break;  // a \K trick that moves the end back would loop forever
    start = match->end;
    if (!found(*match)) break;
  }
  // True also when the walk ended because found returned false or no match was left.
  return !walk.BudgetSpent();
}

RegexMatch Regex::Copy(const RegexMatchView& view) {
  RegexMatch match;
  match.begin = view.begin;
  match.end = view.end;
  // Sized to every group of the pattern; only the first groups_ entries can be filled, and the
  // rest stay empty optionals.
  match.groups.resize(view.groupCount_);
  for (size_t i = 0; i < view.groups_; ++i) {
    if (view.Matched(i)) match.groups[i] = std::string(view.Group(i));
  }
  return match;
}

std::optional<RegexMatchView> Regex::MatchFrom(std::string_view subject, size_t start,
                                               bool notEmpty, Walk& walk) const {
  // start may equal the subject size, so a search can still find an empty match at the end.
  if (start > subject.size() || !walk.Ready()) return std::nullopt;
  const auto search = [&](uint32_t options) {
    return pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                       subject.size(), start, options | (notEmpty ? PCRE2_NOTEMPTY : 0),
                       walk.Data(), walk.Context());
  };
  // A retry after the stack limit continues with the steps the first try left, not a fresh budget.
  int result = search(0);
  // The machine code's small stack can run out where the interpreter's heap frames do not.
  if (result == PCRE2_ERROR_JIT_STACKLIMIT) result = search(PCRE2_NO_JIT);
  // Negative results, the callout's abort included, and zero all end the search as no match.
  if (result <= 0) return std::nullopt;

  uint32_t groupCount = 0;
  pcre2_pattern_info(compiled_->code, PCRE2_INFO_CAPTURECOUNT, &groupCount);
  RegexMatchView match;
  // These offsets live in the Walk's match data, which the next search of the same Walk
  // overwrites.
  match.offsets_ = pcre2_get_ovector_pointer(walk.Data());
  match.subject_ = subject;
  match.begin = match.offsets_[0];
  match.end = match.offsets_[1];
  // Groups past the highest one that matched are left unset by the library.
  match.groups_ = static_cast<size_t>(result);
  // CAPTURECOUNT leaves out the whole match, hence the added one.
  match.groupCount_ = groupCount + 1;
  return match;
}

}  // namespace tunevale
