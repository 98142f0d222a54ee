#pragma once

#include "kit/script/runtime/runtime.h"
#include "kit/script/runtime/value.h"

#include <QString>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace zarvel::script {
inline std::ostream& operator<<(std::ostream& os, ScriptLanguage language) {
  return os << ScriptLanguageName(language).toStdString();
}
}  // namespace zarvel::script

namespace zarvel::script::testing {

inline const ScriptLanguage AllLanguages[] = {ScriptLanguage::Pascal, ScriptLanguage::Cpp,
                                              ScriptLanguage::Basic, ScriptLanguage::JScript};

// A number text with "." as written in test tables, in the decimal separator values are shown with.
inline QString Localized(const char* text) {
  QString s = QString::fromUtf8(text);
  if (DecimalSeparator() != u'.') s.replace(u'.', DecimalSeparator());
  return s;
}

// The value's text, or "error: LINE:COLUMN: message" for a script error.
inline QString EvalText(Runtime& runtime, const QString& expression) {
  try {
    return runtime.Evaluate(expression).ToText();
  } catch (const ScriptError& e) {
    return "error: " + e.Message();
  }
}

}  // namespace zarvel::script::testing
