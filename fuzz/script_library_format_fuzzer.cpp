// Arbitrary text as the pattern of Format, FormatFloat and FormatDateTime, as a display format
// string of each kind and as the text the conversions read (StrToInt, StrToFloat, StrToDate...).
// The first eight bytes are the number formatted. Bad patterns and texts may raise LibraryError;
// anything else escaping, a crash or a hang is a finding.
#include "kit/script/library/script_library.h"

#include <QLocale>
#include <QString>
#include <QVariantList>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using namespace zarvel::script::lib;

template <typename Call>
void Guarded(Call call) {
  try {
    call();
  } catch (const LibraryError&) {}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FormatSettings russian =
      FormatSettings::FromLocale(QLocale(QLocale::Russian, QLocale::Russia));
  static const FormatSettings english =
      FormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  double value = 0;
  if (size >= sizeof value) {
    std::memcpy(&value, data, sizeof value);
    data += sizeof value;
    size -= sizeof value;
  }
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  // A day inside the calendar for the date functions, whatever the bytes were.
  const double day = std::isfinite(value) ? std::fmod(value, 2900000.0) : 0.0;
  const QVariantList args{qint64(-42), value, text, QVariant(true), QVariant()};
  for (const FormatSettings* settings : {&russian, &english}) {
    Guarded([&] { Format(text, args, *settings); });
    Guarded([&] { FormatFloat(text, value, *settings); });
    Guarded([&] { FormatDateTime(text, day, *settings); });
    Guarded([&] { StrToDateTime(text, *settings); });
    Guarded([&] { StrToTime(text, *settings); });
    for (DisplayKind kind : {DisplayKind::fkText, DisplayKind::fkNumeric, DisplayKind::fkDateTime,
                             DisplayKind::fkBoolean}) {
      const DisplayFormat format{kind, text, QStringLiteral(","), QString()};
      Guarded([&] { FormatDisplayValue(value, format, *settings); });
      Guarded([&] { FormatDisplayValue(text, format, *settings); });
    }
  }
  Guarded([&] { StrToInt(text); });
  Guarded([&] { StrToFloat(text); });
  Guarded([&] { CInt(text); });
  parseInt(text, static_cast<int>(size % 40));
  parseFloat(text);
  return 0;
}
