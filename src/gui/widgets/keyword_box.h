#pragma once

#include <QComboBox>

namespace tunevale {

// The search box `cbKeyword`: an editable box with the keyword history as its list. Its empty
// state shows a grey placeholder text (a real text, which a search refuses); the list offers a
// clear item at its end while it is open.
class KeywordBox final : public QComboBox {
  Q_OBJECT

 public:
  explicit KeywordBox(QWidget* parent = nullptr);

  void SetPlaceholderText(const QString& text) { placeholder_ = text; }
  void SetClearItemText(const QString& text) { clearItem_ = text; }
  // The history, newest first; the box text stays.
  void SetItems(const QStringList& items);
  // Shows the placeholder in grey when the box is empty (at the first show, on focus loss).
  void ShowPlaceholderIfEmpty();

 signals:
  void enterPressed();
  void clearHistoryChosen();

 public:
  void showPopup() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void ItemChosen(int index);
  void SetGrey(bool grey);

  QString placeholder_;
  QString clearItem_;
};

}  // namespace tunevale
