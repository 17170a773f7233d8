/*
 * Checks the text helpers: integer parsing with a fallback or an optional result, padding,
 * splitting, numbered placeholders, version packing, prefix tests without case, replacement,
 * cleaning of file names, control-character replacement, hex output and line splitting. Most tests
 * are tables of input and expected output that print the input when they fail.
 */
#include "util/text.h"

#include <gtest/gtest.h>

namespace tunevale {
namespace {

TEST(SafeStrToInt, ReadsDecimalAndHexWithinThirtyTwoBits) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  // Every row that is not a whole number yields the fallback -99. Spaces are allowed only before
  // the number, and "$" or "0x" selects hex. "$FFFFFFFF" is read as a 32-bit pattern and gives -1,
  // while decimal 2147483648 and the nine hex digits of "$100000000" are out of range.
  const Case cases[] = {
      {"42", 42},
      {"  42", 42},
      {"-17", -17},
      {"+8", 8},
      {"$1F", 31},
      {"0x1f", 31},
      {"0X10", 16},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"", -99},
      {"   ", -99},
      {"42 ", -99},
      {"4 2", -99},
      {"12a", -99},
      {"$", -99},
      {"0x", -99},
      {"-", -99},
      {"2147483648", -99},
      {"$100000000", -99},
      {"99999999999", -99},
      {"1.5", -99},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SafeStrToInt(c.text, -99), c.expected) << "text '" << c.text << "'";
  }
}

// Unlike SafeStrToInt, it rejects a leading space, a hex prefix or an out-of-range value. Failure
// is an empty result rather than a fallback.
TEST(ParseDecimalInt, RefusesAnythingButASignAndDigits) {
  EXPECT_EQ(ParseDecimalInt("5"), 5);
  EXPECT_EQ(ParseDecimalInt("-5"), -5);
  EXPECT_EQ(ParseDecimalInt("-2147483648"), INT32_MIN);
  EXPECT_FALSE(ParseDecimalInt("abc"));
  EXPECT_FALSE(ParseDecimalInt(""));
  EXPECT_FALSE(ParseDecimalInt("$10"));
  EXPECT_FALSE(ParseDecimalInt("2147483648"));
  EXPECT_FALSE(ParseDecimalInt(" 5"));
}

// The width is a minimum, never a cut: 123 at width 2 stays "123".
TEST(IntToStrPadded, PadsOnlyUpToTheWidth) {
  EXPECT_EQ(IntToStrPadded(7, 2, '0'), "07");
  EXPECT_EQ(IntToStrPadded(70, 2, '0'), "70");
  EXPECT_EQ(IntToStrPadded(123, 2, '0'), "123");
  EXPECT_EQ(IntToStrPadded(5, 4, ' '), "   5");
}

TEST(SplitString, EverySeparatorEndsAnItem) {
  std::vector<std::string> items;
  // A trailing separator ends a last, empty item, so "a,b,,c," gives five items. Items are
  // appended after what the vector already holds, and an empty string adds none.
  SplitString("a,b,,c,", ',', items);
  EXPECT_EQ(items, (std::vector<std::string>{"a", "b", "", "c", ""}));

  std::vector<std::string> version{"kept"};
  SplitString("1.2.3.4", '.', version);
  EXPECT_EQ(version, (std::vector<std::string>{"kept", "1", "2", "3", "4"}));

  std::vector<std::string> none;
  SplitString("", '.', none);
  EXPECT_TRUE(none.empty());
}

TEST(FormatPlaceholders, ReplacesNumberedArgumentsAndKeepsOtherPercents) {
  EXPECT_EQ(FormatPlaceholders("Version %1", {"2.1.0.3"}), "Version 2.1.0.3");
  // A placeholder without a matching argument becomes empty, "%%" gives one "%", and a lone "%" or
  // "%a" stays. "%0" is kept, while "%9" with a single argument disappears.
  EXPECT_EQ(FormatPlaceholders("%2 of %1", {"x"}), " of x");
  EXPECT_EQ(FormatPlaceholders("100%", {}), "100%");
  EXPECT_EQ(FormatPlaceholders("100%% sure", {}), "100% sure");
  EXPECT_EQ(FormatPlaceholders("%a%0%9", {"1"}), "%a%0");
  EXPECT_EQ(FormatPlaceholders("%1%1", {"ab"}), "abab");
  // An argument's own placeholders are not expanded again.
  EXPECT_EQ(FormatPlaceholders("%1 %2", {"%2", "y"}), "%2 y");
}

TEST(PackVersion, PacksFourPartsIntoNibbles) {
  EXPECT_EQ(PackVersion("1.2.3.4 beta"), 0x1234);
  EXPECT_EQ(PackVersion("1.2.3"), 0);
  EXPECT_EQ(PackVersion("1.10.0.0"), 0x1A00);
  EXPECT_EQ(PackVersion("1.2.3.4.5"), 0);
  EXPECT_EQ(PackVersion("1.x.3.4"), 0x1034);
  EXPECT_EQ(PackVersion(""), 0);
}

TEST(StartsWithText, ComparesAsciiLettersWithoutCase) {
  EXPECT_TRUE(StartsWithText("HTTP://host", "http://"));
  EXPECT_TRUE(StartsWithText("anything", ""));
  EXPECT_FALSE(StartsWithText("ht", "http"));
  // Only ASCII letters fold, so UTF-8 upper and lower umlauts differ and the prefix test fails.
  EXPECT_FALSE(StartsWithText("\xC3\x84x", "\xC3\xA4"));
}

TEST(ReplaceAll, ReplacesLeftToRightWithoutRescanning) {
  EXPECT_EQ(ReplaceAll("a%b%%", "%", "%25"), "a%25b%25%25");
  // The scan resumes after each inserted text, so "aaa" with "aa" to "a" gives "aa". An empty
  // search text changes nothing.
  EXPECT_EQ(ReplaceAll("aaa", "aa", "a"), "aa");
  EXPECT_EQ(ReplaceAll("x", "", "y"), "x");
  EXPECT_EQ(ReplaceAll("", "a", "b"), "");
}

TEST(MakeValidFileName, TrimsAndRemovesForbiddenCharacters) {
  // Slashes, colons, quotes, angle brackets, pipes, wildcards, apostrophes and backslashes are
  // dropped rather than replaced. Line ends are removed and both ends are trimmed, while UTF-8
  // letters pass through.
  EXPECT_EQ(MakeValidFileName("  AC/DC: \"Back\" <in> |Black|?*\r\n"), "ACDC Back in Black");
  EXPECT_EQ(MakeValidFileName("\t don't\\stop \t"), "dontstop");
  EXPECT_EQ(MakeValidFileName("Caf\xC3\xA9"), "Caf\xC3\xA9");
}

// Control characters would drive a terminal or cut a path at a NUL; leading dots would hide
// the file or name "." and "..".
TEST(MakeValidFileName, RemovesControlCharactersAndLeadingDots) {
  // Only the control bytes of an escape sequence go; its printable rest stays. The UTF-8 C1
  // controls U+009B and U+0085 are removed while U+00A0 stays. Leading spaces, dots and slashes
  // are stripped, which can leave an empty name, while inner and trailing dots remain.
  const struct {
    std::string title;
    std::string name;
  } cases[] = {
      {"\x1b]0;owned\x07Song\x1b[2J", "]0;ownedSong[2J"},
      {std::string("Cut\0Short", 9), "CutShort"},
      {"DEL\x7F and C1 \xC2\x9B\xC2\x85 go", "DEL and C1  go"},
      {"\xC2\xA0no-break stays", "\xC2\xA0no-break stays"},
      {".", ""},
      {"..", ""},
      {"///", ""},
      {" . .hidden", "hidden"},
      {"...Dots", "Dots"},
      {"Mr. Jones.", "Mr. Jones."},
  };
  for (const auto& [title, name] : cases) EXPECT_EQ(MakeValidFileName(title), name) << title;
}

TEST(ReplaceControlCharacters, LeavesNothingThatDrivesATerminal) {
  // Each control character becomes one "?": escape, BEL, tab, CR, LF, DEL and a whole two-byte C1
  // character alike. That gives four marks after "b", while "é" passes unchanged.
  EXPECT_EQ(ReplaceControlCharacters("\x1b]0;t\x07"
                                     "a\tb\r\n\xC2\x9B\x7F\xC3\xA9"),
            "?]0;t?a?b????\xC3\xA9");
}

TEST(BytesToHex, WritesUpperCaseHighNibbleFirst) {
  const unsigned char bytes[] = {0x00, 0x1F, 0xA0, 0xFF};
  // Two digits per byte, so four bytes give eight characters; a length of zero gives "".
  EXPECT_EQ(BytesToHex(bytes, sizeof bytes), "001FA0FF");
  EXPECT_EQ(BytesToHex(bytes, 0), "");
}

TEST(SplitLines, AcceptsEveryLineEnd) {
  // CR LF, a lone CR and a lone LF each end one line. A final line end adds no empty line, but
  // "\r\r" still yields two empty lines.
  EXPECT_EQ(SplitLines("a\r\nb\rc\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(SplitLines("\r\r"), (std::vector<std::string>{"", ""}));
  EXPECT_TRUE(SplitLines("").empty());
}

}  // namespace
}  // namespace tunevale
