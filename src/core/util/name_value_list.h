#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tunevale {

// An ordered list of NAME=VALUE lines: service answers, result records, task parameters.
// Names are looked up without regard to case and the first matching line wins; the value is
// everything after the first "=". A missing name reads as the empty text.
class NameValueList {
 public:
  NameValueList() = default;
  explicit NameValueList(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  const std::vector<std::string>& Lines() const { return lines_; }
  size_t Count() const { return lines_.size(); }
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  void Clear() { lines_.clear(); }

  std::optional<size_t> IndexOfName(std::string_view name) const;
  std::string Value(std::string_view name) const;
  // Replaces the first line of that name or appends one; an empty value removes the line.
  void SetValue(std::string_view name, std::string_view value);

 private:
  std::vector<std::string> lines_;
};

}  // namespace tunevale
