/*
 * Puts translated texts on a window and its descendants. ApplyWindowTexts names the window by its
 * object name less a leading "T", then walks its object tree depth first. Each child with an
 * object name gets a ComponentTexts that forms keys "name.Property" and asks the lookup for each
 * property. ApplyComponentTexts tries Caption, Hint, Text, Items and Lines, plus the column
 * captions of item views. Each text found goes to a setter that picks the Qt property matching the
 * widget's class.
 */
#include "gui/i18n/window_texts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

#include <string_view>

#include "gui/i18n/qt_text.h"

namespace tunevale {

namespace {

// The texts of one component: its name, a dot and a property name.
class ComponentTexts {
 public:
  // The lookup is held by reference, so it must outlive this object; here each one lives only for
  // a single call.
  ComponentTexts(const WindowTextLookup& lookup, std::string name)
      : lookup_(lookup), name_(std::move(name)) {}

  template <typename Setter>
  void With(std::string_view property, Setter&& set) const {
    // Component "btnOk" and property "Caption" ask for "btnOk.Caption"; the setter runs only when
    // the lookup returns a text.
    if (const auto text = lookup_(name_ + "." + std::string(property))) set(*text);
  }

 private:
  const WindowTextLookup& lookup_;
  std::string name_;
};

QTabWidget* TabWidgetOfPage(const QWidget& widget) {
  // A QTabWidget keeps its pages in an inner QStackedWidget, so a page's parent is that stack and
  // the stack's parent is the tab widget.
  const auto* stack = qobject_cast<const QStackedWidget*>(widget.parentWidget());
  return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

void SetCaption(QWidget& widget, const QString& text) {
  if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
    button->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(&widget)) {
    label->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(&widget)) {
    group->setTitle(text);
  } else if (auto* menu = qobject_cast<QMenu*>(&widget)) {
    menu->setTitle(text);
  } else if (QTabWidget* tabs = TabWidgetOfPage(widget); tabs && tabs->indexOf(&widget) >= 0) {
    tabs->setTabText(tabs->indexOf(&widget), text);
  } else if (widget.isWindow()) {
    widget.setWindowTitle(text);
  }
}

void SetText(QWidget& widget, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
    edit->setText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
    // For a combo box that is not editable, Qt only selects an item with this text, if there is
    // one.
    combo->setCurrentText(text);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(&widget)) {
    plain->setPlainText(text);
  } else if (auto* rich = qobject_cast<QTextEdit*>(&widget)) {
    rich->setPlainText(text);
  }
}

void SetItems(QWidget& widget, const QStringList& items) {
  if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
    // New wording of the same choices: the selection stays and no change is reported.
    const QSignalBlocker quiet(combo);
    const int selected = combo->currentIndex();
    combo->clear();
    combo->addItems(items);
    // The old index survives only if the new list is long enough: index 3 against two new items
    // gives -1, no selection.
    combo->setCurrentIndex(selected < combo->count() ? selected : -1);
  } else if (auto* list = qobject_cast<QListWidget*>(&widget)) {
    // A list widget loses its selection here, and its signals are not blocked.
    list->clear();
    list->addItems(items);
  }
}

void SetLines(QWidget& widget, const QStringList& lines) {
  if (auto* label = qobject_cast<QLabel*>(&widget)) {
    label->setText(lines.join('\n'));
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(&widget)) {
    plain->setPlainText(lines.join('\n'));
  } else if (auto* rich = qobject_cast<QTextEdit*>(&widget)) {
    rich->setPlainText(lines.join('\n'));
  }
}

void SetColumnCaptions(QAbstractItemView& view, const ComponentTexts& texts) {
  QAbstractItemModel* model = view.model();
  if (!model) return;
  for (int column = 0; column < model->columnCount(); ++column) {
    // Column 0 of a view named "lvDL" asks for "lvDL.Columns[0].Caption". A model that does not
    // override setHeaderData ignores the text.
    texts.With("Columns[" + std::to_string(column) + "].Caption", [&](const std::string& text) {
      model->setHeaderData(column, Qt::Horizontal, ToQString(text));
    });
  }
}

void ApplyComponentTexts(QObject& component, const ComponentTexts& texts) {
  // An action is not a widget, so it takes only Caption and Hint and returns before the widget
  // setters.
  if (auto* action = qobject_cast<QAction*>(&component)) {
    texts.With("Caption", [&](const std::string& text) { action->setText(ToQString(text)); });
    texts.With("Hint", [&](const std::string& text) {
      action->setToolTip(ToQString(text));
      action->setStatusTip(ToQString(text));
    });
    return;
  }
  auto* widget = qobject_cast<QWidget*>(&component);
  if (!widget) return;
  texts.With("Caption", [&](const std::string& text) { SetCaption(*widget, ToQString(text)); });
  texts.With("Hint", [&](const std::string& text) { widget->setToolTip(ToQString(text)); });
  // Text comes before Items, so a combo box's current text is matched against the old items, and
  // SetItems then keeps the index that this produced.
  texts.With("Text", [&](const std::string& text) { SetText(*widget, ToQString(text)); });
  texts.With("Items", [&](const std::string& text) { SetItems(*widget, ToQStringLines(text)); });
  texts.With("Lines", [&](const std::string& text) { SetLines(*widget, ToQStringLines(text)); });
  if (auto* view = qobject_cast<QAbstractItemView*>(widget)) SetColumnCaptions(*view, texts);
}

bool IsWindowOfItsOwn(const QObject& object) {
  const auto* widget = qobject_cast<const QWidget*>(&object);
  // Other top-level widgets, such as dialogs, are skipped together with their whole subtree.
  return widget && widget->isWindow() && !qobject_cast<const QMenu*>(widget);
}

void ApplyToNamedParts(QObject& parent, const WindowTextLookup& lookup) {
  for (QObject* child : parent.children()) {
    if (IsWindowOfItsOwn(*child)) continue;
    const QString name = child->objectName();
    // Unnamed objects and Qt's internal "qt_" children get no texts, but their children are still
    // visited.
    if (!name.isEmpty() && !name.startsWith("qt_")) {
      ApplyComponentTexts(*child, ComponentTexts(lookup, name.toStdString()));
    }
    ApplyToNamedParts(*child, lookup);
  }
}

}  // namespace

void ApplyWindowTexts(QWidget& window, const WindowTextLookup& lookup) {
  std::string ownName = window.objectName().toStdString();
  // Only one leading "T" is dropped: "TfrmMainForm" becomes "frmMainForm", so the caption key is
  // "frmMainForm.Caption". A name without it is used as it is.
  if (ownName.starts_with('T')) ownName.erase(0, 1);
  ApplyComponentTexts(window, ComponentTexts(lookup, ownName));
  ApplyToNamedParts(window, lookup);
}

}  // namespace tunevale
