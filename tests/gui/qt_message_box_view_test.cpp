/*
 * Tests QtMessageBoxView, which turns a MessageBoxRequest into a modal QMessageBox and returns the
 * result tied to the chosen button, along with whether the show-again box was ticked. The request
 * fixes the caption, the plain text, the kind shown as an icon, the buttons with their results,
 * and an optional check box label. WithShownBox queues the test's actions before the blocking show
 * call, and they then run inside the box's own event loop. CloseOpenBoxes ends every open box,
 * nested ones included, with no answer.
 */
#include "gui/forms/qt_message_box_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace tunevale {
namespace {

// Runs `use` on the box once it is up; should the box never come, it is closed so the test
// ends instead of waiting.
void WithShownBox(const std::function<void(QMessageBox&)>& use) {
  // A zero-delay timer fires only once an event loop runs, which is the box's modal loop. So
  // WithShownBox must be called before ShowMessageBox, and the box is then the active modal
  // widget.
  QTimer::singleShot(0, [use] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) use(*box);
  });
  QTimer::singleShot(10000, [] {
    if (QWidget* stuck = QApplication::activeModalWidget()) stuck->close();
  });
}

// Compares the whole text exactly, so a label with "&" must be given with it; returns nullptr if
// no button matches.
QAbstractButton* ButtonWithText(QMessageBox& box, const QString& text) {
  for (QAbstractButton* button : box.buttons()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

// Expects "\r\n" to become "\n" and markup to be shown as plain text. A confirmation shows the
// question icon, and the fifth field becomes an unticked check box. Clicking a button returns the
// result paired with it.
TEST(QtMessageBoxView, ShowsTheRequestAndReportsTheButtonAndTheCheckBox) {
  const MessageBoxRequest request{"Tunevale  1.0",
                                  "Continue <b>now</b>?\r\nSecond line",
                                  MessageKind::kConfirmation,
                                  {{kResultOk, "&OK"}, {kResultCancel, "Abbrechen"}},
                                  "Nicht mehr anzeigen"};
  bool seen = false;
  WithShownBox([&](QMessageBox& box) {
    seen = true;
    EXPECT_EQ(box.windowTitle(), "Tunevale  1.0");
    EXPECT_EQ(box.text(), "Continue <b>now</b>?\nSecond line");
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    EXPECT_EQ(box.icon(), QMessageBox::Question);
    ASSERT_NE(box.checkBox(), nullptr);
    EXPECT_EQ(box.checkBox()->text(), "Nicht mehr anzeigen");
    EXPECT_FALSE(box.checkBox()->isChecked());
    box.checkBox()->setChecked(true);
    QAbstractButton* cancel = ButtonWithText(box, "Abbrechen");
    ASSERT_NE(cancel, nullptr);
    cancel->click();
  });
  QtMessageBoxView view;
  const MessageBoxAnswer answer = view.ShowMessageBox(request);
  EXPECT_TRUE(seen);
  EXPECT_EQ(answer.result, kResultCancel);
  EXPECT_TRUE(answer.showAgainTicked);
}

// An empty fifth field gives no check box, and an error shows the critical icon. Closing without a
// click answers with the last button's result, here kResultNo.
TEST(QtMessageBoxView, ClosingTheBoxAnswersTheLastButtonWithoutCheckBox) {
  const MessageBoxRequest request{
      "Caption", "Remove?", MessageKind::kError, {{kResultYes, "&Yes"}, {kResultNo, "&No"}}, {}};
  WithShownBox([](QMessageBox& box) {
    EXPECT_EQ(box.checkBox(), nullptr);
    EXPECT_EQ(box.icon(), QMessageBox::Critical);
    box.close();
  });
  QtMessageBoxView view;
  const MessageBoxAnswer answer = view.ShowMessageBox(request);
  EXPECT_EQ(answer.result, kResultNo);
  EXPECT_FALSE(answer.showAgainTicked);
}

TEST(QtMessageBoxView, BoxesClosedByTheProgramAnswerNothingEvenWhenNested) {
  const MessageBoxRequest outer{"Caption",
                                "Go on?",
                                MessageKind::kConfirmation,
                                {{kResultOk, "OK"}, {kResultCancel, "Cancel"}},
                                "Do not show again"};
  const MessageBoxRequest inner{"Caption",
                                "Stop downloads?",
                                MessageKind::kConfirmation,
                                {{kResultOk, "OK"}, {kResultCancel, "Cancel"}},
                                {}};
  // One view shows both boxes, so CloseOpenBoxes reaches the inner box and the outer one.
  QtMessageBoxView view;
  // Starts as kResultOk so that kResultNone afterwards proves the inner call really returned.
  MessageBoxAnswer innerAnswer{kResultOk, false};
  WithShownBox([&](QMessageBox& box) {
    box.checkBox()->setChecked(true);
    // A second question over the first, then the program ends while both are open.
    QTimer::singleShot(0, [&view] { view.CloseOpenBoxes(); });
    innerAnswer = view.ShowMessageBox(inner);
  });
  const MessageBoxAnswer outerAnswer = view.ShowMessageBox(outer);
  EXPECT_EQ(innerAnswer.result, kResultNone);
  EXPECT_EQ(outerAnswer.result, kResultNone);

  // The next box is a person's again: a click answers.
  WithShownBox([](QMessageBox& box) { ButtonWithText(box, "OK")->click(); });
  // Closing the boxes does not stick to the view: a later box is answered by its click again.
  EXPECT_EQ(view.ShowMessageBox(inner).result, kResultOk);
}

TEST(QtMessageBoxView, PlainMessageIsAnInformationWithOneButton) {
  bool seen = false;
  WithShownBox([&](QMessageBox& box) {
    seen = true;
    EXPECT_EQ(box.windowTitle(), "Tunevale");
    EXPECT_EQ(box.text(), "Folder <none> cannot be written.\nSecond line");
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    EXPECT_EQ(box.icon(), QMessageBox::Information);
    EXPECT_EQ(box.buttons().size(), 1);
    EXPECT_EQ(box.checkBox(), nullptr);
    box.buttons().front()->click();
  });
  QtMessageBoxView view;
  view.ShowPlainMessage("Tunevale", "Folder <none> cannot be written.\nSecond line");
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace tunevale
