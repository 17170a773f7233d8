#include "faults.h"

namespace tunevale::site {

namespace {

constexpr std::pair<const char*, Fault> kNames[] = {
    {"slow", Fault::Slow},
    {"drop", Fault::Drop},
    {"short", Fault::ShortBody},
    {"long", Fault::LongBody},
    {"nolength", Fault::NoLength},
    {"404", Fault::NotFound},
    {"500", Fault::ServerError},
    {"empty", Fault::Empty},
    {"garbage", Fault::Garbage},
    {"notoken", Fault::NoToken},
    {"huge", Fault::Huge},
    {"cut", Fault::Cut},
    {"trickle", Fault::Trickle},
    {"badrange", Fault::BadRange},
    {"rangerefused", Fault::RangeRefused},
};

// Every answer can fail these ways.
bool IsAnswerFault(Fault fault) {
  return fault == Fault::NotFound || fault == Fault::ServerError || fault == Fault::Empty ||
         fault == Fault::Garbage || fault == Fault::Trickle;
}

bool IsStreamFault(Fault fault) {
  return IsAnswerFault(fault) || fault == Fault::Slow || fault == Fault::Drop ||
         fault == Fault::ShortBody || fault == Fault::LongBody || fault == Fault::NoLength ||
         fault == Fault::Cut || fault == Fault::BadRange || fault == Fault::RangeRefused;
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
    applies = IsStreamFault(fault) || fault == Fault::NoToken;
  } else if (target == "stream") {
    applies = IsStreamFault(fault);
  } else if (target == "watch") {
    applies = IsAnswerFault(fault) || fault == Fault::NoToken;
  } else if (target == "results" || target == "picture") {
    applies = IsAnswerFault(fault) || fault == Fault::Huge;
  } else if (target == "search" || target == "categories" || target == "browse" ||
             target == "redirect" || target == "update") {
    applies = IsAnswerFault(fault);
  } else {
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
  return taken_.insert(key).second;
}

}  // namespace tunevale::site
