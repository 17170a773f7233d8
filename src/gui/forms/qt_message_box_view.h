#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <vector>

#include "views/message_box_view.h"

namespace tunevale {

// Message boxes as Qt message boxes over the active window, else over the owner (the main
// window, which may not be active yet when it is first shown), their texts shown as plain text.
class QtMessageBoxView final : public MessageBoxView {
 public:
  void SetOwner(QWidget* owner) { owner_ = owner; }
  MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& request) override;
  void ShowPlainMessage(const std::string& caption, const std::string& text) override;
  void CloseOpenBoxes() override;

 private:
  QPointer<QWidget> owner_;
  // Boxes shown and not yet answered, innermost last; a null one was closed without an answer.
  std::vector<QPointer<QMessageBox>> openBoxes_;
};

}  // namespace tunevale
