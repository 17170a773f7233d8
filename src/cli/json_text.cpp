/*
 * Builds JSON string literals for the command line's --json output. Each ASCII byte is either
 * escaped or copied. Each byte of 0x80 or more starts a UTF-8 sequence that Utf8Length checks. A
 * valid sequence is copied whole, and an invalid lead byte becomes one replacement character.
 */
#include "json_text.h"

#include <cstdio>

namespace tunevale {

namespace {

// Length of the valid UTF-8 sequence at the start of text, 0 when there is none.
size_t Utf8Length(std::string_view text) {
  // Callers must pass non-empty text, because the first byte is read unchecked.
  const auto lead = static_cast<unsigned char>(text[0]);
  size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4;
  if (length == 0 || text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
  }
  const auto second = static_cast<unsigned char>(text[1]);
  // These second-byte limits reject overlong forms, UTF-16 surrogates and values above U+10FFFF.
  // For example, ED A0 80 returns 0.
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
    return 0;
  }
  return length;
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text[0]);
    if (c >= 0x80) {
      const size_t length = Utf8Length(text);
      json += length ? std::string(text.substr(0, length)) : std::string("\xEF\xBF\xBD");
      // After an invalid lead only one byte is skipped, so each following stray continuation byte
      // is replaced in turn. ED A0 80 gives three replacement characters.
      text.remove_prefix(length ? length : 1);
      continue;
    }
    if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      json += escaped;
    } else {
      json += static_cast<char>(c);
    }
    text.remove_prefix(1);
  }
  return json + "\"";
}

}  // namespace tunevale
