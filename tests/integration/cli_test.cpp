#include <gtest/gtest.h>

#include "support/child_process.h"

namespace tunevale {
namespace {

TEST(Cli, VersionPrintsTheVersionOfConstDat) {
  const test::RunResult result = test::RunToEnd({TUNEVALE_CLI, "--version"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.stdoutText, "0.1.0.0\n");
}

TEST(Cli, HelpAndMistakes) {
  const test::RunResult help = test::RunToEnd({TUNEVALE_CLI, "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.stdoutText.find("--version"), std::string::npos);
  const test::RunResult wrong = test::RunToEnd({TUNEVALE_CLI, "--bogus"});
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_NE(wrong.output.find("unknown argument '--bogus'"), std::string::npos);
  EXPECT_EQ(test::RunToEnd({TUNEVALE_CLI}).exitCode, 2);
}

}  // namespace
}  // namespace tunevale
