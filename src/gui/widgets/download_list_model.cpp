/*
 * Presents the download queue as a four-column table. Each row caches the texts of one task
 * together with the task's id. RefreshList compares those ids with the queue to insert, remove or
 * renew rows, resetting the model only as a last resort. Between refreshes the queue's events
 * change single cells through SetStatus, SetImage, SetLength and SetHint, which signal only when a
 * value really changed. The sort role gives comparable keys, and setHeaderData lets translated
 * column captions replace the English ones.
 */
#include "gui/widgets/download_list_model.h"

#include "gui/i18n/qt_text.h"
#include "pipeline/task_row.h"

// The pictures live in this static library, whose resources are not registered by themselves.
static void InitPictures() { Q_INIT_RESOURCE(download_list); }

namespace tunevale {

namespace {

// A title of thousands of characters or with line breaks stays one readable line.
constexpr int kMaxCellLength = 300;

QString OneLine(const std::string& text) {
  QString line = ToQString(text);
  line.replace('\n', ' ');
  // A 400-character title keeps its first 299 characters plus an ellipsis, 300 in all; line breaks
  // have already become spaces.
  if (line.size() > kMaxCellLength) line = line.left(kMaxCellLength - 1) + QChar(0x2026);
  return line;
}

}  // namespace

DownloadListModel::DownloadListModel(const TDownloadList& list,
                                     std::function<ConversionTexts()> conversionTexts,
                                     QObject* parent)
    : QAbstractTableModel(parent),
      list_(list),
      conversionTexts_(std::move(conversionTexts)),
      captions_{QStringLiteral("Title"), QStringLiteral("Save Location"), QStringLiteral("Length"),
                QStringLiteral("Status")} {}

int DownloadListModel::rowCount(const QModelIndex& parent) const {
  // A flat table: an item has no child rows.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DownloadListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant DownloadListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !HasRow(index.row())) return {};
  const Row& row = rows_[index.row()];
  // A failed task tells why in its tooltip, on every cell of its row.
  if (role == Qt::ToolTipRole && !row.hint.isEmpty()) return row.hint;
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole) {
    switch (index.column()) {
      case kTitle: return row.title;
      case kSaveLocation: return row.savePath;
      case kLength: return row.length;
      case kStatus: return row.status;
      default: return {};
    }
  }
  // Only the title column carries the state picture.
  if (role == Qt::DecorationRole && index.column() == kTitle) return Picture(row.image);
  if (role == kSortRole) return SortKey(index.row(), index.column());
  return {};
}

QVariant DownloadListModel::SortKey(int row, int column) const {
  switch (column) {
    case kTitle: return rows_[row].title.toCaseFolded();
    case kSaveLocation: return rows_[row].savePath.toCaseFolded();
    default: break;
  }
  // The rows follow the queue one to one; the task is read as it is now.
  if (row >= list_.Count()) return {};
  const TDownloadItem& item = *list_.Items(row);
  // Length and status sort by values read from the task itself rather than by the row's text.
  return column == kLength ? LengthSeconds(item) : StatusSortRank(item);
}

QVariant DownloadListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only the four horizontal sections have captions; there are no row headers.
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return captions_[section];
  return {};
}

bool DownloadListModel::setHeaderData(int section, Qt::Orientation orientation,
                                      const QVariant& value, int role) {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount ||
      (role != Qt::DisplayRole && role != Qt::EditRole)) {
    // Display and edit roles share one caption. Translated column captions arrive here through
    // SetColumnCaptions.
    return false;
  }
  captions_[section] = value.toString();
  // Lets the header view repaint the new caption.
  emit headerDataChanged(orientation, section, section);
  return true;
}

void DownloadListModel::CellChanged(int row, int column) {
  const QModelIndex cell = index(row, column);
  emit dataChanged(cell, cell);
}

void DownloadListModel::SetStatus(int row, const std::string& text) {
  if (!HasRow(row)) return;
  QString status = OneLine(text);
  // An unchanged text emits nothing, so repeated progress events with the same words cost no
  // repaint.
  if (rows_[row].status == status) return;
  rows_[row].status = std::move(status);
  CellChanged(row, kStatus);
}

void DownloadListModel::SetImage(int row, int image) {
  if (!HasRow(row) || rows_[row].image == image) return;
  rows_[row].image = image;
  CellChanged(row, kTitle);
}

void DownloadListModel::SetLength(int row, const std::string& text) {
  if (!HasRow(row)) return;
  QString length = OneLine(text);
  if (rows_[row].length == length) return;
  rows_[row].length = std::move(length);
  CellChanged(row, kLength);
}

void DownloadListModel::SetHint(int row, const std::string& text) {
  if (!HasRow(row)) return;
  QString hint = ToQString(text);
  if (rows_[row].hint == hint) return;
  rows_[row].hint = std::move(hint);
  // The hint is the tooltip of the whole row, so every column of that row is signalled, for the
  // tooltip role only.
  emit dataChanged(index(row, kTitle), index(row, kColumnCount - 1), {Qt::ToolTipRole});
}

void DownloadListModel::SetTaskLabel(const std::string& text) {
  // Nothing is stored; the text is only passed on to the status strip.
  emit taskLabelChanged(ToQString(text));
}

// The save path and hint are kept whole; only the title, length and status are cut to one line.
DownloadListModel::Row DownloadListModel::RowOf(int index, const ConversionTexts& texts) const {
  const TDownloadItem& item = *list_.Items(index);
  const TaskRow task = RowOfTask(item, texts);
  return {item.Id(),
          OneLine(task.title),
          ToQString(task.savePath),
          OneLine(task.length),
          OneLine(task.status),
          task.image,
          ToQString(task.hint)};
}

bool DownloadListModel::OnlyAppended() const {
  // Rows with ids [7, 9] against a queue [7, 9, 12] give true; a queue [7, 12, 9] or one of equal
  // length gives false.
  if (list_.Count() <= rowCount()) return false;
  for (int i = 0; i < rowCount(); ++i) {
    if (rows_[i].taskId != list_.Items(i)->Id()) return false;
  }
  return true;
}

void DownloadListModel::RefreshList() {
  const ConversionTexts converting = conversionTexts_ ? conversionTexts_() : ConversionTexts();
  // A song added to a long queue: its row joins the others, which the queue's events keep
  // current, rather than every row being made again; the same for tasks removed or moved.
  if (OnlyAppended()) {
    // Two rows and a queue of three insert row 2 only.
    beginInsertRows({}, rowCount(), list_.Count() - 1);
    for (int i = rowCount(); i < list_.Count(); ++i) rows_.push_back(RowOf(i, converting));
    endInsertRows();
  } else if (const auto removed = RemovedRows()) {
    // From the end, so that the rows still to go keep their numbers.
    for (auto range = removed->rbegin(); range != removed->rend(); ++range) {
      beginRemoveRows({}, range->first, range->second);
      rows_.erase(rows_.begin() + range->first, rows_.begin() + range->second + 1);
      endRemoveRows();
    }
  } else if (list_.Count() == rowCount()) {
    // Tasks moved, or nothing but the texts to renew: rows keep their places, and selection.
    int first = -1;
    int last = -1;
    // If no task changed its place, every row is renewed, for instance after a change of language;
    // otherwise only the rows whose task differs.
    const bool renewAll = !AnyMoved();
    for (int i = 0; i < rowCount(); ++i) {
      if (!renewAll && rows_[i].taskId == list_.Items(i)->Id()) continue;
      rows_[i] = RowOf(i, converting);
      if (first < 0) first = i;
      last = i;
    }
    // One dataChanged covers the span from the first to the last renewed row.
    if (first >= 0) emit dataChanged(index(first, 0), index(last, kColumnCount - 1));
  } else {
    // Any other change rebuilds all rows, which loses the view's selection.
    beginResetModel();
    rows_.clear();
    rows_.reserve(list_.Count());
    for (int i = 0; i < list_.Count(); ++i) rows_.push_back(RowOf(i, converting));
    endResetModel();
  }
}

std::optional<std::vector<std::pair<int, int>>> DownloadListModel::RemovedRows() const {
  // Only a shorter queue can be a pure removal.
  if (list_.Count() >= rowCount()) return std::nullopt;
  std::vector<std::pair<int, int>> ranges;
  int next = 0;  // the next task of the queue that a row must show
  for (int row = 0; row < rowCount(); ++row) {
    // Rows [A, B, C, D] against a queue [A, C] give the ranges (1, 1) and (3, 3); rows [A, B, C]
    // against [A] give (1, 2).
    if (next < list_.Count() && rows_[row].taskId == list_.Items(next)->Id()) {
      ++next;
    } else if (!ranges.empty() && ranges.back().second == row - 1) {
      ranges.back().second = row;
    } else {
      ranges.emplace_back(row, row);
    }
  }
  // If some queued task was not met in row order, the queue also gained or reordered tasks, and
  // the caller takes another branch.
  if (next != list_.Count()) return std::nullopt;
  return ranges;
}

bool DownloadListModel::AnyMoved() const {
  for (int i = 0; i < rowCount(); ++i) {
    if (rows_[i].taskId != list_.Items(i)->Id()) return true;
  }
  return false;
}

// -1 when there is no such row.
int DownloadListModel::RowImage(int row) const { return HasRow(row) ? rows_[row].image : -1; }

std::string DownloadListModel::RowStatus(int row) const {
  return HasRow(row) ? rows_[row].status.toStdString() : std::string();
}

std::string DownloadListModel::RowSaveLocation(int row) const {
  return HasRow(row) ? rows_[row].savePath.toStdString() : std::string();
}

QIcon DownloadListModel::Picture(int image) {
  // The static initialiser registers the resources once, before the first icon is loaded from
  // them.
  static const bool registered = (InitPictures(), true);
  (void)registered;
  static const std::array<QIcon, 3> pictures{QIcon(QStringLiteral(":/download_list/active.png")),
                                             QIcon(QStringLiteral(":/download_list/waiting.png")),
                                             QIcon(QStringLiteral(":/download_list/finished.png"))};
  // An image number out of range shows the active picture.
  return pictures[image >= 0 && image < 3 ? image : 0];
}

}  // namespace tunevale
