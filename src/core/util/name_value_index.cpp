/*
 * Builds a hash map from lower-cased names to their first line once, so a lookup costs a hash
 * instead of the list's scan. Values are views into the list's own lines.
 */
#include "util/name_value_index.h"

#include "util/text.h"

namespace tunevale {

NameValueIndex::NameValueIndex(const NameValueList& list) : list_(list) {
  const auto& lines = list.Lines();
  firstLine_.reserve(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t eq = lines[i].find('=');
    // try_emplace keeps the first line of each name, as NameValueList's first-match rule does;
    // lines without "=" are left out.
    if (eq != std::string::npos) firstLine_.try_emplace(LowerAscii(lines[i].substr(0, eq)), i);
  }
}

std::string_view NameValueIndex::Value(std::string_view name) const {
  const auto found = firstLine_.find(LowerAscii(name));
  if (found == firstLine_.end()) return {};
  const std::string_view line = list_.Lines()[found->second];
  // Everything after the first "=", so "A=b=c" reads "b=c".
  return line.substr(line.find('=') + 1);
}

std::string_view NameValueIndex::Item(std::string_view prefix, size_t index) const {
  return Value(std::string(prefix) + std::to_string(index));
}

}  // namespace tunevale
