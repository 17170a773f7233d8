/*
 * Checks how ParsePageCommand turns an xmd: address clicked in a page into a command: its kind,
 * the record it fills, whether the running action is cancelled, and the keyword it carries. A
 * table of addresses checks parameter decoding, duplicates, bad numbers and unknown actions, while
 * separate tests cover category commands and the two icon scripts.
 */
#include "pages/page_command.h"

#include <gtest/gtest.h>

namespace tunevale {
namespace {

// One expected outcome per address; playIndex and keyword are empty where the command must leave
// them unset.
struct CommandCase {
  const char* url;
  PageCommandKind kind;
  uint8_t action;
  bool cancel;
  std::string id;
  std::string title;
  int length;
  int page;
  int pid;
  std::optional<int> playIndex;
  std::optional<std::string> keyword;
};

// The scheme and the parameter names and values are matched without regard to case, and a repeated
// ID keeps the last one; Play sets playIndex to the PID, Download leaves it unset, and numbers
// that do not parse are 0; TITLE is decoded twice, so "%2526" ends up as "&".
TEST(ParsePageCommand, RecordCommandsTable) {
  constexpr auto kRun = PageCommandKind::kRunCommand;
  const CommandCase cases[] = {
      {"XMD:action=play&id=abc&pid=3", kRun, kActionPlay, true, "abc", "", 0, 0, 3, 3, {}},
      {"xmd:ACTION=Play&ID=abc&ID=def", kRun, kActionPlay, true, "def", "", 0, 0, 0, 0, {}},
      {"xmd:ACTION=Download&ID=abc&LONG=", kRun, kActionDownload, true, "abc", "", 0, 0, 0, {}, {}},
      {"xmd:ACTION=Download&ID=abc&TITLE=A+%2526+B&LONG=225&PID=7",
       kRun,
       kActionDownload,
       true,
       "abc",
       "A & B",
       225,
       0,
       7,
       {},
       {}},
      {"xmd:ACTION=Play&TITLE=Rock+%2526amp%253B+Roll&LONG=x&PID=y",
       kRun,
       kActionPlay,
       true,
       "",
       "Rock & Roll",
       0,
       0,
       0,
       0,
       {}},
      // Valid once, broken the second time: the once-decoded title stands.
      {"xmd:ACTION=Play&TITLE=50%2525%25", kRun, kActionPlay, true, "", "50%25%", 0, 0, 0, 0, {}},
      // A broken escape drops that parameter only.
      {"xmd:ACTION=Play&ID=abc&TITLE=50%&PID=2",
       kRun,
       kActionPlay,
       true,
       "abc",
       "",
       0,
       0,
       2,
       2,
       {}},
      {"xmd:ACTION=FlipPage&PAGE=3", kRun, kActionFlipPage, true, "", "", 0, 3, 0, {}, {}},
      {"xmd:ACTION=Search&KEYWORD=x", kRun, kActionSearch, true, "", "", 0, 0, 0, {}, "x"},
      {"xmd:ACTION=Search&KEYWORD=Ada+%26+The%20Engines",
       kRun,
       kActionSearch,
       true,
       "",
       "",
       0,
       0,
       0,
       {},
       "Ada & The Engines"},
      {"xmd:ACTION=Search", kRun, kActionSearch, true, "", "", 0, 0, 0, {}, ""},
      // Everything up to the "?" is dropped: no ACTION is left.
      {"xmd:ACTION=Search&KEYWORD=what?", kRun, kActionNone, false, "", "", 0, 0, 0, {}, {}},
      {"xmd:ACTION=Play&ACTION=", kRun, kActionNone, false, "", "", 0, 0, 0, {}, {}},
      {"xmd:ACTION=Rewind&ID=abc", kRun, kActionNone, false, "abc", "", 0, 0, 0, {}, {}},
      {"xmd:", kRun, kActionNone, false, "", "", 0, 0, 0, {}, {}},
      {"http://example.com/?ACTION=Play",
       PageCommandKind::kNotACommand,
       kActionNone,
       false,
       "",
       "",
       0,
       0,
       0,
       {},
       {}},
      {"about:blank", PageCommandKind::kNotACommand, kActionNone, false, "", "", 0, 0, 0, {}, {}},
  };
  for (const CommandCase& c : cases) {
    // "old keyword" stands for the keyword already in use, which a command without KEYWORD must
    // keep.
    const PageCommand command = ParsePageCommand(c.url, "old keyword");
    EXPECT_EQ(command.kind, c.kind) << c.url;
    EXPECT_EQ(command.record.Action, c.action) << c.url;
    EXPECT_EQ(command.cancel, c.cancel) << c.url;
    EXPECT_EQ(command.record.Id, c.id) << c.url;
    EXPECT_EQ(command.record.Title, c.title) << c.url;
    EXPECT_EQ(command.record.Long, c.length) << c.url;
    EXPECT_EQ(command.record.Page, c.page) << c.url;
    EXPECT_EQ(command.record.PId, c.pid) << c.url;
    EXPECT_EQ(command.playIndex, c.playIndex) << c.url;
    EXPECT_EQ(command.currentKeyword, c.keyword) << c.url;
    // For run commands SC_Key is the new keyword if the address gave one, otherwise the old one.
    if (c.kind == kRun) {
      EXPECT_EQ(command.record.SC_Key, c.keyword.value_or("old keyword")) << c.url;
    }
  }
}

// "categories" opens a category page and keeps both numbers as raw text, with a missing
// CATEGORYPAGE as empty; the singular "Category" reloads the list and leaves the record at its
// defaults.
TEST(ParsePageCommand, CategoryCommandsCarryTheirTexts) {
  const PageCommand open =
      ParsePageCommand("xmd:ACTION=categories&CATEGORYID=3&CATEGORYPAGE=2", "");
  EXPECT_EQ(open.kind, PageCommandKind::kOpenCategoryPage);
  EXPECT_TRUE(open.cancel);
  EXPECT_EQ(open.categoryId, "3");
  EXPECT_EQ(open.categoryPage, "2");

  const PageCommand firstPage = ParsePageCommand("xmd:ACTION=Categories&CATEGORYID=x", "");
  EXPECT_EQ(firstPage.categoryId, "x");
  EXPECT_EQ(firstPage.categoryPage, "");

  const PageCommand reload = ParsePageCommand("xmd:ACTION=Category", "k");
  EXPECT_EQ(reload.kind, PageCommandKind::kReloadCategoryList);
  EXPECT_TRUE(reload.cancel);
  EXPECT_EQ(reload.record, TUrlInfo());
}

// Each script names the icon function and the entry number.
TEST(PageScripts, NameTheEntry) {
  EXPECT_EQ(ShowIconScript(3), "ShowIcon(3);");
  EXPECT_EQ(ShowDIconScript(12), "ShowDIcon(12);");
}

}  // namespace
}  // namespace tunevale
