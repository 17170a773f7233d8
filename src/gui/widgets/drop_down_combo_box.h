#pragma once

#include <QComboBox>

namespace tunevale {

// A combo box that says when its list is about to open, so that the list can still change.
class DropDownComboBox final : public QComboBox {
  Q_OBJECT

 public:
  using QComboBox::QComboBox;

  void showPopup() override {
    emit aboutToDropDown();
    QComboBox::showPopup();
  }

 signals:
  void aboutToDropDown();
};

}  // namespace tunevale
