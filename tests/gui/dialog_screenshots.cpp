// Pictures of every dialog and of the download list panel in each shipped language, for a
// person to look at: dialog_screenshots OUTPUT_FOLDER. Not a test.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

#include "app/engine_wnd.h"
#include "config/key_access.h"
#include "forms/begin_download.h"
#include "gui/forms/about_form.h"
#include "gui/forms/download_settings_form.h"
#include "gui/forms/option_form.h"
#include "gui/forms/prepare_download_form.h"
#include "gui/forms/qt_prepare_download_view.h"
#include "gui/i18n/language_component.h"
#include "gui/i18n/qt_text.h"
#include "gui/modal_dialogs.h"
#include "gui/skins/skin_data.h"
#include "gui/widgets/download_list_panel.h"
#include "i18n/lang_keys.h"
#include "pipeline/task_row.h"
#include "support/recording_folder_picker_view.h"
#include "support/recording_message_box_view.h"
#include "support/temp_dir.h"
#include "util/event_loop.h"

using namespace tunevale;

namespace {

// Showing the widget and processing events once lets it be laid out and painted before grab()
// copies it. A failed write is reported on stderr and the run goes on.
void Save(QWidget& widget, const QString& path) {
  widget.show();
  QApplication::processEvents();
  if (!widget.grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

void PrepareDownload(TfrmEngineWnd& engine, bool tagSection, const QString& path) {
  TUrlInfo song;
  song.Title = "Blue Lake &amp; the Night Train (Live at the Harbour)";
  // The handler is registered before BeginDownload opens the modal dialog, so it runs while the
  // dialog is up. With tagSection set it opens and fills the tag area, then it takes the picture
  // and rejects the dialog so that BeginDownload returns.
  test::WhenModal<TfrmPrepareDownload>([&](TfrmPrepareDownload& dialog) {
    if (tagSection) {
      dialog.btnShowTagEdit->click();
      dialog.cbArtist->setEditText("Blue Lake");
      dialog.cbAlbum->setEditText("Harbour Nights");
    }
    Save(dialog, path);
    dialog.reject();
  });
  QtPrepareDownloadView dialog(nullptr, engine);
  // Only the look of the dialog is wanted; a failed write changes nothing in it.
  static_cast<void>(Write(engine.Settings(), key::ShowMp3TagEdit, false));
  test::RecordingFolderPickerView picker;
  // The dialog is shown for its picture; where the download would go does not matter.
  static_cast<void>(
      BeginDownload(song, dialog, picker, engine.Settings(), engine.dlgMessage(), engine.md(), ""));
}

void Panel(TfrmEngineWnd& engine, const QString& path) {
  QWidget host;
  // The host carries the main window's object name, whose language section holds the panel's
  // texts.
  host.setObjectName(QStringLiteral("TfrmMainForm"));
  auto* layout = new QVBoxLayout(&host);
  layout->setContentsMargins(0, 0, 0, 0);
  DownloadListPanel panel(engine, &host);
  layout->addWidget(&panel);
  engine.AttachDownloadListView(panel.Model());
  LanguageComponent language(host, engine.Language());
  // No task may start, so the rows keep the states set below.
  engine.md().SetMaxTasks(0);
  std::vector<SavedTask> tasks;
  const char* titles[] = {"Blue Lake - Night Train", "Harbour Lights & Café Stories",
                          "A title far too long to fit into the column of a narrow window at all",
                          "Paused on the Pier", "Waiting for the Tide"};
  for (int i = 0; i < 5; ++i) {
    // Long gives seconds: row 0 has 61 (01:01) and row 4 has 61 + 4 × 200 = 861 (14:21). Row 0 is
    // finished and the others are ready.
    tasks.push_back({"http://127.0.0.1:9/" + std::to_string(i),
                     "/tmp/none" + std::to_string(i),
                     "",
                     {std::string("Title=") + titles[i], "Long=" + std::to_string(61 + i * 200),
                      "SavePath=/home/user/Music/" + std::string(titles[i]) + ".mp3"},
                     i == 0 ? KFinished : KReady,
                     {true, 2, ""}});
  }
  host.resize(720, 170);
  TDownloadList& list = engine.md().DownloadList();
  list.AddSavedTasks(tasks);
  // Rows 1 and 2 become downloading and row 3 is paused, so the picture shows several states at
  // once.
  list.Items(1)->InitState(KDownloading);
  list.Items(2)->InitState(KDownloading);
  panel.RefreshList();
  list.Items(3)->Pause();
  // Two transfers a few seconds in, as their progress reports leave them.
  const auto now = TransferRate::Clock::now();
  for (int row : {1, 2}) {
    // For row 1 the size is 4,000,000 bytes with 317,000 arriving each second, so 951,000 are in
    // after three seconds. Row 2 doubles both numbers.
    const uint64_t size = 4000000u * row;
    TransferRate& rate = list.Items(row)->Rate;
    for (int second = 0; second <= 3; ++second) {
      rate.Add(second * 317000u * row, size, now + std::chrono::seconds(second));
    }
    panel.Model().SetStatus(row, ProgressStatus(size, 3 * 317000u * row, rate));
  }
  QItemSelection selection;
  for (int row : {2, 3}) {
    // Each selection range spans columns 0 to 3, so rows 2 and 3 show as two whole selected rows.
    selection.select(panel.ShownIndex(row), panel.ShownIndex(row).siblingAtColumn(3));
  }
  panel.lvDL().selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  // The LIST_ texts of the current language's result-string section give the panel its labels.
  panel.SetTexts(
      TextsWithPrefix(engine.Language().Current().Section(langkey::kResString), "LIST_"));
  Save(host, path + ".png");
  // Sorted by status, with a title being found.
  panel.SortByColumn(DownloadListModel::kStatus);
  panel.edFind().setText(QStringLiteral("the"));
  Save(host, path + "_sorted.png");
  // The tasks are cleared and the view detached before the local panel is destroyed, so the engine
  // keeps no link to its model.
  engine.md().DownloadList().Clear();
  engine.DetachDownloadListView();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: dialog_screenshots OUTPUT_FOLDER\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);
  test::TempDir dir;
  // The user and common folders lie in a temporary folder, so nothing the dialogs save lands
  // outside it.
  TSettings settings({TUNEVALE_DATA_DIR, dir.Path("user"), dir.Path("common")});
  test::RecordingMessageBoxView boxes;
  EventLoop loop;
  TfrmEngineWnd engine(settings, boxes, loop);
  SkinData skins(settings);
  // Each of the four skin and language pairs writes its own set of pictures.
  for (const auto& [skin, language] : {std::pair{"Default", "English"},
                                       {"Default", "German"},
                                       {"Graphite", "English"},
                                       {"Graphite", "German"}}) {
    skins.ApplySkin(skin);
    engine.SetLanguage(language);
    // English with Default gives OUT/English_options.png; German with Graphite gives
    // OUT/German_Graphite_options.png.
    const QString prefix =
        out + "/" + language + (skin == std::string("Default") ? "_" : "_" + QString(skin) + "_");
    PrepareDownload(engine, false, prefix + "prepare_download.png");
    PrepareDownload(engine, true, prefix + "prepare_download_tags.png");
    {
      test::RecordingFolderPickerView picker;
      TfrmOptionForm options(nullptr, engine, picker, {});
      Save(options, prefix + "options.png");
      // The source page asks for the program's version in the background, so the label is waited
      // on. If the wait times out, the picture is taken anyway.
      options.pcSetting->setCurrentWidget(options.tsSource);
      const QString looking = ToQString(engine.GetLangText(langkey::MSG_YTDLP_LOOKING));
      // A picture while the program is still being asked shows that state instead.
      static_cast<void>(QTest::qWaitFor(
          [&] { return options.tsSource->lbYtDlpVersionFound->text() != looking; }));
      Save(options, prefix + "options_source.png");
    }
    {
      TfrmDownloadSettings settingsDialog(nullptr, engine);
      Save(settingsDialog, prefix + "download_settings.png");
    }
    {
      TfrmAboutForm about(nullptr, engine);
      Save(about, prefix + "about.png");
    }
    Panel(engine, prefix + "download_list");
  }
  return 0;
}
