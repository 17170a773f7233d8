#include "gui/widgets/keyword_box.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace tunevale {

KeywordBox::KeywordBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(8);
  completer()->setCompletionMode(QCompleter::InlineCompletion);
  completer()->setCaseSensitivity(Qt::CaseSensitive);
  connect(this, &QComboBox::activated, this, &KeywordBox::ItemChosen);
  connect(this, &QComboBox::editTextChanged, this, [this](const QString& text) {
    if (text != placeholder_) SetGrey(false);
  });
}

void KeywordBox::SetItems(const QStringList& items) {
  const QString text = currentText();
  const QSignalBlocker quiet(this);
  clear();
  addItems(items);
  setCurrentIndex(-1);
  setEditText(text);
}

void KeywordBox::ShowPlaceholderIfEmpty() {
  if (!currentText().isEmpty()) return;
  setEditText(placeholder_);
  // A placeholder wider than the box shows its beginning.
  lineEdit()->setCursorPosition(0);
  SetGrey(true);
}

void KeywordBox::showPopup() {
  if (!clearItem_.isEmpty() && (count() == 0 || itemText(count() - 1) != clearItem_)) {
    const QString text = currentText();
    addItem(clearItem_);
    setEditText(text);
  }
  QComboBox::showPopup();
}

void KeywordBox::ItemChosen(int index) {
  if (index >= 0 && itemText(index) == clearItem_) {
    emit clearHistoryChosen();
    setCurrentIndex(-1);
    setEditText(QString());
  }
  SetGrey(false);
}

void KeywordBox::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const bool listOpen = view()->isVisible() ||
                        (completer() && completer()->popup() && completer()->popup()->isVisible());
  if (enter && !listOpen) {
    event->accept();
    emit enterPressed();
    return;
  }
  QComboBox::keyPressEvent(event);
}

void KeywordBox::focusInEvent(QFocusEvent* event) {
  if (!placeholder_.isEmpty() && currentText() == placeholder_) {
    setEditText(QString());
    SetGrey(false);
  }
  QComboBox::focusInEvent(event);
}

void KeywordBox::focusOutEvent(QFocusEvent* event) {
  // The list opening takes the focus for a moment; that is no leaving of the box.
  if (event->reason() != Qt::PopupFocusReason) ShowPlaceholderIfEmpty();
  QComboBox::focusOutEvent(event);
}

void KeywordBox::SetGrey(bool grey) {
  // A widget's own sheet outranks the skin's, so the grey shows with every skin; otherwise the
  // skin's text colour holds.
  lineEdit()->setStyleSheet(grey ? "color: rgb(128, 128, 128);" : QString());
}

}  // namespace tunevale
