/*
 * Shows message boxes for a MessageBoxRequest and maps the clicked button back to the request's
 * result code. Each button gets a Qt role from its code, the first is the default and the last the
 * escape button. Every box waits in exec() and is kept in openBoxes_, innermost last, so
 * CloseOpenBoxes can end all of them from outside. A box ended that way reports kResultNone even
 * if a button looked clicked. ShowPlainMessage is a lone OK box with no parent.
 */
#include "gui/forms/qt_message_box_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

#include "gui/i18n/qt_text.h"

namespace tunevale {

namespace {

// Information has no case of its own, so it and any other value reach the return after the switch.
QMessageBox::Icon IconOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::kError: return QMessageBox::Critical;
    case MessageKind::kConfirmation: return QMessageBox::Question;
    case MessageKind::kInformation: break;
  }
  return QMessageBox::Information;
}

// Only the three codes listed get their own role; every other code, OK included, becomes
// AcceptRole.
QMessageBox::ButtonRole RoleOf(int result) {
  switch (result) {
    case kResultCancel: return QMessageBox::RejectRole;
    case kResultYes: return QMessageBox::YesRole;
    case kResultNo: return QMessageBox::NoRole;
    default: return QMessageBox::AcceptRole;
  }
}

void PrepareBox(QMessageBox& box, const std::string& caption, const std::string& text,
                QMessageBox::Icon icon) {
  box.setWindowTitle(ToQString(caption));
  // Messages carry song titles and file names: never read them as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(ToQString(text));
  box.setIcon(icon);
}

}  // namespace

MessageBoxAnswer QtMessageBoxView::ShowMessageBox(const MessageBoxRequest& request) {
  QWidget* active = QApplication::activeWindow();
  QMessageBox box(active ? active : owner_.data());
  box.setObjectName("dlgMessage");
  PrepareBox(box, request.caption, request.text, IconOf(request.kind));
  std::vector<std::pair<QAbstractButton*, int>> buttons;
  for (const MessageBoxButton& button : request.buttons) {
    buttons.emplace_back(box.addButton(ToQString(button.caption), RoleOf(button.result)),
                         button.result);
  }
  // With no buttons in the request, the box keeps Qt's own default and escape handling.
  if (!buttons.empty()) {
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front().first));
    box.setEscapeButton(buttons.back().first);
  }
  QCheckBox* showAgain = nullptr;
  if (request.showAgainText) {
    showAgain = new QCheckBox(ToQString(*request.showAgainText));  // the box owns it
    box.setCheckBox(showAgain);
  }
  // Registered before exec() so that a CloseOpenBoxes call made while the box waits can reach it;
  // a box opened on top of this one is pushed after it and popped before it.
  openBoxes_.emplace_back(&box);
  box.exec();
  // CloseOpenBoxes clears the box's place: whatever the box saw then was no one's answer.
  const bool closedWithoutAnswer = openBoxes_.back().isNull();
  openBoxes_.pop_back();
  // The check box's state is reported even for a box closed without an answer.
  MessageBoxAnswer answer{kResultNone, showAgain && showAgain->isChecked()};
  if (closedWithoutAnswer) return answer;
  // If the clicked button is none of the request's buttons, the result stays kResultNone.
  for (const auto& [button, result] : buttons) {
    if (box.clickedButton() == button) answer.result = result;
  }
  return answer;
}

void QtMessageBoxView::CloseOpenBoxes() {
  for (QPointer<QMessageBox>& open : openBoxes_) {
    if (QMessageBox* box = open.data()) {
      // Clearing the pointer before done() is what ShowMessageBox reads as "closed without an
      // answer" once exec() returns.
      open.clear();
      box->done(kResultNone);
    }
  }
}

void QtMessageBoxView::ShowPlainMessage(const std::string& caption, const std::string& text) {
  QMessageBox box;
  PrepareBox(box, caption, text, QMessageBox::Information);
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

}  // namespace tunevale
