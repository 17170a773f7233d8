/*
 * Turns fault names into faults and back, and decides which faults a target accepts. It also keeps
 * the table of faults set per song id or service. FaultRefusal is the check made before
 * FaultTable::Set. The table is shared across request threads behind one mutex, and it also
 * remembers which "first time" keys have been used since the last Set.
 */
#include "faults.h"

namespace tunevale::site {

namespace {

// The one list both ParseFault and FaultName search, so a name added here works both ways.
constexpr std::pair<const char*, Fault> kNames[] = {
    {"slow", Fault::kSlow},
    {"drop", Fault::kDrop},
    {"short", Fault::kShortBody},
    {"long", Fault::kLongBody},
    {"nolength", Fault::kNoLength},
    {"404", Fault::kNotFound},
    {"500", Fault::kServerError},
    {"empty", Fault::kEmpty},
    {"garbage", Fault::kGarbage},
    {"notoken", Fault::kNoToken},
    {"huge", Fault::kHuge},
    {"cut", Fault::kCut},
    {"trickle", Fault::kTrickle},
    {"badrange", Fault::kBadRange},
    {"rangerefused", Fault::kRangeRefused},
    {"forbiddenonce", Fault::kForbiddenOnce},
    {"noaudio", Fault::kNoAudio},
    {"live", Fault::kLive},
    {"signin", Fault::kSignIn},
};

bool IsExtractorFault(Fault fault) {
  return fault == Fault::kForbiddenOnce || fault == Fault::kNoAudio || fault == Fault::kLive ||
         fault == Fault::kSignIn;
}

// Every answer can fail these ways.
bool IsAnswerFault(Fault fault) {
  return fault == Fault::kNotFound || fault == Fault::kServerError || fault == Fault::kEmpty ||
         fault == Fault::kGarbage || fault == Fault::kTrickle;
}

// Stream faults are a superset of the answer faults, so "404" or "trickle" also works on a stream.
bool IsStreamFault(Fault fault) {
  return IsAnswerFault(fault) || fault == Fault::kSlow || fault == Fault::kDrop ||
         fault == Fault::kShortBody || fault == Fault::kLongBody || fault == Fault::kNoLength ||
         fault == Fault::kCut || fault == Fault::kBadRange || fault == Fault::kRangeRefused;
}

}  // namespace

std::optional<Fault> ParseFault(const std::string& name) {
  for (const auto& [text, fault] : kNames) {
    if (name == text) return fault;
  }
  return std::nullopt;
}

const char* FaultName(Fault fault) {
  for (const auto& [text, value] : kNames) {
    if (value == fault) return text;
  }
  return "?";
}

std::string FaultRefusal(const std::string& target, bool isSong, Fault fault) {
  bool applies = false;
  if (isSong) {
    // A song accepts everything but "huge": its watch page takes "notoken", and its stream takes
    // the stream and extractor faults.
    applies = IsStreamFault(fault) || fault == Fault::kNoToken || IsExtractorFault(fault);
  } else if (target == "stream") {
    applies = IsStreamFault(fault);
  } else if (target == "watch") {
    applies = IsAnswerFault(fault) || fault == Fault::kNoToken;
  } else if (target == "results" || target == "picture") {
    // Only these two answer with a body large enough for "huge" to mean something.
    applies = IsAnswerFault(fault) || fault == Fault::kHuge;
  } else if (target == "search" || target == "categories" || target == "browse" ||
             target == "redirect" || target == "update") {
    applies = IsAnswerFault(fault);
  } else {
    // An unknown target is refused whatever the fault.
    return "no such target: " + target +
           " (a video id, or search, results, categories, browse, "
           "redirect, watch, update, stream, picture)";
  }
  if (applies) return {};
  return std::string("the fault ") + FaultName(fault) + " does nothing on " +
         (isSong ? "a song" : target);
}

void FaultTable::Set(const std::string& target, std::optional<Fault> fault) {
  std::lock_guard lock(mutex_);
  // Any change, to any target, resets every TakeFirst key, so "forbiddenonce" refuses a first
  // request again after each new setting.
  taken_.clear();
  if (fault) {
    faults_[target] = *fault;
  } else {
    faults_.erase(target);
  }
}

std::optional<Fault> FaultTable::For(const std::string& target) const {
  std::lock_guard lock(mutex_);
  const auto found = faults_.find(target);
  return found == faults_.end() ? std::nullopt : std::optional<Fault>(found->second);
}

bool FaultTable::TakeFirst(const std::string& key) {
  std::lock_guard lock(mutex_);
  // set::insert reports true only when the key was not yet present.
  return taken_.insert(key).second;
}

}  // namespace tunevale::site
