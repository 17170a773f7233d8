#include "faults.h"

namespace tunevale::site {

namespace {

constexpr std::pair<const char*, Fault> kNames[] = {
    {"slow", Fault::Slow},       {"drop", Fault::Drop},         {"short", Fault::ShortBody},
    {"long", Fault::LongBody},   {"nolength", Fault::NoLength}, {"404", Fault::NotFound},
    {"500", Fault::ServerError}, {"empty", Fault::Empty},       {"garbage", Fault::Garbage},
    {"notoken", Fault::NoToken}, {"huge", Fault::Huge},         {"cut", Fault::Cut},
    {"trickle", Fault::Trickle},
};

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

void FaultTable::Set(const std::string& target, std::optional<Fault> fault) {
  std::lock_guard lock(mutex_);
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

}  // namespace tunevale::site
