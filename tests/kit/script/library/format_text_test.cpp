/*
 * Checks printf-like formatting, in which percent items take their values from a list of variants.
 * An item may name its argument by index or take its width or precision from the list, and the
 * locale settings supply the separators. A value that does not suit its item raises a LibraryError
 * whose message quotes the whole pattern.
 */
#include "kit/script/library/format_text.h"
#include "kit/script/library/library_error.h"

#include "library_test_util.h"

namespace zarvel::script::lib {
namespace {

using testing::English;
using testing::Russian;

TEST(FormatTextTest, ItemsWidthsPrecisionsAndIndexes) {
  struct Case {
    const char* pattern;
    QVariantList args;
    const char* expected;
  };
  // After an explicit index the next plain item goes on from there: in %1:s %0:s %s the last item
  // follows index 0 and takes argument 1, giving b a b. A star uses up an argument before the
  // value, so {4, 7} is width 4 and value 7. For %e the precision counts all significant digits:
  // .3 gives 1.23, and without one there are 15.
  const Case cases[] = {
      {"%d", {42}, "42"},
      {"%5d|", {42}, "   42|"},
      {"%-5d|", {42}, "42   |"},
      {"%.4d", {-5}, "-0005"},
      {"%d", {2.0}, "2"},
      {"%d", {QString("17")}, "17"},
      {"%u", {7}, "7"},
      {"%x", {255}, "FF"},
      {"%.4x", {255}, "00FF"},
      {"%f", {3.14159}, "3.14"},
      {"%.3f", {2.0005}, "2.001"},
      {"%.0f", {2.5}, "3"},
      {"%.2f", {-0.001}, "0.00"},
      {"%8.2f|", {-1.5}, "   -1.50|"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%.0n", {-1234.5}, "-1,235"},
      {"%e", {1234.5}, "1.23450000000000E+003"},
      {"%.3e", {-0.000123456}, "-1.23E-004"},
      {"%g", {0.5}, "0.5"},
      {"%g", {1e20}, "1E20"},
      {"%.3g", {1234.5}, "1.23E3"},
      {"%s", {QString("abc")}, "abc"},
      {"%.2s", {QString("abc")}, "ab"},
      {"%-4s|", {QString("ab")}, "ab  |"},
      {"%s", {1.5}, "1.5"},
      {"%s and %s", {QString("a"), QString("b")}, "a and b"},
      {"%1:s %0:s %s", {QString("a"), QString("b")}, "b a b"},
      {"%*d|", {4, 7}, "   7|"},
      {"%.*f", {1, 2.25}, "2.3"},
      {"100%%", {}, "100%"},
      {"%D %S", {1, QString("x")}, "1 x"},
      {"no items", {}, "no items"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Format(c.pattern, c.args, English()), c.expected) << c.pattern;
  // The pattern's point marks the precision and does not change with the locale; the point in the
  // output does.
  EXPECT_EQ(Format("%.2f", {1.5}, Russian()), "1,50");
  EXPECT_EQ(Format("%n", {1234.5}, Russian()), QStringLiteral("1\u00A0234,50"));
}

TEST(FormatTextTest, MissingOrWrongArgumentsRaiseAClearError) {
  struct Case {
    const char* pattern;
    QVariantList args;
  };
  // Conversions must be exact: 2.0 passes for %d, but 2.5 is refused instead of rounded, and True
  // is no number for %f. A minus in the pattern aligns to the left, whereas a negative width
  // passed through a star is an error.
  const Case cases[] = {
      {"%d", {}},                 // an empty argument list
      {"%s %s", {QString("a")}},  // one short
      {"%d", {2.5}},              // a fraction for an integer
      {"%d", {QString("abc")}},   // a text that is no number
      {"%f", {QString("abc")}},
      {"%f", {true}},
      {"%q", {1}},  // no such type
      {"%", {1}},   // nothing after the percent sign
      {"%5", {1}},
      {"%2:d", {1}},                  // index past the arguments
      {"%*d", {qint64(1) << 40, 1}},  // a width no report needs
      {"%*d", {-3, 1}},
  };
  for (const Case& c : cases) {
    try {
      Format(c.pattern, c.args, English());
      // Reached when Format did not throw. The failure is recorded without leaving the loop, so
      // the remaining rows still run.
      ADD_FAILURE() << c.pattern << " gave no error";
    } catch (const LibraryError& error) {
      // The message carries the complete pattern, which lets a report's author find the failing
      // call.
      EXPECT_EQ(error.Message(),
                QStringLiteral("Format '%1' invalid or incompatible with argument").arg(c.pattern));
    }
  }
}

}  // namespace
}  // namespace zarvel::script::lib
