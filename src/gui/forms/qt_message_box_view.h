#pragma once

#include <QPointer>
#include <QWidget>

#include "views/message_box_view.h"

namespace tunevale {

// Message boxes as Qt message boxes over the active window, else over the owner (the main
// window, which may not be active yet when it is first shown), their texts shown as plain text.
class QtMessageBoxView final : public MessageBoxView {
 public:
  void SetOwner(QWidget* owner) { owner_ = owner; }
  MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& request) override;
  void ShowPlainMessage(const std::string& caption, const std::string& text) override;

 private:
  QPointer<QWidget> owner_;
};

}  // namespace tunevale
