/*
 * Builds the options dialog's source page: the source in use, which is read only, and the yt-dlp
 * search key, program and extractors, loaded from the settings. OK first calls CheckFields, then
 * Save. The program's version is looked up on a worker thread through versionWatcher_.
 * askedProgram_ and found_ record which program was asked and its answer, and ShowVersion shows
 * that state. ShowTexts must run after each language change to refit the browse button and the
 * labels.
 */
#include "gui/forms/source_page.h"

#include <QtConcurrent/QtConcurrentRun>

#include "gui/forms/dialog_parts.h"
#include "gui/i18n/qt_text.h"
#include "i18n/lang_keys.h"
#include "util/text.h"

namespace tunevale {

namespace {

// Fixed pixel layout: fields start at x 120, and their right edge is the page width less the
// margin.
constexpr int kFieldX = 120;
constexpr int kFieldHeight = 22;
constexpr int kMargin = 8;
constexpr int kBrowseWidth = 28;
constexpr int kGap = 4;

QLineEdit* MakeEdit(QWidget* page, const char* name, QRect place) {
  auto* edit = new QLineEdit(page);
  edit->setObjectName(QString::fromUtf8(name));
  edit->setGeometry(place);
  return edit;
}

}  // namespace

SourcePage::SourcePage(QSize size, TfrmEngineWnd& engine, FolderPickerView& picker)
    : engine_(engine), picker_(picker) {
  setObjectName(QStringLiteral("tsSource"));
  resize(size);
  // For a page 400 wide, right is 392 and fieldWidth 272, so the program field is 240 wide (ending
  // at 360) and the browse button starts at 364, kGap past it.
  const int right = width() - kMargin;
  const int fieldWidth = right - kFieldX;

  QLabel* sourceLabel = MakeLabel(this, "lbSource", "Source", {10, 17});
  edtSource = MakeEdit(this, "edtSource", {kFieldX, 14, fieldWidth, kFieldHeight});
  edtSource->setReadOnly(true);
  QLabel* searchLabel = MakeLabel(this, "lbYtDlpSearch", "Search key", {10, 47});
  edtYtDlpSearch = MakeEdit(this, "edtYtDlpSearch", {kFieldX, 44, 120, kFieldHeight});
  QLabel* programLabel = MakeLabel(this, "lbYtDlpProgram", "yt-dlp program", {10, 77});
  edtYtDlpProgram = MakeEdit(this, "edtYtDlpProgram",
                             {kFieldX, 74, fieldWidth - kBrowseWidth - kGap, kFieldHeight});
  btnYtDlpBrowse =
      MakeButton(this, "btnYtDlpBrowse", "...", {right - kBrowseWidth, 73, kBrowseWidth, 24});
  QLabel* extractorsLabel = MakeLabel(this, "lbYtDlpExtractors", "Extractors", {10, 107});
  edtYtDlpExtractors =
      MakeEdit(this, "edtYtDlpExtractors", {kFieldX, 104, fieldWidth, kFieldHeight});
  QLabel* versionLabel = MakeLabel(this, "lbYtDlpVersion", "Version found", {10, 137});
  lbYtDlpVersionFound = MakeLabel(this, "lbYtDlpVersionFound", "", {kFieldX, 137});
  lbYtDlpVersionFound->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QLabel* note =
      MakeLabel(this, "lbSourceNote",
                "Changes on this page take effect at the next start of Tunevale.", {10, 172});
  note->setWordWrap(true);
  // Doubled in height so the wrapped note has room for two lines.
  note->resize(note->width(), 2 * note->height());

  rows_ = {{sourceLabel, edtSource},
           {searchLabel, edtYtDlpSearch},
           {programLabel, edtYtDlpProgram},
           {extractorsLabel, edtYtDlpExtractors},
           {versionLabel, lbYtDlpVersionFound}};
  // The buddies let each label's mnemonic focus its field, and let NameFieldsByTheirLabels name
  // the fields.
  for (const auto& [label, field] : rows_) label->setBuddy(field);

  const SourcePreferences stored = LoadSourcePreferences(engine_.Settings());
  edtSource->setText(ToQString(SourceInUse()));
  edtYtDlpSearch->setText(ToQString(stored.searchKey));
  edtYtDlpProgram->setText(ToQString(stored.program));
  edtYtDlpExtractors->setText(ToQString(stored.extractors));

  connect(btnYtDlpBrowse, &QPushButton::clicked, this, &SourcePage::btnYtDlpBrowseClick);
  connect(edtYtDlpProgram, &QLineEdit::editingFinished, this, &SourcePage::LookForYtDlp);
  // Each finished lookup stores its answer and updates the version label; a lookup that was
  // replaced never reaches here.
  connect(&versionWatcher_, &QFutureWatcher<YtDlpVersion>::finished, this, [this] {
    found_ = versionWatcher_.result();
    ShowVersion();
  });
  // The first lookup starts at once, so the label shows the "looking" text until the worker
  // answers.
  LookForYtDlp();
}

SourcePreferences SourcePage::Fields() const {
  return {edtYtDlpSearch->text().toStdString(), edtYtDlpProgram->text().toStdString(),
          edtYtDlpExtractors->text().toStdString()};
}

// Only the first fault that CheckSourcePreferences reports is shown; the caller can focus the
// field that is returned.
QLineEdit* SourcePage::CheckFields() {
  const std::optional<SourceFault> fault = CheckSourcePreferences(Fields());
  if (!fault) return nullptr;
  static_cast<void>(engine_.ShowMessageBox(fault->langKey, {}, 0, MessageKind::kError,
                                           MessageButtons::kOk, kResultNone));
  switch (fault->field) {
    case SourceField::kSearchKey: return edtYtDlpSearch;
    case SourceField::kProgram: return edtYtDlpProgram;
    case SourceField::kExtractors: return edtYtDlpExtractors;
  }
  // Reached only for a field value the switch does not list.
  return nullptr;
}

void SourcePage::Save() { SaveSourcePreferences(engine_.Settings(), Fields()); }

void SourcePage::ShowTexts() {
  // The browse button as wide as the skin makes its text, the program's field up to it.
  const int right = btnYtDlpBrowse->geometry().right();
  // geometry().right() is x + width - 1, hence the +1. For a button at 364 and 28 wide, right is
  // 391, and a 40-wide text puts it at 352, so its right edge stays put. The button never becomes
  // narrower than kBrowseWidth.
  const int buttonWidth = std::max(kBrowseWidth, btnYtDlpBrowse->sizeHint().width());
  btnYtDlpBrowse->setGeometry(right - buttonWidth + 1, btnYtDlpBrowse->y(), buttonWidth,
                              btnYtDlpBrowse->height());
  edtYtDlpProgram->resize(btnYtDlpBrowse->x() - kGap - edtYtDlpProgram->x(),
                          edtYtDlpProgram->height());
  PlaceAfterLabels(rows_, kFieldX);
  ShowVersion();
}

void SourcePage::btnYtDlpBrowseClick() {
  // The label's text, without its mnemonic "&", becomes the picker's title.
  const QString title = findChild<QLabel*>(QStringLiteral("lbYtDlpProgram"))->text().remove('&');
  const std::string chosen =
      picker_.BrowseForFile(edtYtDlpProgram->text().toStdString(), title.toStdString());
  // A cancelled picker returns an empty path, and the field keeps its value.
  if (chosen.empty()) return;
  edtYtDlpProgram->setText(ToQString(chosen));
  // setText does not emit editingFinished, so the lookup is started here.
  LookForYtDlp();
}

void SourcePage::LookForYtDlp() {
  const std::string program = Trim(edtYtDlpProgram->text().toStdString());
  // Leaving the field without a change emits editingFinished again. The same program, already
  // answered or still being asked, is not asked twice.
  if (program == askedProgram_ && (found_ || versionWatcher_.isRunning())) return;
  askedProgram_ = program;
  found_.reset();
  ShowVersion();
  // An empty program is never asked, and ShowVersion then shows the "not found" text.
  if (program.empty()) return;
  // A new question replaces one still running; its answer is not taken.
  versionWatcher_.setFuture(
      QtConcurrent::run([program] { return FindYtDlpVersion(program, kYtDlpVersionLimit); }));
}

// The three states: nothing asked, asked with no answer yet, and answered.
void SourcePage::ShowVersion() {
  const auto langText = [this](std::string_view key) { return engine_.GetLangText(key); };
  if (askedProgram_.empty()) {
    lbYtDlpVersionFound->setText(ToQString(langText(langkey::MSG_YTDLP_NOT_FOUND)));
  } else if (!found_) {
    lbYtDlpVersionFound->setText(ToQString(langText(langkey::MSG_YTDLP_LOOKING)));
  } else {
    lbYtDlpVersionFound->setText(ToQString(YtDlpVersionText(*found_, langText)));
  }
}

}  // namespace tunevale
