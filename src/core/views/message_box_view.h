#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tunevale {

enum class MessageKind { kError = 1, kInformation = 2, kConfirmation = 3 };
enum class MessageButtons { kYesNo = 3, kOk = 4, kOkCancel = 12 };
// What a message box answers; kResultNone when nothing was shown.
enum MessageResult : int {
  kResultNone = 0,
  kResultOk = 1,
  kResultCancel = 2,
  kResultYes = 6,
  kResultNo = 7,
};

struct MessageBoxButton {
  int result = kResultOk;
  std::string caption;
};

struct MessageBoxRequest {
  std::string caption;
  std::string text;
  MessageKind kind = MessageKind::kInformation;
  std::vector<MessageBoxButton> buttons;  // left to right
  // The text of an unticked "don't show again" check box; no box when absent.
  std::optional<std::string> showAgainText;
};

struct MessageBoxAnswer {
  int result = kResultNone;
  bool showAgainTicked = false;
};

// The screen side of message boxes, which the front end implements.
class MessageBoxView {
 public:
  // Modal. A person who closes the box without pressing a button (Escape, the frame's close
  // button) answers with the last button; a box closed by CloseOpenBoxes answers kResultNone.
  virtual MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& request) = 0;
  // Closes every box that is open, each answering kResultNone. Views whose boxes answer at
  // once have nothing to close.
  virtual void CloseOpenBoxes() {}
  // The system's plain box (information icon, one OK button), shown while no window exists.
  virtual void ShowPlainMessage(const std::string& caption, const std::string& text) = 0;

 protected:
  ~MessageBoxView() = default;
};

}  // namespace tunevale
