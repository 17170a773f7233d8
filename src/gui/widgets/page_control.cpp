#include "gui/widgets/page_control.h"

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
    if (currentIndex() < 0 || isTabVisible(currentIndex())) {
      QTabBar::paintEvent(event);
      return;
    }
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

}  // namespace

PageControl::PageControl(QWidget* parent) : QTabWidget(parent) { setTabBar(new PageTabBar(this)); }

}  // namespace tunevale
