#include "app/command_line.h"

#include <gtest/gtest.h>

namespace tunevale {
namespace {

TEST(StartSwitches, SpellingsOfTheSwitches) {
  struct Case {
    std::vector<std::string> params;
    bool stop, restart, autorun;
  };
  const Case cases[] = {
      {{"-s"}, true, false, false},
      {{"-S"}, true, false, false},
      {{"/s"}, true, false, false},
      {{"/S"}, true, false, false},
      {{"--s"}, false, false, false},
      {{"s"}, false, false, false},
      {{"\\s"}, false, false, false},
      {{"-sx"}, false, false, false},
      {{"-r"}, false, true, false},
      {{"/R"}, false, true, false},
      {{"/AUTORUN"}, false, false, true},
      {{"\\autorun"}, false, false, true},
      {{"x", "y", "-AutoRun"}, false, false, true},
      {{"-s", "-r"}, true, true, false},
      {{}, false, false, false},
  };
  for (const Case& c : cases) {
    const StartSwitches switches = ParseStartSwitches(c.params);
    const std::string shown = c.params.empty() ? "(none)" : c.params.front();
    EXPECT_EQ(switches.stop, c.stop) << shown;
    EXPECT_EQ(switches.restart, c.restart) << shown;
    EXPECT_EQ(switches.autorun, c.autorun) << shown;
  }
}

TEST(StartSwitches, OnlyAFirstParameterThatIsNoSwitchIsADocument) {
  struct Case {
    std::vector<std::string> params;
    std::optional<std::string> document;
  };
  const Case cases[] = {
      {{"song.mp3"}, "song.mp3"}, {{"/home/me/My Music/song.mp3"}, "/home/me/My Music/song.mp3"},
      {{"/s"}, std::nullopt},     {{"/Autorun", "x.mp3"}, std::nullopt},
      {{"-x"}, std::nullopt},     {{"-autorun", "second.mp3"}, std::nullopt},
      {{""}, std::nullopt},       {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseStartSwitches(c.params).document, c.document)
        << (c.params.empty() ? "(none)" : c.params.front());
  }
}

}  // namespace
}  // namespace tunevale
