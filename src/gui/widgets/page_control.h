#pragma once

#include <QTabWidget>

namespace tunevale {

// The page control `pcMain`. A page may have no tab of its own (the results); while such a
// page is shown, no tab is drawn as the current one.
class PageControl final : public QTabWidget {
  Q_OBJECT

 public:
  explicit PageControl(QWidget* parent = nullptr);
};

}  // namespace tunevale
