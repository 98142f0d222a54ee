/*
 * Runs pairs of shown text and display format through TypeCell and checks the kind, number and
 * format code it leaves in the grid object. The cases form one table walked by a single loop, so a
 * new case is just another row. TypeCell reads the text from the object itself and writes its
 * result there, so the text has to be set before the call.
 */
#include "kit/export/grid/typed_cells.h"

#include <gtest/gtest.h>

namespace zarvel::grid {
namespace {

// Texts as the engine formats them come back as numbers and dates with the equivalent format,
// so sums and sorting work in a spreadsheet; texts the format does not explain stay text.
TEST(TypedCells, ShownTextBecomesTypedValue) {
  using K = DisplayFormat::Kind;
  // Rows that expect CellKind::Text carry 0 and an empty code as fillers, which the loop does not
  // compare.
  struct Case {
    DisplayFormat format;
    QString text;
    CellKind kind;
    // Dates count days, with the time as a fraction: 01.01.2000 is 36526 and 18:00 adds 18/24,
    // giving 36526.75; a time alone, 06:30, is 6.5/24.
    double number;
    // Empty where a number gets no format code, as with "%g" or plain text; the minutes "nn" come
    // back as "mm".
    QString code;
  } cases[] = {
      {{K::Numeric, "%2.2n", ",", " "}, "1 234,50", CellKind::Number, 1234.5, "#,##0.00"},
      {{K::Numeric, "%2.2n", ",", ""}, "-1\u00a0234,50", CellKind::Number, -1234.5, "#,##0.00"},
      {{K::Numeric, "%2.3f", ".", ""}, "3.142", CellKind::Number, 3.142, "0.000"},
      {{K::Numeric, "%d", "", ""}, "17", CellKind::Number, 17, "0"},
      {{K::Numeric, "%g", "", ""}, "0,25", CellKind::Number, 0.25, ""},
      {{K::Numeric, "#,##0.0", ".", ","}, "12,345.6", CellKind::Number, 12345.6, "#,##0.0"},
      {{K::Numeric, "%2.2m", ",", " "}, "12,00 р.", CellKind::Text, 0, ""},
      {{K::Numeric, "%2.2n", ",", " "}, "", CellKind::Text, 0, ""},
      {{K::DateTime, "dd.mm.yyyy", "", ""}, "31.12.2026", CellKind::DateTime, 46387, "dd.mm.yyyy"},
      {{K::DateTime, "dd.mm.yyyy hh:nn", "", ""},
       "01.01.2000 18:00",
       CellKind::DateTime,
       36526.75,
       "dd.mm.yyyy hh:mm"},
      {{K::DateTime, "hh:mm", "", ""}, "06:30", CellKind::DateTime, 0.2708333333333333, "hh:mm"},
      {{K::DateTime, "dd.mm.yyyy", "", ""}, "31.02.2026", CellKind::Text, 0, ""},
      {{K::Text, "", "", ""}, "3,5", CellKind::Number, 3.5, ""},
      {{K::Text, "", "", ""}, "-42", CellKind::Number, -42, ""},
      {{K::Text, "", "", ""}, "007", CellKind::Text, 0, ""},
      {{K::Text, "", "", ""}, "1e5", CellKind::Text, 0, ""},
      {{K::Text, "", "", ""}, "1.234.5", CellKind::Text, 0, ""},
      {{K::Text, "", "", ""}, " 12 ", CellKind::Number, 12, ""},
      {{K::Text, "", "", ""}, "0", CellKind::Number, 0, ""},
      {{K::Text, "", "", ""}, "-0.75", CellKind::Number, -0.75, ""},
      {{K::Text, "", "", ""}, "10.05", CellKind::Number, 10.05, ""},
      {{K::Text, "", "", ""}, "-", CellKind::Text, 0, ""},
      {{K::Text, "", "", ""}, "--1", CellKind::Text, 0, ""},
      {{K::Text, "", "", ""}, "1.", CellKind::Text, 0, ""},
      {{K::Text, "", "", ""}, ".5", CellKind::Text, 0, ""},
      {{K::Text, "", "", ""}, "12a", CellKind::Text, 0, ""},
      {{K::Text, "", "", ""}, "1 000", CellKind::Text, 0, ""},
      {{K::Text, "", "", ""}, "١٢", CellKind::Text, 0, ""},
      {{K::Boolean, "", "", ""}, "1", CellKind::Text, 0, ""},
  };
  for (const Case& c : cases) {
    // A fresh object per case, so no kind or number carries over from the previous row.
    GridObject o;
    o.text = c.text;
    TypeCell(o, c.format);
    SCOPED_TRACE(c.text.toStdString() + " / " + c.format.formatStr.toStdString());
    EXPECT_EQ(o.kind, c.kind);
    if (c.kind == CellKind::Text) continue;
    // A tolerance, since values such as 6.5/24 have no exact binary form.
    EXPECT_NEAR(o.number, c.number, 1e-9);
    EXPECT_EQ(o.numberFormat, c.code);
    EXPECT_EQ(o.text, c.text) << "the shown text is kept for text-only formats";
  }
}

}  // namespace
}  // namespace zarvel::grid
