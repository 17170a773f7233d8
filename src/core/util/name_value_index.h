#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "util/name_value_list.h"

namespace tunevale {

// Fast reads of a NameValueList with its rules (names without regard to case, the first line
// wins, a missing name reads as empty), for readers that walk thousands of numbered names.
// It sees the lines the list had when it was made; lines appended later are not found, and
// values stay valid until the list changes.
class NameValueIndex {
 public:
  explicit NameValueIndex(const NameValueList& list);

  std::string_view Value(std::string_view name) const;
  // The value of prefix + index in decimal ("LIST" + 3 reads "LIST3").
  std::string_view Item(std::string_view prefix, size_t index) const;

 private:
  const NameValueList& list_;
  std::unordered_map<std::string, size_t> firstLine_;  // lower-case name to its first line
};

}  // namespace tunevale
