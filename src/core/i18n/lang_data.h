#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tunevale {

// One language's texts: sections (one per window class, "ResString", "skinres", "Info") of
// names with their texts. Sections and names compare without regard to case; of repeated
// names the first counts.
class LangData {
 public:
  struct Text {
    std::string_view section;
    std::string_view name;
    std::string_view value;
  };
  using SectionTexts = std::vector<std::pair<std::string, std::string>>;

  LangData() = default;
  // Tables of texts taken as they stand (the built-in ones).
  explicit LangData(std::initializer_list<std::span<const Text>> tables);

  // A language file's text: the INI reading rules, then in every value "<BR>" becomes a line
  // break (CR LF), "<SP>" a blank (both in any letter case) and "+" a blank; "%" stays "%".
  static LangData Parse(std::string_view fileText);
  // Nothing when the file cannot be read. Only the whole lines within the first kMaxFileBytes
  // count: a language file is a few hundred kilobytes, and a runaway one must not take the
  // program's memory.
  static std::optional<LangData> LoadFromFile(const std::string& path);
  static constexpr size_t kMaxFileBytes = 8u << 20;

  std::optional<std::string> Find(std::string_view section, std::string_view name) const;
  // The section's names and texts in order; empty when there is no such section.
  const SectionTexts& Section(std::string_view section) const;

 private:
  struct Texts {
    SectionTexts ordered;
    std::unordered_map<std::string, size_t> index;  // lower-case name to position
  };
  void Add(std::string_view section, std::string_view name, std::string value);

  std::unordered_map<std::string, Texts> sections_;  // by lower-case section name
};

}  // namespace tunevale
