#pragma once

#include <QPushButton>

namespace tunevale {

// A button drawn as a link: its text underlined in the skin's colour, no button face, the
// hand cursor. Drawn by itself because style sheets drop a font's underline on a change.
class LinkButton final : public QPushButton {
  Q_OBJECT

 public:
  explicit LinkButton(const QString& text, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tunevale
