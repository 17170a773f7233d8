#pragma once

#include <string>
#include <utility>
#include <vector>

#include "views/message_box_view.h"

namespace tunevale::test {

// Records every box it is asked to show and answers with `answer`.
class RecordingMessageBoxView final : public MessageBoxView {
 public:
  MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& request) override {
    boxes.push_back(request);
    return answer;
  }
  void ShowPlainMessage(const std::string& caption, const std::string& text) override {
    plainMessages.emplace_back(caption, text);
  }

  MessageBoxAnswer answer{kResultOk, false};
  std::vector<MessageBoxRequest> boxes;
  std::vector<std::pair<std::string, std::string>> plainMessages;  // caption, text
};

}  // namespace tunevale::test
