/*
 * Checks that ParsePlayerCommand splits a text at its first comma, recognises only the exact,
 * case-sensitive and untrimmed names, and reports kUnknown otherwise, while still returning
 * whatever follows that first comma as the argument.
 */
#include "player/player_command.h"

#include <gtest/gtest.h>

namespace tunevale {
namespace {

TEST(ParsePlayerCommand, NamesAreExactAndTheArgumentIsEverythingAfterTheFirstComma) {
  struct Case {
    const char* text;
    PlayerCommandKind kind;
    const char* argument;
  };
  const Case cases[] = {
      {"Stop,", PlayerCommandKind::kStop, ""},
      {"Wait,", PlayerCommandKind::kWait, ""},
      {"Title,Rock, Paper & Scissors", PlayerCommandKind::kTitle, "Rock, Paper & Scissors"},
      {"Title,", PlayerCommandKind::kTitle, ""},
      {"Play,http://127.0.0.1:8080/get_video?video_id=a&t=b", PlayerCommandKind::kPlay,
       "http://127.0.0.1:8080/get_video?video_id=a&t=b"},
      {"stop,", PlayerCommandKind::kUnknown, ""},
      {"Stop", PlayerCommandKind::kUnknown, ""},
      {" Play,x", PlayerCommandKind::kUnknown, "x"},
      {"", PlayerCommandKind::kUnknown, ""},
  };
  // SCOPED_TRACE labels every failure inside the loop with its input, so two rows that expect the
  // same kind can still be told apart.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PlayerCommand command = ParsePlayerCommand(c.text);
    EXPECT_EQ(command.kind, c.kind);
    EXPECT_EQ(command.argument, c.argument);
  }
}

}  // namespace
}  // namespace tunevale
