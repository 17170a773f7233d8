#pragma once

#include <QComboBox>

#include <functional>

namespace tunevale {

// A combo box that says when its list is about to open, so that the list can still change.
class DropDownComboBox final : public QComboBox {
  Q_OBJECT

 public:
  using QComboBox::QComboBox;

  std::function<void()> OnDropDown;

  void showPopup() override {
    if (OnDropDown) OnDropDown();
    QComboBox::showPopup();
  }
};

}  // namespace tunevale
