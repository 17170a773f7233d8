#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "download/download_list.h"
#include "pipeline/task_row.h"
#include "views/download_list_panel_view.h"

namespace tunevale {

// The rows of the download list (`lvDL`): made to follow the queue's tasks by RefreshList
// (rows added, removed or renewed where they changed, so that selection stays), changed one
// cell at a time by the queue's events, so that many rows and frequent progress stay cheap.
class DownloadListModel final : public QAbstractTableModel, public DownloadListPanelView {
  Q_OBJECT

 public:
  enum Column { kTitle = 0, kSaveLocation = 1, kLength = 2, kStatus = 3, kColumnCount = 4 };
  // What a sort by a column compares: the title and location as shown, the length in seconds
  // and the status by the task's state rather than by its words.
  static constexpr int kSortRole = Qt::UserRole + 1;

  // langText: the current language's texts (a task being converted, why one failed).
  DownloadListModel(const TDownloadList& list,
                    std::function<std::string(std::string_view key)> langText,
                    QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                     int role) override;

  void SetStatus(int row, const std::string& text) override;
  void SetImage(int row, int image) override;
  void SetLength(int row, const std::string& text) override;
  void SetHint(int row, const std::string& text) override;
  void SetTaskLabel(const std::string& text) override;
  void RefreshList() override;
  int RowImage(int row) const override;
  std::string RowStatus(int row) const override;
  std::string RowSaveLocation(int row) const override;

  // The picture of a row: 0 active, 1 waiting, 2 finished.
  static QIcon Picture(int image);
  // "/music/Song.mp3" shown as "Song.mp3 — /music".
  static QString NameFirst(const QString& path);

 signals:
  // The running-task text of the status strip.
  void taskLabelChanged(const QString& text);

 private:
  // The queue's events ask through their view; everything else asks rowCount().
  int RowCount() const override { return rowCount(); }

  struct Row {
    uint64_t taskId = 0;
    QString title;
    QString savePath;
    QString length;
    QString status;
    int image = 0;
    QString hint;
  };

  bool HasRow(int row) const { return row >= 0 && row < rowCount(); }
  Row RowOf(int index) const;
  // The queue only grew at its end since the rows were made.
  bool OnlyAppended() const;
  // The rows, first to last, whose tasks left the queue when nothing else changed.
  std::optional<std::vector<std::pair<int, int>>> RemovedRows() const;
  // Some row shows another task than the one at its place.
  bool AnyMoved() const;
  QVariant SortKey(int row, int column) const;
  void CellChanged(int row, int column);

  const TDownloadList& list_;
  std::function<std::string(std::string_view)> langText_;
  std::vector<Row> rows_;
  std::array<QString, kColumnCount> captions_;
};

}  // namespace tunevale
