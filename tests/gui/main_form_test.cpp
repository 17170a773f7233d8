#include "main_form.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "support/temp_dir.h"

namespace tunevale {
namespace {

TEST(MainForm, CaptionIsTheNameTwoBlanksAndTheVersion) {
  test::TempDir dir;
  test::WriteFile(dir.Path("program/const.dat"), "[const]\nApp.Ver=2.5.0.1 beta\nApp.ID=77\n");
  TSettings settings({dir.Path("program"), dir.Path("user"), dir.Path("common")});
  TfrmMainForm form(settings);
  EXPECT_EQ(form.objectName(), "TfrmMainForm");
  EXPECT_EQ(form.windowTitle(), "Tunevale  2.5.0.1 beta");
  EXPECT_EQ(form.WMAppQueryId(), 77);
}

TEST(MainForm, ExitRequestClosesTheWindow) {
  test::TempDir dir;
  TSettings settings({dir.Path("program"), dir.Path("user"), dir.Path("common")});
  TfrmMainForm form(settings);
  form.show();
  ASSERT_TRUE(form.isVisible());
  EXPECT_FALSE(form.ExitRequested());
  form.WMAppExit();
  EXPECT_TRUE(form.ExitRequested());
  EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace tunevale
