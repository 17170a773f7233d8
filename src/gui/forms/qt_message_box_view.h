#pragma once

#include "views/message_box_view.h"

namespace tunevale {

// Message boxes as Qt message boxes over the active window, their texts shown as plain text.
class QtMessageBoxView final : public MessageBoxView {
 public:
  MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& request) override;
  void ShowPlainMessage(const std::string& caption, const std::string& text) override;
};

}  // namespace tunevale
