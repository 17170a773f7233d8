/*
 * Tests how LanguageComponent applies .lan texts to a window's widgets, matched by object name.
 * OptionsWindow builds a dialog whose children start without translated texts and attaches one
 * component to the dialog and one to its about dialog. The fixture writes two language files under
 * a temporary program folder. The tests check the texts at creation, after SetLanguage on the
 * engine switches files, and for windows created after a switch.
 */
#include "gui/i18n/language_component.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <optional>

#include "app/engine_wnd.h"
#include "support/recording_message_box_view.h"
#include "support/temp_dir.h"
#include "util/event_loop.h"

namespace tunevale {
namespace {

using test::WriteFile;

// A dialog laid out the way the options window is, its parts created without texts.
class OptionsWindow : public QDialog {
 public:
  // The about dialog's component is created before the window's own. The window's component counts
  // each call of its handler in languageChanges, and the first test expects exactly one call at
  // creation.
  explicit OptionsWindow(MultiLang& language) {
    setObjectName("TfrmOptionForm");
    tabs = new QTabWidget(this);
    general = new QWidget;
    general->setObjectName("tsGeneral");
    tabs->addTab(general, QString());
    // The object name is the key prefix the file uses, as in "btnOk.Caption".
    ok = Named(new QPushButton(general), "btnOk");
    allUsers = Named(new QComboBox(general), "cbAllUsers");
    list = Named(new QTreeWidget(this), "lvDL");
    // Four columns, indices 0 to 3, so the file's Columns[4] entry has no column to land on.
    list->setColumnCount(4);
    info = Named(new QLabel(this), "tlbInfo");
    name = Named(new QLineEdit(this), "edtName");
    exit = Named(new QAction(this), "acExit");
    view = Named(new QMenu(this), "miView");
    // Given no object name, so no key can match it and its text stays as written.
    unnamed = new QPushButton("as designed", this);
    about = Named(new QDialog(this), "TfrmAboutForm");
    // The about dialog is translated through aboutLanguage from its own [TfrmAboutForm] section,
    // not from the options section.
    aboutDone = Named(new QPushButton("about", about), "btnDone");
    aboutLanguage.emplace(*about, language);
    smLanguage.emplace(*this, language, [this] { ++languageChanges; });
  }

  // Returns the same pointer, so a widget is created and named in one expression.
  template <typename T>
  static T* Named(T* object, const char* name) {
    object->setObjectName(name);
    return object;
  }

  QTabWidget* tabs;
  QWidget* general;
  QPushButton* ok;
  QComboBox* allUsers;
  QTreeWidget* list;
  QLabel* info;
  QLineEdit* name;
  QAction* exit;
  QMenu* view;
  QPushButton* unnamed;
  QDialog* about;
  QPushButton* aboutDone;
  int languageChanges = 0;
  // Both components are emplaced last in the constructor, once every widget they translate exists.
  std::optional<LanguageComponent> aboutLanguage;
  std::optional<LanguageComponent> smLanguage;
};

class LanguageComponentTest : public testing::Test {
 protected:
  LanguageComponentTest() {
    // Small.lan exercises the escapes: "<SP>&Okay<SP>" becomes " &Okay ", "+" becomes a blank,
    // "Alle<BR>Ich<BR>" gives two items with no empty third, and "first+line<br><BR>third" gives
    // "first line\n\nthird".
    WriteFile(dir_.Path("program/langs/Small.lan"),
              "[TfrmOptionForm]\n"
              "frmOptionForm.Caption=Einstellungen\n"
              "btnOk.Caption=<SP>&Okay<SP>\n"
              "btnOk.Hint=Speichern+und+schließen\n"
              "tsGeneral.Caption=Allgemein\n"
              "cbAllUsers.Items=Alle<BR>Ich<BR>\n"
              "lvDL.Columns[0].Caption=Titel\n"
              "lvDL.Columns[3].Caption=Zustand\n"
              "lvDL.Columns[4].Caption=no such column\n"
              "tlbInfo.Lines=first+line<br><BR>third\n"
              "edtName.Text=typed\n"
              "acExit.Caption=&Ende\n"
              "acExit.Hint=Programm beenden\n"
              "miView.Caption=&Ansicht\n"
              "[TfrmAboutForm]\n"
              "btnDone.Caption=Schließen\n");
    // The section name is in lower case and only btnOk is set, so the tests show that sections
    // match regardless of case and that texts a file leaves out are kept.
    WriteFile(dir_.Path("program/langs/Other.lan"), "[tfrmoptionform]\nbtnOk.Caption=Other\n");
  }

  test::TempDir dir_;
  // The program, user and common folders all lie in the temp dir; program/langs holds the language
  // files.
  TSettings settings_{{dir_.Path("program"), dir_.Path("user"), dir_.Path("common")}};
  test::RecordingMessageBoxView messages_;
  EventLoop loop_;
  // Declared last because members initialise in declaration order and the engine takes references
  // to the settings, messages and loop above it.
  TfrmEngineWnd engine_{settings_, messages_, loop_};
};

TEST_F(LanguageComponentTest, WindowTakesItsDesignedTextsAtCreation) {
  OptionsWindow window(engine_.Language());
  EXPECT_EQ(window.languageChanges, 1);
  EXPECT_EQ(window.windowTitle(), "Options");
  EXPECT_EQ(window.ok->text(), "&OK");
  EXPECT_EQ(window.tabs->tabText(0), "General");
  // Three items at creation, the third empty; Small.lan's two-item list replaces them later.
  ASSERT_EQ(window.allUsers->count(), 3);
  EXPECT_EQ(window.allUsers->itemText(1), "Current User");
  EXPECT_EQ(window.allUsers->itemText(2), "");
  EXPECT_EQ(window.unnamed->text(), "as designed");
  EXPECT_EQ(window.aboutDone->text(), "about") << "a window of its own takes its own section";
}

TEST_F(LanguageComponentTest, LoadingALanguageTranslatesOpenWindowsAtOnce) {
  OptionsWindow window(engine_.Language());
  window.show();
  // Index 1 is chosen before the switch so the test can see that rewording the items keeps the
  // selection and emits no currentIndexChanged.
  window.allUsers->setCurrentIndex(1);
  int selectionChanges = 0;
  QObject::connect(window.allUsers, &QComboBox::currentIndexChanged, [&] { ++selectionChanges; });

  engine_.SetLanguage("Small");
  EXPECT_EQ(window.languageChanges, 2);
  EXPECT_EQ(window.windowTitle(), "Einstellungen");
  EXPECT_EQ(window.ok->text(), " &Okay ");
  EXPECT_EQ(window.ok->toolTip(), "Speichern und schließen");
  EXPECT_EQ(window.tabs->tabText(0), "Allgemein");
  ASSERT_EQ(window.allUsers->count(), 2);
  EXPECT_EQ(window.allUsers->itemText(0), "Alle");
  EXPECT_EQ(window.allUsers->itemText(1), "Ich");
  EXPECT_EQ(window.allUsers->currentIndex(), 1);
  EXPECT_EQ(selectionChanges, 0) << "new wording is no new choice";
  EXPECT_EQ(window.list->headerItem()->text(0), "Titel");
  // Column 1 has no entry in the file, so it keeps the label Qt gives a column without a header
  // text.
  EXPECT_EQ(window.list->headerItem()->text(1), "2") << "Qt's own label stays";
  EXPECT_EQ(window.list->headerItem()->text(3), "Zustand");
  EXPECT_EQ(window.info->text(), "first line\n\nthird");
  EXPECT_EQ(window.name->text(), "typed");
  EXPECT_EQ(window.exit->text(), "&Ende");
  EXPECT_EQ(window.exit->toolTip(), "Programm beenden");
  EXPECT_EQ(window.view->title(), "&Ansicht");
  EXPECT_EQ(window.aboutDone->text(), "Schließen");
  EXPECT_EQ(window.unnamed->text(), "as designed");

  // A language that does not mention a text keeps the one the previous language gave.
  engine_.SetLanguage("Other");
  EXPECT_EQ(window.languageChanges, 3);
  EXPECT_EQ(window.ok->text(), "Other");
  EXPECT_EQ(window.windowTitle(), "Einstellungen");
  EXPECT_EQ(window.exit->text(), "&Ende");

  // A language without a file changes nothing and runs no handler.
  engine_.SetLanguage("Missing");
  // The counter stays at 3, so no handler ran for the missing file.
  EXPECT_EQ(window.languageChanges, 3);
  EXPECT_EQ(window.ok->text(), "Other");
}

TEST_F(LanguageComponentTest, WindowsCreatedLaterTakeTheLoadedLanguage) {
  engine_.SetLanguage("Small");
  {
    // This window is destroyed at the end of the block, before the later switch to "Other", so
    // that switch must not reach its component.
    OptionsWindow closedBeforeTheSwitch(engine_.Language());
    EXPECT_EQ(closedBeforeTheSwitch.ok->text(), " &Okay ");
  }
  OptionsWindow window(engine_.Language());
  EXPECT_EQ(window.windowTitle(), "Einstellungen");
  engine_.SetLanguage("Other");
  EXPECT_EQ(window.ok->text(), "Other");
}

}  // namespace
}  // namespace tunevale
