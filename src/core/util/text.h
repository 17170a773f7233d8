#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tunevale {

// Blanks and control characters (everything up to and including the space) at both ends removed.
std::string Trim(std::string_view text);
// The same without a copy: a view into the text.
std::string_view TrimView(std::string_view text);

// ASCII letters compared without regard to case; other bytes compared as they are.
bool SameText(std::string_view a, std::string_view b);
std::string LowerAscii(std::string_view text);
// Orders names as a file list shows them: ASCII letters without regard to case, then exactly.
bool LessWithoutCase(std::string_view a, std::string_view b);
bool StartsWithText(std::string_view text, std::string_view prefix);

// Splits at CR LF, CR or LF. A final line break does not add an empty line.
std::vector<std::string> SplitLines(std::string_view text);
// Each line as SplitLines gives it, without copying the text.
void ForEachLine(std::string_view text, const std::function<void(std::string_view)>& line);

// Optional blanks, an optional sign, then decimal digits, or hexadecimal digits after "$" or "0x";
// the default when anything else is there or the value does not fit 32 bits.
int32_t SafeStrToInt(std::string_view text, int32_t fallback);

// An optional sign and decimal digits only, fitting 32 bits.
std::optional<int32_t> ParseDecimalInt(std::string_view text);

// The value of a hexadecimal digit; -1 for any other character.
int HexDigitValue(char c);

std::string IntToStrPadded(int64_t number, size_t width, char pad);

// Every separator ends an item, so "a,,b," gives four items; an empty text gives none.
// Items are appended; the list is not cleared.
void SplitString(std::string_view text, char separator, std::vector<std::string>& items);

// "%%" is "%", "%1".."%9" the argument of that number (nothing when absent), anything else as is.
std::string FormatPlaceholders(std::string_view tmpl, const std::vector<std::string>& args);

// "a.b.c.d[ text]" packed one nibble per part; 0 unless there are exactly four parts.
uint16_t PackVersion(std::string_view version);

std::string BytesToHex(const void* bytes, size_t count);

// Every occurrence of `what` (exact bytes, left to right, not overlapping) replaced by `with`.
std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with);

// Text that is never markup made safe as element text and in an attribute of either quote:
// & < > " ' as character references.
std::string HtmlEscape(std::string_view text);

// Trims the ends and removes the characters that cannot stand in a file name on any system
// the files may be copied to: \ : / " ' | ? * > <, and every control character (C0 with NUL,
// DEL, and C1 in UTF-8), which would cut a path short or drive a terminal that lists it.
// Leading dots go too: the file would be hidden, or be "." or "..".
std::string MakeValidFileName(std::string_view text);

// The text after a UTF-8 byte order mark, if it begins with one.
std::string_view WithoutByteOrderMark(std::string_view text);

// The text with every control character (C0, DEL, C1 in UTF-8) replaced by "?": safe to print
// on a terminal, whatever a page or a file put in it. Line breaks and tabs too.
std::string ReplaceControlCharacters(std::string_view text);

}  // namespace tunevale
