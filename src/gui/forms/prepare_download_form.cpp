/*
 * Asks for the file name, folder and format of one song and, in a section that opens on demand,
 * its title, artist and album tags. Execute loads the given defaults, runs the dialog modally and
 * returns the choice on OK. While it runs, actions_ points at the caller's callbacks, which check
 * the choice on OK, browse for a folder and hear whether the tag section is open. The file name
 * follows the artist, title and format until the user types in it, and the folder, artist and
 * album combos keep a history with a clear entry appended when they drop down.
 */
#include "gui/forms/prepare_download_form.h"

#include <QKeyEvent>

#include "forms/prepare_download.h"
#include "gui/forms/dialog_parts.h"
#include "gui/i18n/qt_text.h"
#include "i18n/lang_keys.h"

namespace tunevale {

namespace {

constexpr int kClientWidth = 457;
// With the tag section closed: the file name and folder rows above the bottom row.
// The format row below the separator makes the dialog 28 pixels taller than the rows above.
constexpr int kClosedHeight = 140;
// Height added when the tag section opens and taken away when it closes: 140 closed, 230 open.
constexpr int kTagSectionHeight = 90;
constexpr int kFieldHeight = 22;
// Distance from the dialog's bottom to the top of the button row: 140 - 33 = 107 closed, 230 - 33
// = 197 open.
constexpr int kBottomRowOffset = 33;
// Designed column of the fields, passed to PlaceAfterLabels whenever the captions change.
constexpr int kFieldColumn = 105;

// Bold caption whose mnemonic moves the focus to its buddy field.
QLabel* BoldLabel(QWidget* parent, const char* name, const char* text, QPoint at, QWidget* buddy) {
  QLabel* label = MakeLabel(parent, name, text, at);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  label->setBuddy(buddy);
  return label;
}

template <typename Field>
Field* MakeField(QWidget* parent, const char* name, QRect place) {
  auto* field = new Field(parent);
  field->setObjectName(QString::fromUtf8(name));
  field->setGeometry(place);
  return field;
}

// Editable, but Enter adds nothing to the list: entries come from the defaults and the browse
// callback.
DropDownComboBox* MakeHistoryCombo(QWidget* parent, const char* name, QRect place) {
  auto* combo = MakeField<DropDownComboBox>(parent, name, place);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  return combo;
}

// A flat push button drawn as an underlined, left-aligned text in the palette's link colour.
QPushButton* MakeLink(QWidget* parent, const char* name, const char* text) {
  auto* link = new QPushButton(QString::fromUtf8(text), parent);
  link->setObjectName(QString::fromUtf8(name));
  link->setFlat(true);
  link->setCursor(Qt::PointingHandCursor);
  link->setStyleSheet(
      QStringLiteral("QPushButton { border: none; padding: 0; color: palette(link);"
                     " text-decoration: underline; text-align: left; }"));
  return link;
}

// Reads the history back in list order for the returned choice.
std::vector<std::string> Entries(const QComboBox& combo, const QString& clearText) {
  std::vector<std::string> entries;
  for (int i = 0; i < combo.count(); ++i) {
    // The clear entry is a command of the list, not a folder or a name to remember.
    if (combo.itemText(i) != clearText) entries.push_back(combo.itemText(i).toStdString());
  }
  return entries;
}

// Adding to an empty combo would select the first entry and show its text, so the index is cleared
// and the given text set afterwards.
void SetEntries(QComboBox& combo, const std::vector<std::string>& entries, const QString& text) {
  combo.clear();
  for (const std::string& entry : entries) combo.addItem(ToQString(entry));
  combo.setCurrentIndex(-1);
  combo.setEditText(text);
}

}  // namespace

TfrmPrepareDownload::TfrmPrepareDownload(QWidget* owner, TfrmEngineWnd& engine)
    : QDialog(owner, kDialogFlags), engine_(engine) {
  setObjectName(QStringLiteral("TfrmPrepareDownload"));
  setWindowTitle(QStringLiteral("Download MP3"));
  // The dialog starts closed; ShowTagInput grows it when the tag section opens.
  setFixedSize(kClientWidth, kClosedHeight);

  edtFileName = MakeField<QLineEdit>(this, "edtFileName", {105, 14, 337, kFieldHeight});
  lbFileName = BoldLabel(this, "lbFileName", "File Name", {16, 16}, edtFileName);
  cbSaveto = MakeHistoryCombo(this, "cbSaveto", {105, 41, 312, kFieldHeight});
  lbSaveTo = BoldLabel(this, "lbSaveTo", "Save Location", {16, 45}, cbSaveto);
  btnBrowse = MakeButton(this, "btnBrowse", "...", {419, 39, 25, 25});
  btnBrowse->setAccessibleName(QStringLiteral("Browse"));
  // The skins' side padding would leave room for one dot of "..." in this narrow button.
  btnBrowse->setStyleSheet(QStringLiteral("padding-left: 0; padding-right: 0;"));

  auto* bevel = new QFrame(this);
  bevel->setObjectName(QStringLiteral("Bevel1"));
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  bevel->setGeometry(26, 70, 406, 2);

  cbType = MakeField<QComboBox>(this, "cbType", {105, 69, 102, kFieldHeight});
  for (std::string_view type : kConvertTypes) cbType->addItem(ToQString(type));
  // Shown, so that a song can be made as MP3, AAC or M4A without a trip to the settings.
  cbType->move(105, 78);
  lbType = BoldLabel(this, "lbType", "Format", {16, 80}, cbType);

  edtTitle = MakeField<QLineEdit>(this, "edtTitle", {105, 106, 337, kFieldHeight});
  lbTitle = BoldLabel(this, "lbTitle", "Title", {16, 108}, edtTitle);
  cbArtist = MakeHistoryCombo(this, "cbArtist", {105, 132, 335, kFieldHeight});
  lbArtist = BoldLabel(this, "lbArtist", "Artist", {16, 134}, cbArtist);
  cbAlbum = MakeHistoryCombo(this, "cbAlbum", {105, 160, 335, kFieldHeight});
  lbAlbum = BoldLabel(this, "lbAlbum", "Album", {16, 162}, cbAlbum);
  // The tag fields start hidden to match the closed height; ShowTagInput reads lbTitle's state to
  // know whether the section is open.
  for (QWidget* part :
       std::initializer_list<QWidget*>{lbTitle, edtTitle, lbArtist, cbArtist, lbAlbum, cbAlbum}) {
    part->hide();
  }

  cbAutoRename = MakeCheckBox(this, "cbAutoRename", "Auto modify filename.", {12, 152});
  // Hidden, yet its check is still loaded from the defaults and returned in the choice.
  cbAutoRename->hide();

  // Made at y 0; PlaceBottomRow moves the whole row to the bottom.
  btnDownload = MakeButton(this, "btnDownload", "&OK", {282, 0, 75, 25});
  btnDownload->setDefault(true);
  btnCancel = MakeButton(this, "btnCancel", "&Cancel", {370, 0, 75, 25});
  btnShowTagEdit = MakeLink(this, "btnShowTagEdit", "Show tag edit");
  btnHideTagEdit = MakeLink(this, "btnHideTagEdit", "Hide tag edit");
  btnHideTagEdit->hide();
  PlaceBottomRow();

  // The key filter and textEdited both mark the name as the user's own, after which edtTitleChange
  // stops rewriting it.
  edtFileName->installEventFilter(this);
  connect(edtFileName, &QLineEdit::textEdited, this, [this] { nameEdited_ = true; });
  // A change to the title, artist or format builds the file name again unless the user has edited
  // it.
  connect(edtTitle, &QLineEdit::textChanged, this, &TfrmPrepareDownload::edtTitleChange);
  connect(cbArtist, &QComboBox::editTextChanged, this, &TfrmPrepareDownload::edtTitleChange);
  connect(cbType, &QComboBox::currentTextChanged, this, &TfrmPrepareDownload::edtTitleChange);
  connect(cbAutoRename, &QCheckBox::toggled, this, &TfrmPrepareDownload::cbAutoRenameClick);
  connect(btnBrowse, &QPushButton::clicked, this, &TfrmPrepareDownload::btnBrowseClick);
  connect(btnDownload, &QPushButton::clicked, this, &TfrmPrepareDownload::btnDownloadClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnShowTagEdit, &QPushButton::clicked, this, [this] { ShowTagInput(true); });
  connect(btnHideTagEdit, &QPushButton::clicked, this, [this] { ShowTagInput(false); });

  // Read once here and captured by the lambdas, so the clear entries carry the texts of the
  // language in use when the dialog was made.
  const QString clearRecent = ToQString(engine_.GetLangText(langkey::CLEAR_RECENT));
  const QString clearItem = ToQString(engine_.GetLangText(langkey::CLEAR_ITEM));
  // The clear entry is appended only as the list opens; choosing it empties the list and its text.
  connect(cbSaveto, &DropDownComboBox::aboutToDropDown, this,
          [this, clearRecent] { AddClearEntry(*cbSaveto, clearRecent); });
  connect(cbSaveto, &QComboBox::activated, this,
          [this, clearRecent](int index) { ClearWhenChosen(*cbSaveto, index, clearRecent); });
  for (DropDownComboBox* history : {cbArtist, cbAlbum}) {
    connect(history, &DropDownComboBox::aboutToDropDown, this,
            [this, history, clearItem] { AddClearEntry(*history, clearItem); });
    connect(history, &QComboBox::activated, this,
            [this, history, clearItem](int index) { ClearWhenChosen(*history, index, clearItem); });
  }

  // After each caption change the fields are placed again after their labels, kFieldColumn being
  // their designed column.
  smLanguage_.emplace(*this, engine_.Language(), [this] {
    PlaceAfterLabels({{lbFileName, edtFileName},
                      {lbSaveTo, cbSaveto},
                      {lbType, cbType},
                      {lbTitle, edtTitle},
                      {lbArtist, cbArtist},
                      {lbAlbum, cbAlbum}},
                     kFieldColumn);
  });
}

std::optional<PrepareDownloadChoice> TfrmPrepareDownload::Execute(
    const TUrlInfo&, const PrepareDownloadDefaults& defaults,
    const PrepareDownloadActions& actions) {
  // actions_ points at the caller's callbacks only for the length of exec(); they are not called
  // once Execute has returned.
  actions_ = &actions;
  // Cleared so each run starts with a name that follows the tags.
  nameEdited_ = false;
  // The defaults come first, so the artist and format are in place when SetTargetEntry builds the
  // name.
  LoadDialogSettings(defaults);
  SetTargetEntry(defaults);
  edtFileName->setFocus();
  // Blocks until OK's accept(), Cancel's reject() or the window is closed.
  const int result = exec();
  actions_ = nullptr;
  if (result != QDialog::Accepted) return std::nullopt;
  // The widgets still hold their values after exec(), so the choice is read from them here.
  return Choice();
}

void TfrmPrepareDownload::LoadDialogSettings(const PrepareDownloadDefaults& defaults) {
  // Blocked so setting the format or the rename check does not build or overwrite the file name
  // during loading.
  const QSignalBlocker quietType(cbType);
  const QSignalBlocker quietRename(cbAutoRename);
  SetEntries(*cbSaveto, defaults.recentFolders, ToQString(defaults.folder));
  const int typeIndex = cbType->findText(ToQString(defaults.format));
  // A format not in the list falls back to the first type.
  cbType->setCurrentIndex(typeIndex < 0 ? 0 : typeIndex);
  cbAutoRename->setChecked(defaults.autoRename);
  SetEntries(*cbArtist, defaults.artists, ToQString(defaults.artist));
  // The album list is filled but its text is left empty.
  SetEntries(*cbAlbum, defaults.albums, QString());
  // Written once already while the defaults were read.
  const PrepareDownloadActions* actions = actions_;
  // With actions_ cleared, ShowTagInput only changes the layout and does not report the state
  // back.
  actions_ = nullptr;
  ShowTagInput(defaults.showTagEdit);
  actions_ = actions;
}

void TfrmPrepareDownload::SetTargetEntry(const PrepareDownloadDefaults& defaults) {
  edtFileName->setText(ToQString(defaults.fileName));
  edtTitle->setText(ToQString(defaults.title));
  // Run last; with nameEdited_ cleared by Execute the name shown is the one built from the tags.
  edtTitleChange();
}

PrepareDownloadChoice TfrmPrepareDownload::Choice() const {
  // Both clear texts are read again so the clear entries stay out of the returned histories.
  const QString clearRecent = ToQString(engine_.GetLangText(langkey::CLEAR_RECENT));
  const QString clearItem = ToQString(engine_.GetLangText(langkey::CLEAR_ITEM));
  PrepareDownloadChoice choice;
  choice.title = edtTitle->text().toStdString();
  choice.artist = cbArtist->currentText().toStdString();
  choice.album = cbAlbum->currentText().toStdString();
  choice.format = cbType->currentText().toStdString();
  // currentText of an editable combo is its edit text, so a typed folder is returned even when it
  // is not in the list.
  choice.folder = cbSaveto->currentText().toStdString();
  choice.fileName = edtFileName->text().toStdString();
  choice.autoRename = cbAutoRename->isChecked();
  choice.recentFolders = Entries(*cbSaveto, clearRecent);
  choice.artists = Entries(*cbArtist, clearItem);
  choice.albums = Entries(*cbAlbum, clearItem);
  return choice;
}

void TfrmPrepareDownload::ShowTagInput(bool value) {
  // The section's state is read before anything changes; the height moves only on a real switch,
  // so opening an open section keeps it at 230 rather than 320.
  const bool wasShown = !lbTitle->isHidden();
  // The caller hears the new state first, when it has set that callback.
  if (actions_ && actions_->ShowTagInput) actions_->ShowTagInput(value);
  btnShowTagEdit->setVisible(!value);
  btnHideTagEdit->setVisible(value);
  for (QWidget* part :
       std::initializer_list<QWidget*>{lbTitle, edtTitle, lbArtist, cbArtist, lbAlbum, cbAlbum}) {
    part->setVisible(value);
  }
  if (value != wasShown) {
    setFixedHeight(height() + (value ? kTagSectionHeight : -kTagSectionHeight));
    PlaceBottomRow();
  }
}

void TfrmPrepareDownload::PlaceBottomRow() {
  // Example: closed, 140 - 33 puts the row at y 107; open, 230 - 33 puts it at 197.
  const int y = height() - kBottomRowOffset;
  btnDownload->move(282, y);
  btnCancel->move(370, y);
  for (QPushButton* link : {btnShowTagEdit, btnHideTagEdit}) {
    // Both links take the same place; only one of them is visible at a time.
    link->setGeometry(15, y, 250, 25);
  }
}

void TfrmPrepareDownload::edtTitleChange() {
  // Once the user has typed in the name, tag changes leave it alone.
  if (nameEdited_) return;
  edtFileName->setText(ToQString(FileNameFromTags(cbArtist->currentText().toStdString(),
                                                  edtTitle->text().toStdString(),
                                                  cbType->currentText().toStdString())));
}

void TfrmPrepareDownload::cbAutoRenameClick(bool checked) {
  // Checking the box builds the name from the tags even after the user has edited it; unchecking
  // leaves the name as it is.
  if (!checked) return;
  edtFileName->setText(ToQString(FileNameFromTags(cbArtist->currentText().toStdString(),
                                                  edtTitle->text().toStdString(),
                                                  cbType->currentText().toStdString())));
}

bool TfrmPrepareDownload::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtFileName && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keys that carry text, and Backspace, count as edits; navigation keys, which carry none, do
    // not.
    if (!key->text().isEmpty() || key->key() == Qt::Key_Backspace) nameEdited_ = true;
  }
  // The event is passed on, so the field still gets the key.
  return QDialog::eventFilter(watched, event);
}

void TfrmPrepareDownload::btnDownloadClick() {
  // Without a check callback the choice is accepted as it is; on a refusal the dialog stays open
  // with the focus on the field named.
  const PrepareDownloadCheck check = actions_ && actions_->btnDownloadClick
                                         ? actions_->btnDownloadClick(Choice())
                                         : PrepareDownloadCheck::kAccepted;
  switch (check) {
    case PrepareDownloadCheck::kAccepted: accept(); break;
    case PrepareDownloadCheck::kFocusFileName: edtFileName->setFocus(); break;
    case PrepareDownloadCheck::kFocusFolder: cbSaveto->setFocus(); break;
  }
}

void TfrmPrepareDownload::btnBrowseClick() {
  if (!actions_ || !actions_->btnBrowseClick) return;
  std::string folder = cbSaveto->currentText().toStdString();
  std::vector<std::string> recent;
  // Every item is passed, the clear entry included once the list has been opened.
  for (int i = 0; i < cbSaveto->count(); ++i) recent.push_back(cbSaveto->itemText(i).toStdString());
  actions_->btnBrowseClick(folder, recent);
  // The combo is rebuilt from whatever folder and list the callback left.
  SetEntries(*cbSaveto, recent, ToQString(folder));
}

void TfrmPrepareDownload::AddClearEntry(QComboBox& combo, const QString& clearText) {
  // Added only once: a list that already ends in the clear text is left as it is.
  if (combo.count() > 0 && combo.itemText(combo.count() - 1) == clearText) return;
  // Adding the first entry would make it the text.
  const QString text = combo.currentText();
  // Blocked so adding the entry and clearing the index does not build the file name again from the
  // artist combo.
  const QSignalBlocker quiet(combo);
  combo.addItem(clearText);
  combo.setCurrentIndex(-1);
  combo.setEditText(text);
}

void TfrmPrepareDownload::ClearWhenChosen(QComboBox& combo, int index, const QString& clearText) {
  // Any entry but the clear one is an ordinary choice.
  if (combo.itemText(index) != clearText) return;
  // Empties both the list and the text; the clear entry comes back on the next drop-down.
  combo.clear();
  combo.clearEditText();
}

}  // namespace tunevale
