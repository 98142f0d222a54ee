#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace zarvel {

// The find bar under the pages: the text, case sensitivity, whole words, next and previous. Enter
// finds the next occurrence, Shift+Enter the previous one. (Esc stays the window's: it closes it.)
class FindBar : public QWidget {
  Q_OBJECT

public:
  explicit FindBar(QWidget* parent = nullptr);
  // Shows the bar with the text selected and focused.
  void Open();
  QString Text() const;
  bool CaseSensitive() const;
  bool WholeWords() const;
  // Shows "not found" (or nothing) beside the buttons.
  void SetNotFound(bool notFound);

signals:
  void Find(bool backwards);

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  QLineEdit* FText;
  QCheckBox* FCase;
  QCheckBox* FWords;
  QLabel* FStatus;
};

}  // namespace zarvel
