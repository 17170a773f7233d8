/*
 * Keeps NAME=VALUE lines in order and finds a name by scanning for the first line whose text
 * before its first "=" matches without regard to case. Value and SetValue both go through
 * IndexOfName.
 */
#include "util/name_value_list.h"

#include "util/text.h"

namespace tunevale {

std::optional<size_t> NameValueList::IndexOfName(std::string_view name) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    // A line without "=" never matches any name.
    const size_t eq = lines_[i].find('=');
    if (eq != std::string::npos && SameText(std::string_view(lines_[i]).substr(0, eq), name)) {
      return i;
    }
  }
  return std::nullopt;
}

std::string NameValueList::Value(std::string_view name) const {
  const auto index = IndexOfName(name);
  return index ? lines_[*index].substr(lines_[*index].find('=') + 1) : std::string();
}

void NameValueList::SetValue(std::string_view name, std::string_view value) {
  const auto index = IndexOfName(name);
  if (value.empty()) {
    // Only the first matching line goes, so a later line of the same name then becomes the one
    // read.
    if (index) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*index));
    return;
  }
  // The name is written as given, so its letter case replaces that of the old line.
  std::string line = std::string(name) + "=" + std::string(value);
  if (index) {
    lines_[*index] = std::move(line);
  } else {
    lines_.push_back(std::move(line));
  }
}

}  // namespace tunevale
