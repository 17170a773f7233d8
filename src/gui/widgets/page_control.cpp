/*
 * Gives the page control a tab bar and an accessibility tree that both treat the current page's
 * tab as absent while that tab is hidden. The constructor installs an accessibility factory and
 * swaps in the custom bar. The factory answers only for a tab bar whose parent is a PageControl,
 * building a tab-list interface whose children are per-tab interfaces made on first request and
 * cached by index. Each tab interface reads the bar's live state on every call through a guarded
 * pointer, so it stops being valid once the bar is gone or has fewer tabs than its index.
 */
#include "gui/widgets/page_control.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>

namespace tunevale {

namespace {

// Qt draws the current tab even when it is hidden; this bar leaves it out.
class PageTabBar final : public QTabBar {
 public:
  using QTabBar::QTabBar;

 protected:
  void paintEvent(QPaintEvent* event) override {
    // With no current tab, or with a current tab that is shown, Qt's own drawing is already right
    // and is used unchanged.
    if (currentIndex() < 0 || isTabVisible(currentIndex())) {
      QTabBar::paintEvent(event);
      return;
    }
    // Only when the current tab is hidden does the bar draw itself: each visible tab is drawn with
    // its selected flag cleared, so none looks current.
    QStylePainter painter(this);
    for (int index = 0; index < count(); ++index) {
      if (!isTabVisible(index)) continue;
      QStyleOptionTab option;
      initStyleOption(&option, index);
      option.state &= ~QStyle::State_Selected;
      painter.drawControl(QStyle::CE_TabBarTab, option);
    }
  }
};

// One tab as a screen reader reads it: a hidden tab is neither shown nor focused, and the
// current tab is focused only while the bar has the focus.
class PageTabAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  PageTabAccessible(QTabBar& bar, int index) : bar_(&bar), index_(index) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The press action is the only extra interface offered; any other interface type gets null.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
  }
  // bar_ is a QPointer, so it reads null once the bar is destroyed; an index at or past the tab
  // count, after tabs were removed, also makes the tab invalid.
  bool isValid() const override { return bar_ && index_ < bar_->count(); }
  // No QObject stands for a single tab; a reader reaches the bar through parent().
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(bar_.data());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text type) const override {
    if (!isValid() || type != QAccessible::Name) return {};
    // Ampersands in tab text mark mnemonics, so they are dropped from the spoken name: "&Search"
    // reads as "Search".
    return bar_->tabText(index_).remove('&');
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect tab = bar_->tabRect(index_);
    // tabRect is in the bar's coordinates and accessible rectangles are on the screen: a tab at
    // (10, 0) on a bar whose corner is at screen (200, 300) is reported at (210, 300).
    return {bar_->mapToGlobal(tab.topLeft()), tab.size()};
  }
  QAccessible::Role role() const override { return QAccessible::PageTab; }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    // A tab counts as shown only while both the bar and the tab are visible; a hidden tab is
    // reported invisible, unfocusable and unselectable.
    const bool shown = bar_->isVisible() && bar_->isTabVisible(index_);
    const bool current = index_ == bar_->currentIndex();
    state.invisible = !shown;
    state.disabled = !bar_->isTabEnabled(index_);
    state.focusable = shown;
    state.selectable = shown;
    state.selected = shown && current;
    // Focus follows the keyboard: the current tab is focused only while the bar itself holds the
    // focus.
    state.focused = shown && current && bar_->hasFocus();
    return state;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    // Pressing a hidden tab does nothing, so a screen reader cannot switch to a page whose tab is
    // hidden.
    if (isValid() && name == pressAction() && bar_->isTabVisible(index_)) {
      bar_->setCurrentIndex(index_);
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<QTabBar> bar_;
  int index_;
};

// The tab list named by its own accessible name; Qt's names it after the current tab, which
// may be the hidden one.
class PageTabListAccessible final : public QAccessibleWidget {
 public:
  explicit PageTabListAccessible(QTabBar& bar)
      : QAccessibleWidget(&bar, QAccessible::PageTabList) {}
  // The tab interfaces live in QAccessible's registry under their ids, so this list deletes them
  // there when it goes.
  ~PageTabListAccessible() override {
    for (const QAccessible::Id id : std::as_const(tabs_))
      QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return Bar().count(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= Bar().count()) return nullptr;
    // A missing index gives the id 0, read here as no interface made yet; otherwise the one made
    // before is returned.
    if (const QAccessible::Id id = tabs_.value(index)) return QAccessible::accessibleInterface(id);
    auto* tab = new PageTabAccessible(Bar(), index);
    // Registering gives the new interface an id; caching it means later calls return the same
    // object for this index.
    tabs_.insert(index, QAccessible::registerAccessibleInterface(tab));
    return tab;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // A linear search over the cached tabs; an interface not made by this list gives -1.
    for (auto tab = tabs_.cbegin(); tab != tabs_.cend(); ++tab) {
      if (QAccessible::accessibleInterface(tab.value()) == child) return tab.key();
    }
    return -1;
  }
  QAccessibleInterface* focusChild() const override {
    for (int index = 0; index < childCount(); ++index) {
      // child() makes any interface not yet cached; only a tab that is shown, current and on a
      // focused bar reports focused.
      if (child(index)->state().focused) return child(index);
    }
    return nullptr;
  }

 private:
  // widget() is the bar given to the constructor, so the cast holds.
  QTabBar& Bar() const { return *static_cast<QTabBar*>(widget()); }

  // mutable because the const child() fills the cache as tabs are asked for.
  mutable QHash<int, QAccessible::Id> tabs_;
};

QAccessibleInterface* PageTabBarAccessible(const QString&, QObject* object) {
  auto* bar = qobject_cast<QTabBar*>(object);
  // Any other object gets null, leaving it to Qt's other factories or its default interface.
  return bar && qobject_cast<PageControl*>(bar->parent()) ? new PageTabListAccessible(*bar)
                                                          : nullptr;
}

}  // namespace

PageControl::PageControl(QWidget* parent) : QTabWidget(parent) {
  QAccessible::installFactory(PageTabBarAccessible);
  // Set in the constructor, before any tab is added to the control.
  setTabBar(new PageTabBar(this));
}

}  // namespace tunevale
