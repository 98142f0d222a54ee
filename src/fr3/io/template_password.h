#pragma once

#include <QString>

#include <functional>

namespace zarvel {

// A stored password is each 16-bit code unit of the plain one lowered by kPasswordShift (modulo
// 2^16); loading adds it back.
inline constexpr char16_t kPasswordShift = 10;
QString ScramblePassword(const QString& plain);
QString UnscramblePassword(const QString& stored);

// The password question: asks the user for the template's password and returns whether the entry
// was confirmed, with the entered text in `entry`. The GUI installs a dialog; the command line
// answers with its --password option.
using TfrxPasswordQuestion = std::function<bool(QString& entry)>;

// CheckPassword after a load: an empty password, or one equal to `prevPassword` or
// `hiddenPassword`, is accepted without asking. Otherwise `ask` (when set) is asked; a confirmed
// entry equal to the password is accepted and becomes `prevPassword`. Anything else is refused.
bool CheckTemplatePassword(const QString& password, QString& prevPassword,
                           const QString& hiddenPassword, const TfrxPasswordQuestion& ask);

}  // namespace zarvel
