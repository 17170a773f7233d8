/*
 * Builds the download list panel: a tree view over a sort and filter proxy of DownloadListModel, a
 * context menu of task actions, and a bar with a find box, a note on sort and filter, and clear
 * buttons. View rows are mapped through the proxy to model rows, which are queue positions, before
 * DownloadListActions acts on them. Sorting by a column cycles through ascending, descending and
 * queue order. The sort and the find text are saved to the settings and restored on construction.
 * Moving tasks is offered only while the list shows queue order.
 */
#include "gui/widgets/download_list_panel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

#include "config/key_access.h"
#include "config/settings_batch.h"
#include "gui/app/logging.h"
#include "gui/forms/download_settings_form.h"
#include "gui/i18n/qt_text.h"
#include "i18n/lang_keys.h"
#include "pipeline/download_events.h"

namespace tunevale {

namespace {

constexpr int kSaveLocationWidth = 120;
constexpr int kLengthWidth = 60;
constexpr int kStatusWidth = 60;
constexpr int kButtonBarHeight = 35;
constexpr int kFontPixels = 14;

// A button that carries out an action and shows its caption and enabled state.
void BindButton(QPushButton& button, QAction& action) {
  // Copies the action's caption and enabled state onto the button, now and on every
  // QAction::changed; the button is the connection's context, so the link ends with the button.
  auto follow = [&button, &action] {
    button.setText(action.text());
    button.setEnabled(action.isEnabled());
  };
  follow();
  QObject::connect(&action, &QAction::changed, &button, follow);
  QObject::connect(&button, &QPushButton::clicked, &action, &QAction::trigger);
}

// The save location as "name — folder": the file name first, whole while it fits; the folder
// gives way in the middle, so that its start and its end show.
class SaveLocationDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // The model answers this role with the full save path.
    const QString path = index.data(Qt::AccessibleTextRole).toString();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // A path without a slash is left as the model gives it.
    if (slash < 0) return;
    constexpr int kTextMargins = 8;
    const int width = option->rect.width() - kTextMargins;
    const QFontMetrics& metrics = option->fontMetrics;
    const QString name = path.mid(slash + 1) + QStringLiteral(" \u2014 ");
    // "/Song.mp3" has its slash at 0, so its folder is "/".
    const QString folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
    // With a cell 200 pixels wide and a name part of 80, 112 pixels remain for the folder after
    // the margins.
    const int room = width - metrics.horizontalAdvance(name);
    option->textElideMode = Qt::ElideRight;
    // When even "/…/" does not fit beside the name, the plain path is shown, cut at its right end.
    if (room > metrics.horizontalAdvance(QStringLiteral("/\u2026/"))) {
      option->text = name + metrics.elidedText(folder, Qt::ElideMiddle, room);
    }
  }
};

}  // namespace

// The model reads the queue and asks the engine for language texts; the subscription logs each
// conversion report that carries a note.
DownloadListPanel::DownloadListPanel(TfrmEngineWnd& engine, QWidget* parent,
                                     QAction* clearFinishedTask, QAction* clearAll)
    : QWidget(parent),
      engine_(engine),
      model_(engine.md().DownloadList(),
             [&engine](std::string_view key) { return engine.GetLangText(key); }),
      actions_(engine.md(), engine.dlgMessage(), model_),
      conversionNotes_(engine.OnConversionEnded.Subscribe([](const ConversionReport& report) {
        if (!report.note.empty()) {
          qCWarning(lcDownload, "%s: %s", report.savePath.c_str(), report.note.c_str());
        }
      })) {
  setObjectName(QStringLiteral("pnDownloadList"));
  // MakeAction creates each action as a child of the panel and connects it to its handler.
  actOpenFile =
      MakeAction("actOpenFile", "&Open Destination File", &DownloadListPanel::actOpenFileExecute);
  actOpenContainingFolder = MakeAction("actOpenContainingFolder", "Open Destination &Folder",
                                       &DownloadListPanel::actOpenContainingFolderExecute);
  actRestart = MakeAction("actRestart", "&Download again", &DownloadListPanel::actRestartExecute);
  actRemoveTask =
      MakeAction("actRemoveTask", "&Remove Task", &DownloadListPanel::actRemoveTaskExecute);
  actMoveUp = MakeAction("actMoveUp", "Move &Up", &DownloadListPanel::actMoveUpExecute);
  actMoveDown = MakeAction("actMoveDown", "Move Do&wn", &DownloadListPanel::actMoveDownExecute);
  actPauseTask = MakeAction("actPauseTask", "&Pause", &DownloadListPanel::actPauseTaskExecute);
  actResumeTask = MakeAction("actResumeTask", "Re&sume", &DownloadListPanel::actResumeTaskExecute);
  actPauseAll = MakeAction("actPauseAll", "Pause &All", &DownloadListPanel::actPauseAllExecute);
  actResumeAll = MakeAction("actResumeAll", "Resume A&ll", &DownloadListPanel::actResumeAllExecute);
  // Keys of the list alone, so that Delete and Space keep their meaning in the search box.
  actRemoveTask->setShortcut(QKeySequence::Delete);
  // With a widget shortcut, Delete fires only while the list, to which the action is added below,
  // has the focus.
  actRemoveTask->setShortcutContext(Qt::WidgetShortcut);
  // Actions handed in by the caller are reused, so their menu items and the buttons here share one
  // state; without them the panel makes its own.
  actClearFinishedTask = BindAction(clearFinishedTask, "actClearFinishedTask", "Clear &Completed",
                                    &DownloadListPanel::actClearFinishedTaskExecute);
  actClearAll =
      BindAction(clearAll, "actClearAll", "R&emove All", &DownloadListPanel::actClearAllExecute);

  pmDL_ = new QMenu(this);
  pmDL_->setObjectName(QStringLiteral("pmDL"));
  pmDL_->addActions({actOpenFile, actOpenContainingFolder, actRestart, actPauseTask, actResumeTask,
                     actRemoveTask, actMoveUp, actMoveDown});
  pmDL_->addSeparator();
  pmDL_->addActions({actPauseAll, actResumeAll, actClearFinishedTask, actClearAll});

  // The layout must exist before BuildList and BuildButtonBar, which add their widgets through
  // layout().
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  BuildList();
  // The buttons bind the clear actions, which exist by now.
  BuildButtonBar();
  // Needs both the list's header and the find box, so it runs after both are built.
  RestoreSortAndFilter();

  connect(&model_, &DownloadListModel::taskLabelChanged, this,
          &DownloadListPanel::taskLabelChanged);
  // The clear actions follow the row count at once rather than at the next idle moment.
  connect(&model_, &QAbstractItemModel::modelReset, this, &DownloadListPanel::actClearAllUpdate);
  connect(&model_, &QAbstractItemModel::rowsRemoved, this, &DownloadListPanel::actClearAllUpdate);
  connect(&model_, &QAbstractItemModel::rowsInserted, this, &DownloadListPanel::actClearAllUpdate);
  // An empty queue makes no rows and no signal, so the clear actions are also updated directly.
  model_.RefreshList();
  actClearAllUpdate();
}

QAction* DownloadListPanel::MakeAction(const char* name, const char* caption,
                                       void (DownloadListPanel::*run)()) {
  auto* action = new QAction(QString::fromUtf8(caption), this);
  action->setObjectName(QString::fromUtf8(name));
  connect(action, &QAction::triggered, this, run);
  return action;
}

QAction* DownloadListPanel::BindAction(QAction* given, const char* name, const char* caption,
                                       void (DownloadListPanel::*run)()) {
  // A null action means the panel makes one of its own.
  if (!given) return MakeAction(name, caption, run);
  connect(given, &QAction::triggered, this, run);
  return given;
}

void DownloadListPanel::BuildList() {
  shownRows_.setSourceModel(&model_);
  // The proxy sorts by the model's sort keys, so length and status compare by value rather than by
  // text.
  shownRows_.setSortRole(DownloadListModel::kSortRole);
  shownRows_.setSortCaseSensitivity(Qt::CaseInsensitive);
  shownRows_.setSortLocaleAware(true);
  // The find box filters on titles only.
  shownRows_.setFilterKeyColumn(DownloadListModel::kTitle);
  shownRows_.setFilterCaseSensitivity(Qt::CaseInsensitive);
  lvDL_ = new QTreeView(this);
  lvDL_->setObjectName(QStringLiteral("lvDL"));
  lvDL_->setModel(&shownRows_);
  lvDL_->setRootIsDecorated(false);
  lvDL_->setItemsExpandable(false);
  lvDL_->setUniformRowHeights(true);
  lvDL_->setAllColumnsShowFocus(true);
  lvDL_->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvDL_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvDL_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvDL_->setTextElideMode(Qt::ElideRight);
  lvDL_->setItemDelegateForColumn(DownloadListModel::kSaveLocation,
                                  new SaveLocationDelegate(lvDL_));
  lvDL_->setIconSize(QSize(16, 16));
  // A right click only emits customContextMenuRequested; the handler below opens the menu.
  lvDL_->setContextMenuPolicy(Qt::CustomContextMenu);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(kFontPixels);
  lvDL_->setFont(font);

  QHeaderView* header = lvDL_->header();
  header->setStretchLastSection(false);
  header->setSectionsClickable(true);
  // Header clicks go to SortByColumn, which keeps its own three-state cycle.
  connect(header, &QHeaderView::sectionClicked, this, &DownloadListPanel::SortByColumn);
  // The title takes the spare width; the other columns keep fixed widths.
  header->setSectionResizeMode(DownloadListModel::kTitle, QHeaderView::Stretch);
  header->resizeSection(DownloadListModel::kSaveLocation, kSaveLocationWidth);
  header->resizeSection(DownloadListModel::kLength, kLengthWidth);
  // Wide enough for a download's progress, rate and time left in the list's font, and for the
  // longest state text, a retry's count included.
  const int statusWidth =
      std::max(lvDL_->fontMetrics().horizontalAdvance(QStringLiteral("100%, 999 KB/s, 59:59 left")),
               lvDL_->fontMetrics().horizontalAdvance(QStringLiteral("Downloading (try 9)"))) +
      2 * lvDL_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 12;
  // The status column is never narrower than 60 pixels.
  header->resizeSection(DownloadListModel::kStatus, std::max(kStatusWidth, statusWidth));

  connect(lvDL_, &QTreeView::customContextMenuRequested, this, [this](const QPoint& at) {
    // The enabled states are worked out for the selection just before the menu opens.
    pmDLPopup();
    // The click position is in viewport coordinates, so it is mapped to the screen.
    pmDL_->popup(lvDL_->viewport()->mapToGlobal(at));
  });
  // A double click opens the task's file.
  connect(lvDL_, &QTreeView::doubleClicked, actOpenFile, &QAction::trigger);
  // Delete is checked against the selection at the key, not against the last popup.
  lvDL_->addAction(actRemoveTask);
  // Space has its own action, outside the menu, that toggles pause for the selection.
  auto* space = new QAction(lvDL_);
  space->setShortcut(Qt::Key_Space);
  space->setShortcutContext(Qt::WidgetShortcut);
  connect(space, &QAction::triggered, this, &DownloadListPanel::TogglePause);
  lvDL_->addAction(space);
  layout()->addWidget(lvDL_);
}

void DownloadListPanel::BuildButtonBar() {
  auto* bar = new QWidget(this);
  // Object names are the keys by which ApplyWindowTexts finds translated captions.
  bar->setObjectName(QStringLiteral("spSkinPanel1"));
  bar->setFixedHeight(kButtonBarHeight);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(6, 5, 6, 5);
  // Creates edFind_ and lbListOrder_, which the next lines place.
  BuildFindBox(*bar);
  row->addWidget(edFind_);
  // Stretch 1 gives the note all the width the fixed-size widgets leave.
  row->addWidget(lbListOrder_, 1);

  auto* settingsButton = new QPushButton(QStringLiteral("&Download Settings"), bar);
  settingsButton->setObjectName(QStringLiteral("spSkinButton2"));
  settingsButton->setMinimumSize(118, 25);
  // The settings button is created hidden; its click opens the download settings dialog.
  settingsButton->hide();
  connect(settingsButton, &QPushButton::clicked, this, &DownloadListPanel::spSkinButton2Click);
  row->addWidget(settingsButton);

  auto* clearCompleted = new QPushButton(bar);
  clearCompleted->setObjectName(QStringLiteral("spSkinButton1"));
  clearCompleted->setMinimumSize(118, 25);
  BindButton(*clearCompleted, *actClearFinishedTask);
  row->addWidget(clearCompleted);

  auto* clearAll = new QPushButton(bar);
  clearAll->setObjectName(QStringLiteral("btnClearAll"));
  clearAll->setMinimumSize(75, 25);
  BindButton(*clearAll, *actClearAll);
  row->addWidget(clearAll);
  layout()->addWidget(bar);
}

void DownloadListPanel::BuildFindBox(QWidget& bar) {
  edFind_ = new QLineEdit(&bar);
  edFind_->setObjectName(QStringLiteral("edFind"));
  edFind_->setClearButtonEnabled(true);
  edFind_->setFixedWidth(150);
  // Each edit filters the rows, updates the note and stores the filter text.
  connect(edFind_, &QLineEdit::textChanged, this, [this](const QString& text) {
    shownRows_.setFilterFixedString(text);
    ShowOrderNote();
    static_cast<void>(Write(engine_.Settings(), key::DownloadListFilter, text.toStdString()));
  });
  auto* find = new QAction(this);
  find->setShortcut(QKeySequence::Find);
  // Ctrl+F and its platform equivalents work while the focus is anywhere inside the panel.
  find->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(find, &QAction::triggered, edFind_, [this] {
    edFind_->setFocus(Qt::ShortcutFocusReason);
    edFind_->selectAll();
  });
  addAction(find);
  edFind_->installEventFilter(this);

  lbListOrder_ = new QLabel(&bar);
  lbListOrder_->setObjectName(QStringLiteral("lbListOrder"));
  // Plain text keeps a translation containing "<" from being read as rich text.
  lbListOrder_->setTextFormat(Qt::PlainText);
  // A long translation is cut rather than pushing the buttons off; its tooltip has it whole.
  lbListOrder_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // The counts follow the tasks that come and go while a title is being found; the shown rows
  // have followed the queue's rows by then.
  connect(&model_, &QAbstractItemModel::rowsInserted, this, &DownloadListPanel::ShowOrderNote);
  connect(&model_, &QAbstractItemModel::rowsRemoved, this, &DownloadListPanel::ShowOrderNote);
  connect(&model_, &QAbstractItemModel::modelReset, this, &DownloadListPanel::ShowOrderNote);
  // An empty table means the English defaults.
  SetTexts({});
}

bool DownloadListPanel::eventFilter(QObject* watched, QEvent* event) {
  // Escape in the find box shows the whole list again.
  if (watched == edFind_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !edFind_->text().isEmpty()) {
    edFind_->clear();
    // The key is consumed only when there was text to clear; otherwise Escape goes on to other
    // handlers.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// The new table replaces the old one whole; keys missing from it fall back to English.
void DownloadListPanel::SetTexts(QHash<QString, QString> texts) {
  texts_ = std::move(texts);
  const QString find = Text("LIST_Find", "Find a title");
  edFind_->setPlaceholderText(find);
  edFind_->setAccessibleName(find);
  ShowOrderNote();
}

QString DownloadListPanel::Text(const char* name, const char* english) const {
  return texts_.value(QString::fromLatin1(name), QString::fromUtf8(english));
}

// An invalid index when the filter hides that row.
QModelIndex DownloadListPanel::ShownIndex(int row) const {
  return shownRows_.mapFromSource(model_.index(row, 0));
}

bool DownloadListPanel::InQueueOrder() const {
  // Queue order means no sort column and no find text.
  return sortColumn_ < 0 && shownRows_.filterRegularExpression().pattern().isEmpty();
}

// Clicking column 2 sorts ascending, a second click descending, and a third returns to queue order
// (-1).
void DownloadListPanel::SortByColumn(int column) {
  if (column != sortColumn_) {
    ShowSorted(column, Qt::AscendingOrder);
  } else if (sortOrder_ == Qt::AscendingOrder) {
    ShowSorted(column, Qt::DescendingOrder);
  } else {
    ShowSorted(-1, Qt::AscendingOrder);
  }
  // The two values are written inside one SettingsBatch.
  SettingsBatch batch(engine_.Settings());
  // A failed write stays in the settings and goes out with the next one.
  static_cast<void>(Write(engine_.Settings(), key::DownloadListSortColumn, sortColumn_));
  static_cast<void>(Write(engine_.Settings(), key::DownloadListSortDescending,
                          sortOrder_ == Qt::DescendingOrder));
}

void DownloadListPanel::RestoreSortAndFilter() {
  const int column = Read(engine_.Settings(), key::DownloadListSortColumn);
  // A stored -1, or any column out of range, leaves the list in queue order.
  if (column >= 0 && column < DownloadListModel::kColumnCount) {
    ShowSorted(column, Read(engine_.Settings(), key::DownloadListSortDescending)
                           ? Qt::DescendingOrder
                           : Qt::AscendingOrder);
  }
  // A text different from the current one fires textChanged, which applies the filter and writes
  // the same value back.
  edFind_->setText(ToQString(Read(engine_.Settings(), key::DownloadListFilter)));
}

void DownloadListPanel::ShowSorted(int column, Qt::SortOrder order) {
  sortColumn_ = column;
  sortOrder_ = order;
  QHeaderView* header = lvDL_->header();
  header->setSortIndicatorShown(sortColumn_ >= 0);
  if (sortColumn_ >= 0) header->setSortIndicator(sortColumn_, sortOrder_);
  // For QSortFilterProxyModel, column -1 returns the rows to the model's order.
  shownRows_.sort(sortColumn_, sortOrder_);
  ShowOrderNote();
}

void DownloadListPanel::ShowOrderNote() {
  QStringList notes;
  if (!shownRows_.filterRegularExpression().pattern().isEmpty()) {
    // "%1 of %2 shown." with 3 rows left of 40 reads "3 of 40 shown.".
    notes << Text("LIST_Found", "%1 of %2 shown.")
                 .replace(QStringLiteral("%1"), QString::number(shownRows_.rowCount()))
                 .replace(QStringLiteral("%2"), QString::number(model_.rowCount()));
  }
  if (sortColumn_ >= 0) {
    // The caption as the header currently shows it, translation included.
    const QString column =
        model_.headerData(sortColumn_, Qt::Horizontal, Qt::DisplayRole).toString();
    notes << Text("LIST_SortedBy", "Sorted by %1; work keeps queue order.")
                 .replace(QStringLiteral("%1"), column);
  }
  lbListOrder_->setText(notes.join(QLatin1Char(' ')));
  lbListOrder_->setToolTip(lbListOrder_->text());
}

bool DownloadListPanel::DownloadListVisible() const { return !host_->isHidden(); }

void DownloadListPanel::ShowDownloadList(bool value) {
  // Asking for the current state writes nothing and emits nothing.
  if (value == DownloadListVisible()) return;
  // The rows are brought up to date before the list is shown or hidden.
  model_.RefreshList();
  host_->setVisible(value);
  // A failed write stays in the settings and goes out with the next one.
  static_cast<void>(Write(engine_.Settings(), key::DLVisible, value));
  emit visibilityChanged(value);
}

// Prefers the current row when it is selected, else the lowest selected queue row; -1 when nothing
// is selected.
int DownloadListPanel::SelectedRow() const {
  const QItemSelectionModel& selection = *lvDL_->selectionModel();
  const QModelIndex current = selection.currentIndex();
  if (current.isValid() && selection.isRowSelected(current.row())) {
    return shownRows_.mapToSource(current).row();
  }
  const DownloadListActions::Rows rows = SelectedRows();
  return rows.empty() ? -1 : rows.front();
}

void DownloadListPanel::MoveSelection(
    void (DownloadListActions::*move)(const DownloadListActions::Rows&)) {
  const DownloadListActions::Rows rows = SelectedRows();
  const TDownloadList& list = engine_.md().DownloadList();
  std::vector<const TDownloadItem*> moved;
  // The tasks are remembered before the move, because their row numbers change with it.
  for (const int row : rows) moved.push_back(list.Items(row));
  (actions_.*move)(rows);
  QItemSelection selection;
  for (const TDownloadItem* task : moved) {
    // Each moved task is found at its new queue position and selected there again.
    const QModelIndex shown = shownRows_.mapFromSource(model_.index(list.IndexOf(*task), 0));
    selection.select(shown, shown);
  }
  lvDL_->selectionModel()->select(selection,
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

DownloadListActions::Rows DownloadListPanel::SelectedRows() const {
  // The selection's ranges, not one index per cell: select-all over many rows stays cheap.
  DownloadListActions::Rows rows;
  for (const QItemSelectionRange& range : lvDL_->selectionModel()->selection()) {
    for (int row = range.top(); row <= range.bottom(); ++row) {
      // View rows are mapped through the proxy to queue rows.
      rows.push_back(shownRows_.mapToSource(shownRows_.index(row, 0)).row());
    }
  }
  // Sorted and without duplicates, so the actions get queue rows in queue order, whatever the
  // view's sort.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

void DownloadListPanel::TogglePause() {
  const DownloadListActions::Rows rows = SelectedRows();
  // Space pauses the selection when pausing is possible, and resumes it otherwise.
  if (actions_.pmDLPopup(-1, rows).pauseTask) {
    actions_.actPauseTask(rows);
  } else {
    actions_.actResumeTask(rows);
  }
}

void DownloadListPanel::pmDLPopup() {
  const TaskActionStates states = actions_.pmDLPopup(SelectedRow(), SelectedRows());
  actOpenFile->setEnabled(states.openFile);
  actOpenContainingFolder->setEnabled(states.openContainingFolder);
  actRestart->setEnabled(states.restart);
  actRemoveTask->setEnabled(states.removeTask);
  // Up and down in a sorted or cut-down list would not be where the task goes in the queue.
  actMoveUp->setEnabled(states.moveUp && InQueueOrder());
  actMoveDown->setEnabled(states.moveDown && InQueueOrder());
  actPauseTask->setEnabled(states.pauseTask);
  actResumeTask->setEnabled(states.resumeTask);
}

void DownloadListPanel::actClearAllUpdate() {
  // Both clear actions share one state, taken from DownloadListActions.
  const bool enabled = actions_.actClearAllUpdate();
  actClearFinishedTask->setEnabled(enabled);
  actClearAll->setEnabled(enabled);
}

void DownloadListPanel::spSkinButton2Click() {
  // A modal dialog over the panel's window, destroyed when it closes.
  TfrmDownloadSettings dialog(window(), engine_);
  dialog.exec();
}

}  // namespace tunevale
