// Skins: the list of skin files, applying one, the skin menu, and skin files that are not.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <filesystem>
#include <fstream>

#include "config/key_access.h"
#include "gui/skins/skin_data.h"
#include "gui/skins/skin_menu.h"
#include "gui/widgets/page_browser.h"
#include "i18n/skin_files.h"
#include "page_probe.h"
#include "qt_printers.h"
#include "window_rig.h"

namespace tunevale {
namespace {

using test::WindowRig;

// The Night skin's exact text; the tests compare qApp->styleSheet() with it byte for byte, so an
// applied skin must reach the application unchanged.
const char kNight[] = "/* Pages: dark */\nQWidget { background: #101820; color: #e0e0e0; }\n";

// Runs inside the WindowRig constructor after the data folder is copied and before the window is
// made. It first deletes any skins/ that came with the copy, so the skin list holds only the files
// written here: default.skn, which is left out of the list, notes.txt, whose extension is not
// .skn, and several .skn files that are no style sheet.
void PrepareSkins(const std::string& programDir) {
  const std::string skins = programDir + "skins/";
  std::filesystem::remove_all(skins);
  test::WriteFile(skins + "Blue.skn", "QPushButton { color: blue; }\n");
  test::WriteFile(skins + "default.skn", "QWidget { color: red; }\n");
  test::WriteFile(skins + "Night.skn", kNight);
  // The length 16 is given because the bytes contain NULs, which would end a plain C string early.
  test::WriteFile(skins + "junk.skn", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  test::WriteFile(skins + "Unclosed.skn", "QWidget { color: red; \n");
  test::WriteFile(skins + "notes.txt", "QWidget {}\n");
  // Far larger than any style sheet: refused without being read whole.
  std::ofstream huge(skins + "Huge.skn", std::ios::binary);
  huge << "QWidget { color: green; }\n";
  // Seeking to 50 MiB and writing one byte makes the file 52,428,801 bytes long; the gap between
  // the two writes reads as zero bytes.
  huge.seekp(50 * 1024 * 1024);
  huge << "}";
}

// One rig and one shown window serve the whole suite, so the applied skin carries from test to
// test; the tests that change it set "&Default" again at their end.
class SkinsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    rig_ = new WindowRig(PrepareSkins);
    rig_->Form().show();
  }
  static void TearDownTestSuite() {
    delete rig_;
    rig_ = nullptr;
  }

  // The ticked items of the skin menu as it opens.
  static QStringList Ticked() {
    // Emitting aboutToShow lets the menu refresh its ticks as it would when the user opens it,
    // before they are read.
    QMenu* menu = rig_->Form().Actions().miChangeSkin;
    emit menu->aboutToShow();
    QStringList ticked;
    for (QAction* item : menu->actions()) {
      if (item->isChecked()) ticked << item->text();
    }
    return ticked;
  }

  // Returns nullptr when no item has the caption; the callers dereference the result directly, so
  // the caption must exist.
  static QAction* MenuItem(const QString& caption) {
    for (QAction* item : rig_->Form().Actions().miChangeSkin->actions()) {
      if (item->text() == caption) return item;
    }
    return nullptr;
  }

  static WindowRig* rig_;
};

WindowRig* SkinsTest::rig_ = nullptr;

TEST_F(SkinsTest, SkinFilesAreListedSortedWithoutDefault) {
  // The order is case-insensitive ("junk" sits between "Huge" and "Night"), and default.skn is
  // missing although the file exists; the menu puts its own "&Default" item first.
  const std::vector<std::string> expected = {"Blue", "Huge", "junk", "Night", "Unclosed"};
  EXPECT_EQ(GetSkinList(rig_->ProgramDir()), expected);
  QStringList captions;
  for (QAction* item : rig_->Form().Actions().miChangeSkin->actions()) captions << item->text();
  EXPECT_EQ(captions, QStringList({"&Default", "Blue", "Huge", "junk", "Night", "Unclosed"}));
  // The skin action is visible because there are skin files; the last test covers a folder without
  // them.
  EXPECT_TRUE(rig_->Form().Actions().acSkin->isVisible());
}

TEST_F(SkinsTest, ChoosingASkinAppliesStoresAndTicksIt) {
  SkinData& skins = rig_->Form().spSkinData();
  MenuItem("Night")->trigger();
  EXPECT_EQ(qApp->styleSheet(), kNight);
  EXPECT_EQ(skins.GetCurrentSkin(), "Night");
  EXPECT_EQ(Read(rig_->Settings(), key::Skin), "Night");
  EXPECT_EQ(Ticked(), QStringList({"Night"}));

  // The built-in skin is recognised by the text "vistalight" in its sheet, and choosing it stores
  // an empty skin name.
  MenuItem("&Default")->trigger();
  EXPECT_TRUE(qApp->styleSheet().contains("vistalight"));
  EXPECT_EQ(skins.GetCurrentSkin(), "");
  EXPECT_EQ(Read(rig_->Settings(), key::Skin), "");
  EXPECT_EQ(Ticked(), QStringList({"&Default"}));
}

// The program's own pages follow the skin, not the system's light or dark preference.
TEST_F(SkinsTest, ADarkSkinShowsDarkPages) {
  PageBrowser& wbMain = rig_->Find<PageBrowser>("wbMain");
  // The first page must be fully loaded, so the dark class is checked on that page rather than on
  // one still being replaced.
  ASSERT_TRUE(test::WaitForPage(wbMain, "document.readyState == 'complete'"));
  const QString background = "getComputedStyle(document.body).backgroundColor == 'rgb(22, 26, 33)'";
  rig_->Form().spSkinData().ApplySkin("Night");
  EXPECT_TRUE(test::WaitForPage(
      wbMain, "document.documentElement.classList.contains('dark') && " + background));
  // A page loaded afterwards is dark from the start.
  rig_->Engine().Search().ShowLoading(rig_->Engine().Search().wbMain(), "down");
  EXPECT_TRUE(test::WaitForPage(
      wbMain, "document.body.classList.contains('failed-state') && " + background));
  rig_->Form().spSkinData().ApplySkin("Blue");
  EXPECT_TRUE(test::WaitForPage(
      wbMain, "!document.documentElement.classList.contains('dark') && !(" + background + ")"));
  // Restores the built-in skin for the later tests that share this window.
  rig_->Form().spSkinData().ApplySkin("&Default");
}

TEST_F(SkinsTest, AFileThatIsNoStyleSheetKeepsThePreviousLook) {
  SkinData& skins = rig_->Form().spSkinData();
  // Night is applied first, so any change of the style sheet by a broken file would show.
  skins.ApplySkin("Night");
  for (const std::string& name :
       {std::string("junk"), std::string("Huge"), std::string("Unclosed")}) {
    skins.ApplySkin(name);
    // A file that is no style sheet keeps the previous sheet, yet its name is still made current
    // and stored.
    EXPECT_EQ(qApp->styleSheet(), kNight) << name;
    EXPECT_EQ(skins.GetCurrentSkin(), name);
    EXPECT_EQ(Read(rig_->Settings(), key::Skin), name);
  }
  // Names that are no file of skins/: the built-in skin.
  for (const std::string& name :
       {std::string("Gone"), std::string("../skins/Night"), std::string("notes")}) {
    // A missing name, a path that leaves skins/, and a file without the .skn extension all fall
    // back to the built-in skin and clear the stored name.
    skins.ApplySkin(name);
    EXPECT_TRUE(qApp->styleSheet().contains("vistalight")) << name;
    EXPECT_EQ(Read(rig_->Settings(), key::Skin), "") << name;
  }
}

TEST_F(SkinsTest, TheStoredSkinIsAppliedAtTheNextFirstShow) {
  rig_->Form().spSkinData().ApplySkin("Night");
  // Ends on the built-in sheet, so the next check can tell whether the stored Night is applied.
  rig_->Form().spSkinData().ApplySkin("&Default");
  EXPECT_TRUE(Write(rig_->Settings(), key::Skin, "Night"));
  // The new window reads the same settings. The check after it shows the stored skin is applied at
  // the first show, not when the window is constructed.
  rig_->RemakeForm();
  EXPECT_TRUE(qApp->styleSheet().contains("vistalight"));  // until the first show
  rig_->Form().show();
  EXPECT_EQ(qApp->styleSheet(), kNight);
  rig_->Form().spSkinData().ApplySkin("&Default");
}

TEST(SkinFilesTest, StyleSheetTextIsToldFromOtherFiles) {
  struct Case {
    std::string text;
    bool sheet;
  };
  for (const Case& c : std::vector<Case>{
           {"QWidget { color: red; }", true},
           {"/* { */ QLabel { font: \"A } B\"; }", true},
           {"QWidget { color: red; ", false},
           {"} QWidget {", false},
           {"just words", false},
           {"", false},
           {std::string("QWidget { color: red; }\0", 24), false},
           {"QWidget { color: \xff; }", false},
           {"QLabel { qproperty-text: \"caf\xc3\xa9\"; }", true},
           {"/* never closed { }", false},
       }) {
    EXPECT_EQ(IsStyleSheetText(c.text), c.sheet) << c.text;
  }
}

// A folder that does not exist gives an empty list, and the menu is hidden with only the default
// item in it.
TEST(SkinFilesTest, WithoutSkinFilesTheSkinMenuIsHidden) {
  test::TempDir dir;
  EXPECT_TRUE(GetSkinList(dir.Path("nowhere/")).empty());
  TSettings settings({dir.Path("nowhere/"), dir.Path("user/"), dir.Path("common/")});
  SkinData skins(settings);
  QMenu miChangeSkin;
  QAction* miDefaultSkin = miChangeSkin.addAction("&Default");
  SkinMenu menu(miChangeSkin, *miDefaultSkin, skins);
  menu.FillSkinMenuItem();
  EXPECT_FALSE(miChangeSkin.menuAction()->isVisible());
  EXPECT_EQ(miChangeSkin.actions().size(), 1);
}

}  // namespace
}  // namespace tunevale
