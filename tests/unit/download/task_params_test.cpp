/*
 * Checks how task parameters, kept as Name=Value lines in a NameValueList, are read and written
 * through the free functions Read and Write with a taskparam key.
 */
#include "download/task_params.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tunevale {
namespace {

TEST(TaskParams, LengthReadsAsWholeSecondsWithZeroForAnythingElse) {
  struct Case {
    std::vector<std::string> lines;
    int seconds;
  };
  // The name matches in either case; an absent line, an empty value, text, a sign, a fraction or a
  // number too large for an int all read as 0 seconds.
  const Case cases[] = {
      {{"Long=215"}, 215}, {{"long=7"}, 7},  {{}, 0},           {{"Long="}, 0},
      {{"Long=abc"}, 0},   {{"Long=-5"}, 0}, {{"Long=3.5"}, 0}, {{"Long=99999999999"}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(NameValueList(c.lines), taskparam::Long), c.seconds)
        << (c.lines.empty() ? "(absent)" : c.lines[0]);
  }
}

TEST(TaskParams, WritesKeepTheSavedLineFormatAndLeaveEmptyValuesOut) {
  NameValueList comment;
  Write(comment, taskparam::Action, 2);
  Write(comment, taskparam::Title, "Rock & Roll");
  Write(comment, taskparam::Long, 215);
  Write(comment, taskparam::Album, "");
  // A value may itself hold '=': the line splits at the first one, so the path reads back whole,
  // and the empty Album is written as no line at all.
  Write(comment, taskparam::SavePath, "/music/a=b.mp3");
  EXPECT_EQ(comment.Lines(), (std::vector<std::string>{"Action=2", "Title=Rock & Roll", "Long=215",
                                                       "SavePath=/music/a=b.mp3"}));
  EXPECT_EQ(Read(comment, taskparam::SavePath), "/music/a=b.mp3");
  EXPECT_EQ(Read(comment, taskparam::Album), "");

  // Emptied later, the parameter goes.
  Write(comment, taskparam::Title, "");
  EXPECT_EQ(comment.Lines(),
            (std::vector<std::string>{"Action=2", "Long=215", "SavePath=/music/a=b.mp3"}));
}

}  // namespace
}  // namespace tunevale
