/*
 * Table-driven tests of ParseStartSwitches and RestartCommandLine. Each case pairs a parameter
 * list with the expected switches, document or rebuilt argument list, and a failure message names
 * the case by its parameters.
 */
#include "app/command_line.h"
#include "app/restart.h"

#include <gtest/gtest.h>

namespace tunevale {
namespace {

TEST(StartSwitches, SpellingsOfTheSwitches) {
  struct Case {
    std::vector<std::string> params;
    bool stop, restart, autorun;
  };
  // The cases show that a switch takes a single '-', '/' or '\' prefix in any letter case and must
  // match the whole word: "--s", "-sx" and a bare "s" set nothing. A switch counts in any
  // position, as "-AutoRun" after two plain words shows.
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
    // A failing case is labelled by its first parameter, or "(none)" for an empty list.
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
  // A document comes only from the first parameter: "/home/..." is one while "/s" and "-x" are
  // not, so a leading '/' alone does not rule it out. Empty text is no document, and a switch
  // first hides a later file name.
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

TEST(RestartCommandLine, KeepsTheStartsArgumentsButNotItsRole) {
  struct Case {
    std::vector<std::string> startArgs;
    std::vector<std::string> expected;  // after the program
  };
  // Recognised switches are dropped in any spelling and a single "-r" is appended; everything else
  // keeps its order. For example, {"\AUTORUN", "-r", "/home/me/a b.mp3"} becomes the program,
  // "/home/me/a b.mp3", "-r".
  const Case cases[] = {
      {{}, {"-r"}},
      {{"--site", "http://127.0.0.1:8080"}, {"--site", "http://127.0.0.1:8080", "-r"}},
      // Started hidden or by a restart itself: the new copy is a plain restart, shown.
      {{"-autorun", "--site", "http://x", "/R"}, {"--site", "http://x", "-r"}},
      {{"\\AUTORUN", "-r", "/home/me/a b.mp3"}, {"/home/me/a b.mp3", "-r"}},
      // Not switches, so they stay as they were given.
      {{"--s", "s", "-sx", "--autorun"}, {"--s", "s", "-sx", "--autorun", "-r"}},
  };
  for (const Case& c : cases) {
    // The rebuilt command line begins with the program path passed as the first argument.
    std::vector<std::string> expected{"/opt/tunevale/tunevale"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(RestartCommandLine("/opt/tunevale/tunevale", c.startArgs), expected)
        << testing::PrintToString(c.startArgs);
  }
}

}  // namespace
}  // namespace tunevale
