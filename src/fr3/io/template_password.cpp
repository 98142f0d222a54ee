/*
 * Converts template passwords between plain and stored form and decides whether a loaded
 * template's password is accepted.
 */
#include "fr3/io/template_password.h"

namespace zarvel {

namespace {

QString Shifted(const QString& text, int delta) {
  QString result(text.size(), Qt::Uninitialized);
  // The sum is an int narrowed to 16 bits, so code unit 5 is stored as 65531 and comes back as 5.
  for (qsizetype i = 0; i < text.size(); ++i)
    result[i] = QChar(static_cast<char16_t>(text[i].unicode() + delta));
  return result;
}

}  // namespace

QString ScramblePassword(const QString& plain) { return Shifted(plain, -kPasswordShift); }

QString UnscramblePassword(const QString& stored) { return Shifted(stored, kPasswordShift); }

bool CheckTemplatePassword(const QString& password, QString& prevPassword,
                           const QString& hiddenPassword, const TfrxPasswordQuestion& ask) {
  if (password.isEmpty() || password == prevPassword || password == hiddenPassword) return true;
  QString entry;
  // `ask` is tested first because calling an empty std::function throws.
  if (ask && ask(entry) && entry == password) {
    prevPassword = password;
    return true;
  }
  return false;
}

}  // namespace zarvel
