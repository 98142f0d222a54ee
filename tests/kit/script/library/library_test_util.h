#pragma once

#include "kit/script/library/format_settings.h"

#include <QLocale>
#include <QString>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace zarvel::script::lib::testing {

// The two locales the reports are read in: Russian (decimal comma, no-break space between
// thousands, day first) and American English (decimal point, comma between thousands, month first).
inline const FormatSettings& Russian() {
  static const FormatSettings settings =
      FormatSettings::FromLocale(QLocale(QLocale::Russian, QLocale::Russia));
  return settings;
}

inline const FormatSettings& English() {
  static const FormatSettings settings =
      FormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  return settings;
}

}  // namespace zarvel::script::lib::testing
