#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "util/status.h"

namespace tunevale {

// An INI text held whole in memory. Reading rules: a UTF-8 byte order mark is skipped; every
// line is trimmed; empty lines and
// ";" comments are skipped; "[name]" opens a section (a repeated section continues the first);
// lines before the first section are dropped; "name=value" splits at the first "=", and a line
// without "=" is a name with no value. Sections and names compare without regard to case, and
// the first of repeated names wins.
class IniFile {
 public:
  static IniFile Parse(std::string_view text);
  // A file that is missing or cannot be read gives an empty INI.
  static IniFile Load(const std::string& path);

  std::optional<std::string> Find(std::string_view section, std::string_view name) const;
  // As Find, without a copy: valid until the INI changes.
  std::optional<std::string_view> FindView(std::string_view section, std::string_view name) const;
  bool ValueExists(std::string_view section, std::string_view name) const;

  // The default only when the name is absent; an empty value reads as the empty text.
  std::string ReadString(std::string_view section, std::string_view name,
                         std::string_view fallback) const;
  // A value that is not a decimal integer reads as the default.
  int ReadInteger(std::string_view section, std::string_view name, int fallback) const;
  // Any integer other than 0 is true.
  bool ReadBool(std::string_view section, std::string_view name, bool fallback) const;

  // Section names in the order they first appear.
  std::vector<std::string> SectionNames() const;
  // The names of a section in order, each with the value a read gives (a name without "="
  // has the empty value); of repeated names only the first, as reads see them.
  std::vector<std::pair<std::string, std::string>> ReadSectionValues(
      std::string_view section) const;

  // Line breaks in a value become blanks: a value is one line, and must not be able to
  // start sections or names of its own.
  void WriteString(std::string_view section, std::string_view name, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view name, int value);
  void WriteBool(std::string_view section, std::string_view name, bool value);
  void EraseSection(std::string_view section);

  // Sections in order, each followed by its lines and an empty line, all ended by CR LF.
  std::string Serialize() const;
  Status SaveTo(const std::string& path) const;

 private:
  struct Entry {
    std::string name;
    std::optional<std::string> value;  // nothing for a line without "="
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };

  const Entry* FindEntry(std::string_view section, std::string_view name) const;
  Section& SectionFor(std::string_view name);
  void Reindex();

  std::vector<Section> sections_;
  std::unordered_map<std::string, size_t> index_;  // lower-case section name to position
};

}  // namespace tunevale
