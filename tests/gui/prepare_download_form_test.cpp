/*
 * Tests the dialog that a download link opens, driving the real form from code while it is shown
 * modally. Download turns a link title into a page command, registers a handler for the dialog and
 * calls BeginDownload, which shows the dialog and returns its outcome and record once the handler
 * has closed it. All state lives in the fixture: settings rooted in a temporary folder, a message
 * box recorder, a queue set to run no tasks, and a folder picker that hands out prepared paths.
 * Each test acts inside the handler and checks the result, the settings written and the queue
 * afterwards.
 */
#include "gui/forms/prepare_download_form.h"
#include "gui/forms/qt_prepare_download_view.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>

#include "config/key_access.h"
#include "forms/begin_download.h"
#include "gui/modal_dialogs.h"
#include "pages/page_command.h"
#include "support/recording_message_box_view.h"
#include "support/temp_dir.h"
#include "util/event_loop.h"
#include "util/files.h"

namespace tunevale {
namespace {

using test::WhenModal;

// Sends only a key press straight to the widget, so the field sees typed input rather than a
// programmatic setText. The name test relies on this to switch NameEdited on.
void TypeInto(QWidget& field, char character) {
  QKeyEvent press(QEvent::KeyPress, character, Qt::NoModifier, QString(QChar(character)));
  QApplication::sendEvent(&field, &press);
}

// The dialog as a download link opens it, over the real queue (which starts nothing) and the
// shipped language files.
class PrepareDownloadFormTest : public testing::Test {
 protected:
  // SetMaxTasks(0) keeps queued tasks from starting. The temporary folder setting is placed under
  // the test's own folder, and EXPECT_TRUE fails the test if that write is refused.
  PrepareDownloadFormTest() {
    engine_.SetMainWindow([] { return std::string("Tunevale"); });
    engine_.md().SetMaxTasks(0);
    EXPECT_TRUE(Write(settings_, key::TemporaryDir, dir_.Path("temp/")));
  }

  // Opens the dialog for the download link's title; the handler closes it.
  BeginDownloadResult Download(const std::string& linkTitle,
                               std::function<void(TfrmPrepareDownload&)> handle,
                               const std::string& id = "abc_-1") {
    // The title goes into the link unencoded, so callers pass text that is already URL-encoded.
    // The default id gives each call the same song unless a test passes its own.
    const PageCommand command = ParsePageCommand(
        "xmd:ACTION=Download&ID=" + id + "&TITLE=" + linkTitle + "&LONG=61&PID=3", "");
    // Registered before BeginDownload, because BeginDownload does not return until the dialog is
    // closed; the handler must be waiting when the dialog comes up.
    WhenModal<TfrmPrepareDownload>(std::move(handle));
    QtPrepareDownloadView dialog(nullptr, engine_);
    return BeginDownload(command.record, dialog, picker_, settings_, engine_.dlgMessage(),
                         engine_.md(), "");
  }
  // For tests that look at the dialog itself, not at what the download became.
  void Open(const std::string& linkTitle, std::function<void(TfrmPrepareDownload&)> handle) {
    // The cast discards the result on purpose; these tests only look at the dialog.
    static_cast<void>(Download(linkTitle, std::move(handle)));
  }
  // Reads the stored count and then each item, so it shows what the dialog wrote to settings, not
  // what the combo box shows.
  std::vector<std::string> RecentFolders() {
    std::vector<std::string> folders;
    for (int i = 0; i < Read(settings_, key::SaveTo.count); ++i) {
      folders.push_back(ReadItem(settings_, key::SaveTo, i));
    }
    return folders;
  }

  // Declared first because members are built in declaration order: settings_ needs its paths, and
  // engine_ needs settings_, boxes_ and loop_ to exist already.
  test::TempDir dir_;
  TSettings settings_{{TUNEVALE_DATA_DIR, dir_.Path("user"), dir_.Path("common")}};
  test::RecordingMessageBoxView boxes_;
  EventLoop loop_;
  TfrmEngineWnd engine_{settings_, boxes_, loop_};
  // Hands out the browsed folders in turn.
  struct FolderSequence final : FolderPickerView {
    // Cycles through the list with a modulo and returns an empty string when the list is empty.
    // With two folders, calls 0, 1 and 2 return folders[0], folders[1] and folders[0].
    std::string BrowseForFolder(const std::string&, const std::string&) override {
      return folders.empty() ? std::string() : folders[next++ % folders.size()];
    }
    std::string BrowseForFile(const std::string&, const std::string&) override { return {}; }
    std::vector<std::string> folders;
    // Tests reset this when they replace the folders.
    size_t next = 0;
  } picker_;
};

// Each link is decoded from URL form and then from HTML entities. "+" becomes a space, "&amp;"
// becomes "&" and "&#233;" becomes "é", while "&nbsp;" stays literal. The file name is the title
// plus ".mp3", and a cancel queues nothing.
TEST_F(PrepareDownloadFormTest, TitleOfTheLinkIsDecodedIntoTitleAndFileName) {
  struct Case {
    std::string link;
    std::string title;
  };
  const std::vector<Case> cases = {
      {"Rock%20%26%20Roll", "Rock & Roll"}, {"Tom+%26amp%3B+Jerry", "Tom & Jerry"},
      {"A%26nbsp%3BB", "A&nbsp;B"},         {"Caf%C3%A9+%26%23233%3B", "Café é"},
      {"100%25+%3Cpure%3E", "100% <pure>"},
  };
  for (const Case& c : cases) {
    std::string title, fileName;
    const BeginDownloadResult result = Download(c.link, [&](TfrmPrepareDownload& dialog) {
      title = dialog.edtTitle->text().toStdString();
      fileName = dialog.edtFileName->text().toStdString();
      dialog.btnCancel->click();
    });
    EXPECT_EQ(result.outcome, BeginDownloadOutcome::kCancelled);
    EXPECT_EQ(title, c.title) << c.link;
    EXPECT_EQ(fileName, c.title + ".mp3") << c.link;
  }
  EXPECT_EQ(engine_.md().DownloadList().Count(), 0);
}

// The file name is "Artist-Title.mp3" while the artist is set and drops the prefix when the artist
// is empty. After one typed key it no longer follows changes to the title or the artist.
TEST_F(PrepareDownloadFormTest, FileNameFollowsArtistAndTitleUntilTyped) {
  std::vector<std::string> names;
  Open("Night+Train", [&](TfrmPrepareDownload& dialog) {
    dialog.btnShowTagEdit->click();
    dialog.cbArtist->setEditText("Blue Lake");
    names.push_back(dialog.edtFileName->text().toStdString());
    dialog.cbArtist->setEditText("");
    names.push_back(dialog.edtFileName->text().toStdString());
    TypeInto(*dialog.edtFileName, 'x');
    EXPECT_TRUE(dialog.NameEdited());
    const std::string typed = dialog.edtFileName->text().toStdString();
    dialog.edtTitle->setText("Other");
    dialog.cbArtist->setEditText("Someone");
    names.push_back(dialog.edtFileName->text().toStdString() == typed ? "kept" : "changed");
    dialog.btnCancel->click();
  });
  EXPECT_EQ(names,
            (std::vector<std::string>{"Blue Lake-Night Train.mp3", "Night Train.mp3", "kept"}));
}

// Covers three cases. "?" is stripped, an upper-case ".MP3" counts as the extension, and any other
// extension gets ".mp3" appended. The target doubles as the link title, and the folder does not
// exist beforehand.
TEST_F(PrepareDownloadFormTest, OkQueuesTheTargetWithoutForbiddenCharacters) {
  struct Case {
    std::string id;  // a song of its own each: the queue takes one task per song
    std::string fileName;
    std::string target;
  };
  const std::vector<Case> cases = {
      {"a", "a?b.mp3", "ab.mp3"}, {"b", "song.MP3", "song.MP3"}, {"c", "song.mp4", "song.mp4.mp3"}};
  const std::string folder = dir_.Path("music/new");
  for (const Case& c : cases) {
    const BeginDownloadResult result = Download(
        c.target,
        [&](TfrmPrepareDownload& dialog) {
          dialog.edtFileName->setText(QString::fromStdString(c.fileName));
          dialog.cbSaveto->setEditText(QString::fromStdString(folder));
          dialog.btnDownload->click();
        },
        c.id);
    EXPECT_EQ(result.outcome, BeginDownloadOutcome::kQueued) << c.fileName;
    // The saved path is the folder joined to the cleaned name with "/".
    EXPECT_EQ(result.record.SavePath, folder + "/" + c.target);
  }
  // OK creates the missing folder, and the last folder used is remembered in MusicSaveTo.
  EXPECT_TRUE(QDir(QString::fromStdString(folder)).exists());
  EXPECT_EQ(engine_.md().DownloadList().Count(), 3);
  EXPECT_EQ(Read(settings_, key::MusicSaveTo), folder);
}

// The format is offered in the dialog; the choice names the file, the task and the next default.
TEST_F(PrepareDownloadFormTest, TheChosenFormatMakesTheTaskAndIsRemembered) {
  const std::string folder = dir_.Path("music");
  const BeginDownloadResult result = Download("Night Train", [&](TfrmPrepareDownload& dialog) {
    EXPECT_FALSE(dialog.cbType->isHidden());
    EXPECT_EQ(dialog.cbType->count(), 3);
    dialog.cbType->setCurrentIndex(dialog.cbType->findText(QStringLiteral("m4a")));
    EXPECT_EQ(dialog.edtFileName->text(), QStringLiteral("Night Train.m4a"));
    dialog.cbSaveto->setEditText(QString::fromStdString(folder));
    dialog.btnDownload->click();
  });
  // ASSERT stops here, because the record's fields mean nothing unless the task was queued.
  ASSERT_EQ(result.outcome, BeginDownloadOutcome::kQueued);
  EXPECT_EQ(result.record.ConvertType, "m4a");
  EXPECT_EQ(result.record.SavePath, folder + "/Night Train.m4a");
  EXPECT_EQ(Read(settings_, key::MusicConvertingType), 2);
}

// An empty name sends focus to the name field, and an empty folder sends it to the folder box;
// neither shows a box. A folder under /proc cannot be made, so it brings up one error box with a
// show-again option. The dialog stays open through all three clicks.
TEST_F(PrepareDownloadFormTest, OkStaysOpenOnAnEmptyNameOrFolderOrAFolderThatCannotBeMade) {
  std::vector<std::string> focus;
  size_t boxesSeen = 0;
  const BeginDownloadResult result = Download("Song", [&](TfrmPrepareDownload& dialog) {
    dialog.edtFileName->setText("");
    dialog.btnDownload->click();
    focus.push_back(dialog.focusWidget()->objectName().toStdString());
    dialog.edtFileName->setText("Song.mp3");
    dialog.cbSaveto->setEditText("");
    dialog.btnDownload->click();
    focus.push_back(dialog.focusWidget()->objectName().toStdString());
    dialog.cbSaveto->setEditText("/proc/tunevale-cannot-be-made/music");
    dialog.btnDownload->click();
    // Counted inside the handler, before the cancel, so only boxes from the three OK clicks are
    // counted.
    boxesSeen = boxes_.boxes.size();
    EXPECT_TRUE(dialog.isVisible());
    dialog.btnCancel->click();
  });
  EXPECT_EQ(result.outcome, BeginDownloadOutcome::kCancelled);
  EXPECT_EQ(focus, (std::vector<std::string>{"edtFileName", "cbSaveto"}));
  ASSERT_EQ(boxesSeen, 1u);
  EXPECT_EQ(boxes_.boxes[0].kind, MessageKind::kError);
  EXPECT_TRUE(boxes_.boxes[0].showAgainText.has_value());
  EXPECT_NE(boxes_.boxes[0].text.find("cannot be created"), std::string::npos);
}

// Eleven different browsed folders leave ten in the list, with the newest first and selected.
// Cancel writes neither the list nor MusicSaveTo.
TEST_F(PrepareDownloadFormTest, RecentFoldersKeepTheTenNewestAndCancelForgetsThem) {
  std::vector<std::string>& browsed = picker_.folders;
  for (int i = 0; i < 11; ++i) browsed.push_back(dir_.Path("f" + std::to_string(i)));
  Open("Song", [&](TfrmPrepareDownload& dialog) {
    for (int i = 0; i < 11; ++i) dialog.btnBrowse->click();
    EXPECT_EQ(dialog.cbSaveto->count(), 10);
    EXPECT_EQ(dialog.cbSaveto->itemText(0).toStdString(), browsed[10]);
    EXPECT_EQ(dialog.cbSaveto->currentText().toStdString(), browsed[10]);
    dialog.btnCancel->click();
  });
  EXPECT_TRUE(RecentFolders().empty());
  EXPECT_EQ(Read(settings_, key::MusicSaveTo, "none"), "none");

  // Assigning through the reference replaces the picker's list. next is reset because the first
  // part left it at 11.
  browsed = {dir_.Path("same"), dir_.Path("same")};
  picker_.next = 0;
  Open("Song", [&](TfrmPrepareDownload& dialog) {
    dialog.btnBrowse->click();
    dialog.btnBrowse->click();
    dialog.btnDownload->click();
  });
  // The same folder browsed twice is stored once, and OK stores the list.
  EXPECT_EQ(RecentFolders(), std::vector<std::string>{dir_.Path("same")});
}

// The settings hold one item but claim a count of 10000; the dialog lists only the one folder.
// Opening the popup appends a "Clear recent folders" entry, and choosing it empties both the list
// and the text. A cancel afterwards writes nothing back, so the odd count survives.
TEST_F(PrepareDownloadFormTest, ClearEntryEmptiesTheFolderAndItsList) {
  EXPECT_TRUE(WriteItem(settings_, key::SaveTo, 0, "/music/a"));
  EXPECT_TRUE(Write(settings_, key::SaveTo.count, 10000));
  std::string focused;
  Open("Song", [&](TfrmPrepareDownload& dialog) {
    EXPECT_EQ(dialog.cbSaveto->count(), 1);
    dialog.cbSaveto->showPopup();
    dialog.cbSaveto->hidePopup();
    ASSERT_EQ(dialog.cbSaveto->count(), 2);
    EXPECT_EQ(dialog.cbSaveto->itemText(1), "Clear recent folders");
    EXPECT_FALSE(dialog.cbSaveto->currentText().isEmpty());
    emit dialog.cbSaveto->activated(1);
    EXPECT_EQ(dialog.cbSaveto->count(), 0);
    EXPECT_TRUE(dialog.cbSaveto->currentText().isEmpty());
    dialog.cbSaveto->showPopup();
    dialog.cbSaveto->hidePopup();
    EXPECT_EQ(dialog.cbSaveto->count(), 1) << "only the clear entry";
    dialog.btnCancel->click();
  });
  EXPECT_EQ(ReadItem(settings_, key::SaveTo, 0), "/music/a");
  EXPECT_EQ(Read(settings_, key::SaveTo.count), 10000) << "nothing written";
}

// The tag section starts hidden. Showing it grows the dialog and moves the OK button down by 90
// pixels each, and the show and hide buttons swap. The state is saved in ShowMp3TagEdit even on
// cancel, so the next dialog opens at the open height.
TEST_F(PrepareDownloadFormTest, TagSectionOpensClosesAndIsRemembered) {
  int closedHeight = 0, openHeight = 0;
  int bottomClosed = 0, bottomOpen = 0;
  Open("Song", [&](TfrmPrepareDownload& dialog) {
    EXPECT_TRUE(dialog.edtTitle->isHidden());
    closedHeight = dialog.height();
    bottomClosed = dialog.btnDownload->y();
    dialog.btnShowTagEdit->click();
    openHeight = dialog.height();
    bottomOpen = dialog.btnDownload->y();
    EXPECT_FALSE(dialog.edtTitle->isHidden());
    EXPECT_TRUE(dialog.btnShowTagEdit->isHidden());
    EXPECT_FALSE(dialog.btnHideTagEdit->isHidden());
    EXPECT_GT(dialog.btnDownload->y(), dialog.cbAlbum->geometry().bottom());
    dialog.btnCancel->click();
  });
  EXPECT_EQ(openHeight - closedHeight, 90);
  EXPECT_EQ(bottomOpen - bottomClosed, 90);
  EXPECT_TRUE(Read(settings_, key::ShowMp3TagEdit));
  Open("Song", [&](TfrmPrepareDownload& dialog) {
    EXPECT_EQ(dialog.height(), openHeight);
    dialog.btnHideTagEdit->click();
    EXPECT_EQ(dialog.height(), closedHeight);
    dialog.btnCancel->click();
  });
  EXPECT_FALSE(Read(settings_, key::ShowMp3TagEdit));
}

TEST_F(PrepareDownloadFormTest, FieldsAreNamedForScreenReaders) {
  Open("Song", [&](TfrmPrepareDownload& dialog) {
    // Opened first so that the Title and Artist fields are shown.
    dialog.btnShowTagEdit->click();
    for (const auto& [field, name] :
         std::vector<std::pair<QWidget*, QString>>{{dialog.edtFileName, "File Name"},
                                                   {dialog.cbSaveto, "Save Location"},
                                                   {dialog.edtTitle, "Title"},
                                                   {dialog.cbArtist, "Artist"},
                                                   {dialog.btnDownload, "OK"}}) {
      QAccessibleInterface* part = QAccessible::queryAccessibleInterface(field);
      ASSERT_NE(part, nullptr);
      // Screen readers name a field by the label that is related to it, else by its own name.
      const auto labels = part->relations(QAccessible::Label);
      const QString spoken = labels.isEmpty() ? part->text(QAccessible::Name)
                                              : labels[0].first->text(QAccessible::Name);
      EXPECT_EQ(spoken, name);
    }
    dialog.btnCancel->click();
  });
}

}  // namespace
}  // namespace tunevale
