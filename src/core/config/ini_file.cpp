/*
 * Parses INI text into an ordered list of sections, each an ordered list of name and value
 * entries, beside a map from the lower-cased section name to its position, so section lookups
 * ignore case. FindEntry is the one lookup behind Find, FindView, ValueExists and the Read
 * methods. Writes go through SectionFor, which appends a new section and indexes it in the same
 * step. EraseSection rebuilds the whole map, since later positions shift. Serialize writes the
 * sections back in their order, and SaveTo passes that text to WriteFileAtomically.
 */
#include "config/ini_file.h"

#include <unordered_set>

#include "util/files.h"
#include "util/text.h"

namespace tunevale {

IniFile IniFile::Parse(std::string_view text) {
  IniFile ini;
  // Entry lines are dropped while this is null, that is, until the first header. It is only ever
  // set from SectionFor's return, the one place sections_ grows, so it is renewed whenever the
  // vector may have moved.
  Section* current = nullptr;
  // Views into the text rather than copies: a download list runs to many thousands of lines.
  ForEachLine(WithoutByteOrderMark(text), [&](std::string_view raw) {
    const std::string_view line = TrimView(raw);
    // Comment lines are recognised only after trimming, so "  ; note" is skipped too.
    if (line.empty() || line.front() == ';') return;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      // "[ a ]" names section "a" and "[]" a section with an empty name. A repeated header finds
      // the existing section through the index, so its entries append to the first one.
      current = &ini.SectionFor(TrimView(line.substr(1, line.size() - 2)));
      return;
    }
    if (!current) return;
    // The split is at the first "=", so "a=b=c" gives name "a" and value "b=c".
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      // The value is left empty (nothing), so Serialize writes the name back without "=" and a
      // reparse gives the same entry.
      current->entries.push_back({std::string(line), std::nullopt});
    } else {
      current->entries.push_back(
          {std::string(TrimView(line.substr(0, eq))), std::string(TrimView(line.substr(eq + 1)))});
    }
  });
  return ini;
}

IniFile IniFile::Load(const std::string& path) {
  const auto bytes = ReadFileBytes(path);
  return bytes ? Parse(*bytes) : IniFile();
}

const IniFile::Entry* IniFile::FindEntry(std::string_view section, std::string_view name) const {
  // Section keys are stored lower-cased, while names are compared with SameText in file order, so
  // the first of repeated names is found.
  const auto found = index_.find(LowerAscii(section));
  if (found == index_.end()) return nullptr;
  for (const Entry& entry : sections_[found->second].entries) {
    if (SameText(entry.name, name)) return &entry;
  }
  return nullptr;
}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view name) const {
  const auto value = FindView(section, name);
  if (!value) return std::nullopt;
  return std::string(*value);
}

std::optional<std::string_view> IniFile::FindView(std::string_view section,
                                                  std::string_view name) const {
  const Entry* entry = FindEntry(section, name);
  if (!entry) return std::nullopt;
  // A bare name reads as an empty view rather than as absent, so ReadString gives "" and not its
  // fallback.
  return entry->value ? std::string_view(*entry->value) : std::string_view();
}

bool IniFile::ValueExists(std::string_view section, std::string_view name) const {
  return FindEntry(section, name) != nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view name,
                                std::string_view fallback) const {
  auto value = Find(section, name);
  return value ? std::move(*value) : std::string(fallback);
}

int IniFile::ReadInteger(std::string_view section, std::string_view name, int fallback) const {
  const auto value = Find(section, name);
  if (!value) return fallback;
  return ParseDecimalInt(*value).value_or(fallback);
}

bool IniFile::ReadBool(std::string_view section, std::string_view name, bool fallback) const {
  // With fallback true the default is 1, and a value "2" also reads as true.
  return ReadInteger(section, name, fallback ? 1 : 0) != 0;
}

std::vector<std::string> IniFile::SectionNames() const {
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const Section& section : sections_) names.push_back(section.name);
  return names;
}

std::vector<std::pair<std::string, std::string>> IniFile::ReadSectionValues(
    std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> values;
  const auto found = index_.find(LowerAscii(section));
  if (found == index_.end()) return values;
  std::unordered_set<std::string> seen;
  for (const Entry& entry : sections_[found->second].entries) {
    // The set holds lower-cased names, so "Foo" followed by "foo" keeps only "Foo", the entry
    // FindEntry would return.
    if (seen.insert(LowerAscii(entry.name)).second) {
      values.emplace_back(entry.name, entry.value.value_or(std::string()));
    }
  }
  return values;
}

IniFile::Section& IniFile::SectionFor(std::string_view name) {
  // emplace leaves an existing key alone, and sections_.size() is the position the pushed section
  // is about to take. The stored name keeps the spelling first seen.
  const auto [position, added] = index_.emplace(LowerAscii(name), sections_.size());
  if (added) sections_.push_back({std::string(name), {}});
  return sections_[position->second];
}

void IniFile::WriteString(std::string_view section, std::string_view name, std::string_view value) {
  // "a\r\nb" becomes "a  b", one blank per break character.
  std::string oneLine(value);
  for (char& c : oneLine) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  Section& target = SectionFor(section);
  // Only the first matching entry is overwritten; later duplicates stay, but no read reaches them.
  for (Entry& entry : target.entries) {
    if (SameText(entry.name, name)) {
      entry.value = std::move(oneLine);
      return;
    }
  }
  target.entries.push_back({std::string(name), std::move(oneLine)});
}

void IniFile::WriteInteger(std::string_view section, std::string_view name, int value) {
  WriteString(section, name, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view name, bool value) {
  WriteString(section, name, value ? "1" : "0");
}

void IniFile::EraseSection(std::string_view section) {
  const auto found = index_.find(LowerAscii(section));
  if (found == index_.end()) return;
  // Every section after the erased one moves down by one, so the stored positions are stale until
  // Reindex.
  sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(found->second));
  Reindex();
}

void IniFile::Reindex() {
  index_.clear();
  for (size_t i = 0; i < sections_.size(); ++i) index_.emplace(LowerAscii(sections_[i].name), i);
}

std::string IniFile::Serialize() const {
  std::string text;
  for (const Section& section : sections_) {
    text += "[" + section.name + "]\r\n";
    for (const Entry& entry : section.entries) {
      text += entry.name;
      // An entry with no value is written as the bare name, which Parse reads back as the same
      // entry.
      if (entry.value) text += "=" + *entry.value;
      text += "\r\n";
    }
    text += "\r\n";
  }
  return text;
}

Status IniFile::SaveTo(const std::string& path) const {
  return WriteFileAtomically(path, Serialize());
}

}  // namespace tunevale
