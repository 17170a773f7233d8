#pragma once

#include <QPoint>

#include "config/settings.h"

class QCheckBox;
class QWidget;

namespace tunevale {

// The desktop's two switches on the Options dialog's first page: notifications and no sleep
// while downloading.
class DesktopOptions {
 public:
  DesktopOptions(QWidget* page, TSettings& settings);
  // Writes both switches; a failed write keeps the values for the next flush.
  void Save();

 private:
  TSettings& settings_;
  QCheckBox* cbNotify_;
  QCheckBox* cbPreventSleep_;
};

}  // namespace tunevale
