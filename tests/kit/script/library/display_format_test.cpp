/*
 * Checks how FormatDisplayValue turns a QVariant into text, steered by the kind and format string
 * of a DisplayFormat and by the locale settings passed beside it. A value that does not fit its
 * kind, such as "soon" for a date, comes out as its own text, whereas a bad format string raises
 * LibraryError.
 */
#include "kit/script/library/display_format.h"
#include "kit/script/library/library_error.h"

#include "library_test_util.h"

#include <QDateTime>

namespace zarvel::script::lib {
namespace {

using testing::English;
using testing::Russian;

DisplayFormat Numeric(const char* formatStr, const char* decimal = "", const char* thousand = "") {
  return {DisplayKind::fkNumeric, formatStr, decimal, thousand};
}

TEST(DisplayFormatTest, NumbersByFormatOrPicturePatternWithTheFormatsOwnSeparators) {
  struct Case {
    QVariant value;
    DisplayFormat format;
    const FormatSettings& settings;
    QString expected;
  };
  // A separator named in the format wins over the locale's: "." turns the Russian 1234,50 into
  // 1234.50. In a picture such as #,##0.00 the comma and point only mark places, so "," and " "
  // yield 1 234,50. Text with a decimal comma is read as a number even under English settings.
  const Case cases[] = {
      {1234.5, Numeric("%2.2f"), Russian(), "1234,50"},
      {1234.5, Numeric("%2.2f", "."), Russian(), "1234.50"},
      {1234.5, Numeric("%2.2n", ".", ","), Russian(), "1,234.50"},
      {1234.5, Numeric("%2.2n"), Russian(), QStringLiteral("1\u00A0234,50")},
      {1234.5, Numeric("#,##0.00", ",", " "), English(), "1 234,50"},
      {1234.5, Numeric("%g"), English(), "1234.5"},
      {2.5, Numeric("%d"), English(), "2"},  // integer items round halves to even
      {QString("1234,5"), Numeric("%2.2f"), English(), "1234.50"},
      {QString("00000000000000000000"), Numeric("#,##0.00"), English(),
       "0.00"},  // placeholder data
      {qint64(7), Numeric("000"), English(), "007"},
      {1.5, Numeric(""), Russian(), "1,5"},
      {QString("n/a"), Numeric("%2.2f"), English(), "n/a"},  // not a number: shown as it is
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatDisplayValue(c.value, c.format, c.settings), c.expected)
        << c.format.FormatStr.toStdString();
  EXPECT_THROW(FormatDisplayValue(1.0, Numeric("%q"), English()), LibraryError);
}

TEST(DisplayFormatTest, DatesBooleansTextAndNull) {
  const DisplayFormat date{DisplayKind::fkDateTime, "dd mmmm yyyy", "", ""};
  const DisplayFormat anyDate{DisplayKind::fkDateTime, "", "", ""};
  // The text for False comes first, the one for True second.
  const DisplayFormat yesNo{DisplayKind::fkBoolean, "Нет,Да", "", ""};
  const DisplayFormat noTexts{DisplayKind::fkBoolean, "", "", ""};
  const DisplayFormat text{DisplayKind::fkText, "%2.2f", "", ""};
  EXPECT_EQ(FormatDisplayValue(46370.0, date, Russian()), "14 декабря 2026");
  EXPECT_EQ(FormatDisplayValue(QDate(2026, 12, 14), date, Russian()), "14 декабря 2026");
  EXPECT_EQ(FormatDisplayValue(QDateTime(QDate(2026, 12, 14), QTime(8, 0)), anyDate, Russian()),
            "14.12.2026 08:00:00");
  EXPECT_EQ(FormatDisplayValue(QString("2026-12-14"), date, Russian()), "14 декабря 2026");
  EXPECT_EQ(FormatDisplayValue(QString("00000000000000000000"), date, Russian()),
            "30 декабря 1899");
  EXPECT_EQ(FormatDisplayValue(QString("soon"), date, Russian()), "soon");
  // Far beyond the last day of year 9999, so the number itself is shown.
  EXPECT_EQ(FormatDisplayValue(1e12, date, Russian()), "1000000000000");
  EXPECT_EQ(FormatDisplayValue(true, yesNo, Russian()), "Да");
  EXPECT_EQ(FormatDisplayValue(0, yesNo, Russian()), "Нет");
  EXPECT_EQ(FormatDisplayValue(QString("false"), yesNo, Russian()), "Нет");
  EXPECT_EQ(FormatDisplayValue(QString("1"), yesNo, Russian()), "Да");
  EXPECT_EQ(FormatDisplayValue(QString("maybe"), yesNo, Russian()), "maybe");
  EXPECT_EQ(FormatDisplayValue(true, noTexts, Russian()), "True");
  // The text kind ignores its format string; %2.2f would have given 1,50.
  EXPECT_EQ(FormatDisplayValue(1.5, text, Russian()), "1,5");
  // Null must be caught before any conversion: read as 0 it would show as 0,00, 30 December 1899
  // or the False text.
  for (const DisplayFormat& format : {date, yesNo, text, Numeric("0.00")})
    EXPECT_EQ(FormatDisplayValue(QVariant(), format, Russian()), "");
}

}  // namespace
}  // namespace zarvel::script::lib
