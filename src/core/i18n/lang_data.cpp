/*
 * Holds one language's texts, filled either from built-in tables or from a language file's text,
 * which is read by INI rules and then has each value decoded. Add files every text under its
 * lower-cased section and name, so lookups ignore case. It keeps the name's own spelling in an
 * ordered list for Section, plus an index from lower-cased name to list position for Find.
 */
#include "i18n/lang_data.h"

#include "config/ini_file.h"
#include "util/files.h"
#include "util/text.h"

namespace tunevale {

namespace {

// substr stops at the end of text, so near the end a piece shorter than the tag is compared.
bool HasTagAt(std::string_view text, size_t at, std::string_view tag) {
  return SameText(text.substr(at, tag.size()), tag);
}

std::string DecodeValue(std::string_view value) {
  std::string text;
  text.reserve(value.size());
  // Tags are tested before '+', left to right: "a+b<br>c" becomes "a b", CR LF, "c". An unfinished
  // "<BR" at the end is copied as it is.
  for (size_t i = 0; i < value.size();) {
    if (HasTagAt(value, i, "<BR>")) {
      text += "\r\n";
      i += 4;
    } else if (HasTagAt(value, i, "<SP>")) {
      text += ' ';
      i += 4;
    } else {
      text += value[i] == '+' ? ' ' : value[i];
      ++i;
    }
  }
  return text;
}

}  // namespace

LangData::LangData(std::initializer_list<std::span<const Text>> tables) {
  for (std::span<const Text> table : tables) {
    for (const Text& text : table) Add(text.section, text.name, std::string(text.value));
  }
}

LangData LangData::Parse(std::string_view fileText) {
  const IniFile ini = IniFile::Parse(fileText);
  LangData data;
  for (const std::string& section : ini.SectionNames()) {
    for (const auto& [name, value] : ini.ReadSectionValues(section)) {
      data.Add(section, name, DecodeValue(value));
    }
  }
  return data;
}

std::optional<LangData> LangData::LoadFromFile(const std::string& path) {
  auto bytes = ReadFileBytes(path, kMaxFileBytes);
  if (!bytes) return std::nullopt;
  if (bytes->size() == kMaxFileBytes) {
    // Cut off, so the last line may be a torn one: drop it.
    const size_t lastBreak = bytes->find_last_of("\r\n");
    // Keeps everything before the last CR or LF. A capped file with no line break at all yields no
    // text.
    bytes->resize(lastBreak == std::string::npos ? 0 : lastBreak);
  }
  return Parse(*bytes);
}

void LangData::Add(std::string_view section, std::string_view name, std::string value) {
  Texts& texts = sections_[LowerAscii(section)];
  // emplace fails for a name already present in any letter case, so the first value stays. The
  // position stored is the list size before the push, which is exactly where the text lands.
  if (texts.index.emplace(LowerAscii(name), texts.ordered.size()).second) {
    texts.ordered.emplace_back(std::string(name), std::move(value));
  }
}

std::optional<std::string> LangData::Find(std::string_view section, std::string_view name) const {
  const auto texts = sections_.find(LowerAscii(section));
  if (texts == sections_.end()) return std::nullopt;
  const auto position = texts->second.index.find(LowerAscii(name));
  if (position == texts->second.index.end()) return std::nullopt;
  return texts->second.ordered[position->second].second;
}

const LangData::SectionTexts& LangData::Section(std::string_view section) const {
  // A static empty list lets a missing section still return a reference that stays valid.
  static const SectionTexts kNone;
  const auto texts = sections_.find(LowerAscii(section));
  return texts == sections_.end() ? kNone : texts->second.ordered;
}

}  // namespace tunevale
