#pragma once

#include <QAction>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QWidget>

#include <memory>

#include "app/engine_wnd.h"
#include "forms/download_list_actions.h"
#include "gui/widgets/download_list_model.h"

namespace tunevale {

// The download list panel of the main window (`pnDownloadList`): the list `lvDL` over the
// queue, its popup `pmDL` with the task actions, and the button bar. Its Model() is the
// download list view the main window's controller attaches to the queue's events.
class DownloadListPanel final : public QWidget {
  Q_OBJECT

 public:
  // The two clear actions may be the main window's (its Tools menu has them too); the panel
  // makes its own when none are given.
  DownloadListPanel(TfrmEngineWnd& engine, QWidget* parent = nullptr,
                    QAction* clearFinishedTask = nullptr, QAction* clearAll = nullptr);

  // What ShowDownloadList shows and hides (the main window's `pnBottom`); the panel itself
  // until one is given.
  void SetVisibilityHost(QWidget* host) { host_ = host; }
  bool DownloadListVisible() const;
  // Rebuilds the rows, shows or hides the host and writes "DLVisible", when that changes the
  // visibility.
  void ShowDownloadList(bool value);
  // The status strip link and the View menu item: the other visibility.
  void btnDownloadListClick() { ShowDownloadList(!DownloadListVisible()); }

  void RefreshList() { model_.RefreshList(); }
  DownloadListModel& Model() { return model_; }
  QTreeView& lvDL() { return *lvDL_; }
  // The rows as the list shows them: sorted by a column or cut down to the titles found, while
  // the queue keeps its own order of work.
  const QSortFilterProxyModel& ShownRows() const { return shownRows_; }
  // Where the list shows a task's row.
  QModelIndex ShownIndex(int row) const;
  // The list shows the queue's order: not sorted, nothing left out. Moves need it.
  bool InQueueOrder() const;
  // A click on a column's header: sorted up by it, then down, then the queue's order again.
  void SortByColumn(int column);
  // The box that finds titles (Ctrl+F).
  QLineEdit& edFind() { return *edFind_; }
  // The texts of the language's "LIST_" keys.
  void SetTexts(QHash<QString, QString> texts);
  DownloadListActions& TaskActions() { return actions_; }
  // The current selected row, -1 when none.
  int SelectedRow() const;
  // Every selected row, ascending.
  DownloadListActions::Rows SelectedRows() const;
  // Sets the task actions' enabled states for the selected rows, as the popup opens.
  void pmDLPopup();
  QMenu& pmDL() { return *pmDL_; }

  QAction* actOpenFile = nullptr;
  QAction* actOpenContainingFolder = nullptr;
  QAction* actRestart = nullptr;
  QAction* actRemoveTask = nullptr;
  QAction* actMoveUp = nullptr;
  QAction* actMoveDown = nullptr;
  QAction* actPauseTask = nullptr;
  QAction* actResumeTask = nullptr;
  QAction* actPauseAll = nullptr;
  QAction* actResumeAll = nullptr;
  QAction* actClearFinishedTask = nullptr;
  QAction* actClearAll = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  // The host was shown (true) or hidden: the splitter and the View menu's check mark follow.
  void visibilityChanged(bool shown);
  void taskLabelChanged(const QString& text);

 private:
  QAction* MakeAction(const char* name, const char* caption, void (DownloadListPanel::*run)());
  QAction* BindAction(QAction* given, const char* name, const char* caption,
                      void (DownloadListPanel::*run)());
  void BuildList();
  void BuildButtonBar();
  void BuildFindBox(QWidget& bar);
  // Says that the list is sorted or cut down, and that the work keeps the queue's order.
  void ShowOrderNote();
  QString Text(const char* name, const char* english) const;
  void actClearAllUpdate();
  // Space: pauses the selected tasks, or resumes them when none can be paused.
  void TogglePause();
  void spSkinButton2Click();

  void actOpenFileExecute() { actions_.actOpenFile(SelectedRow()); }
  void actOpenContainingFolderExecute() { actions_.actOpenContainingFolder(SelectedRows()); }
  void actRestartExecute() { actions_.actRestart(SelectedRows()); }
  void actRemoveTaskExecute() { actions_.actRemoveTask(SelectedRows()); }
  void actMoveUpExecute() { MoveSelection(&DownloadListActions::actMoveUp); }
  void actMoveDownExecute() { MoveSelection(&DownloadListActions::actMoveDown); }
  // Moves the selected tasks, which stay selected at their new places.
  void MoveSelection(void (DownloadListActions::*move)(const DownloadListActions::Rows&));
  void actPauseTaskExecute() { actions_.actPauseTask(SelectedRows()); }
  void actResumeTaskExecute() { actions_.actResumeTask(SelectedRows()); }
  void actPauseAllExecute() { actions_.actPauseAll(); }
  void actResumeAllExecute() { actions_.actResumeAll(); }
  void actClearFinishedTaskExecute() { actions_.actClearFinishedTask(); }
  void actClearAllExecute() { actions_.actClearAll(); }

  TfrmEngineWnd& engine_;
  DownloadListModel model_;
  DownloadListActions actions_;
  // What a made file lacks (no cover) goes to the log.
  Subscription conversionNotes_;
  QSortFilterProxyModel shownRows_;
  // The list as it was left: sorted and filtered as at the last exit.
  void RestoreSortAndFilter();
  void ShowSorted(int column, Qt::SortOrder order);
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  QHash<QString, QString> texts_;
  QWidget* host_ = this;
  QTreeView* lvDL_ = nullptr;
  QMenu* pmDL_ = nullptr;
  QLineEdit* edFind_ = nullptr;
  QLabel* lbListOrder_ = nullptr;
};

}  // namespace tunevale
