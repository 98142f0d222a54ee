/*
 * Checks the text functions scripts call: cutting and joining by position, searching, trimming,
 * changing case, replacing, and converting characters to codes. Positions count from one, and the
 * Pascal-style functions bend odd ranges to what the text holds, whereas the Basic ones raise on a
 * start below one or a negative count. Cyrillic samples make sure that letters are handled as
 * characters, not as bytes of an encoding.
 */
#include "kit/script/library/text_functions.h"
#include "kit/script/library/library_error.h"

#include "library_test_util.h"

namespace zarvel::script::lib {
namespace {

// Copy and its kin are what templates cut field texts with; out-of-range positions must give what
// is there instead of failing the report.
TEST(TextFunctionsTest, CopyDeleteInsertTakePositionsFromOneAndClampRanges) {
  struct Case {
    const char* what;
    // Filled in while the table is built, so every call has run before the first comparison and
    // what names the row that failed.
    QString result;
    QString expected;
  };
  // Copy moves a start below 1 up to 1 and keeps the full count, so (0, 2) gives He and not H.
  // Delete does not do this: a start of 0 leaves the text alone. Insert puts the new text before
  // the given position and clamps it at both ends.
  const Case cases[] = {
      {"Copy inside", Copy("Hello", 2, 3), "ell"},
      {"Copy past the end", Copy("Hello", 4, 100), "lo"},
      {"Copy from past the end", Copy("Hello", 6, 1), ""},
      {"Copy from below 1", Copy("Hello", 0, 2), "He"},
      {"Copy negative count", Copy("Hello", 2, -1), ""},
      {"Copy of Cyrillic", Copy("Привет", 3, 2), "ив"},
      {"Delete inside", Delete("Hello", 2, 2), "Hlo"},
      {"Delete past the end", Delete("Hello", 4, 10), "Hel"},
      {"Delete at 0 changes nothing", Delete("Hello", 0, 2), "Hello"},
      {"Delete past the text", Delete("Hello", 6, 1), "Hello"},
      {"Insert inside", Insert("XY", "Hello", 3), "HeXYllo"},
      {"Insert below 1", Insert("XY", "Hello", -5), "XYHello"},
      {"Insert past the end", Insert("XY", "Hello", 99), "HelloXY"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(TextFunctionsTest, PosAndLength) {
  // The sought text comes first. Positions start at 1, which leaves 0 free to mean not found.
  EXPECT_EQ(Pos("ll", "Hello"), 3);
  EXPECT_EQ(Pos("x", "Hello"), 0);
  EXPECT_EQ(Pos("", "Hello"), 0);
  EXPECT_EQ(Pos("H", "Hello"), 1);
  EXPECT_EQ(Length(""), 0);
  // Six letters, although they take twelve bytes in UTF-8.
  EXPECT_EQ(Length("Привет"), 6);
}

TEST(TextFunctionsTest, TrimRemovesSpacesAndControlCharactersOnly) {
  // The control character near the end has blanks on both sides, so trimming must remove a mixed
  // run and not just the outer blanks; the blank between a and b stays.
  const QString text = QStringLiteral(" \t\r\n a b \x01 ");
  EXPECT_EQ(Trim(text), "a b");
  EXPECT_EQ(TrimLeft(text), QStringLiteral("a b \x01 "));
  EXPECT_EQ(TrimRight(text), QStringLiteral(" \t\r\n a b"));
  // A no-break space is text, not padding.
  EXPECT_EQ(Trim(QStringLiteral("\u00A0x")), QStringLiteral("\u00A0x"));
}

TEST(TextFunctionsTest, CaseChangesCoverCyrillic) {
  // The letter ё lies outside the contiguous Cyrillic range а to я, so shifting codes by a fixed
  // offset would miss it.
  EXPECT_EQ(UpperCase("Счёт abc"), "СЧЁТ ABC");
  EXPECT_EQ(LowerCase("СЧЁТ ABC"), "счёт abc");
  EXPECT_EQ(AnsiUpperCase("ё"), "Ё");
  EXPECT_EQ(UCase("x"), "X");
  EXPECT_EQ(LCase("X"), "x");
}

TEST(TextFunctionsTest, StringReplaceFlags) {
  EXPECT_EQ(StringReplace("a-A-a", "a", "b", 0), "b-A-a");
  EXPECT_EQ(StringReplace("a-A-a", "a", "b", rfReplaceAll), "b-A-b");
  // Ignoring case does not imply replacing all: without rfReplaceAll the work stops after the
  // first match.
  EXPECT_EQ(StringReplace("a-A-a", "a", "b", rfIgnoreCase), "b-A-a");
  EXPECT_EQ(StringReplace("a-A-a", "a", "b", rfReplaceAll | rfIgnoreCase), "b-b-b");
  EXPECT_EQ(StringReplace("Ёлка ёлка", "ёлка", "ель", rfReplaceAll | rfIgnoreCase), "ель ель");
  // The replacement is not searched again.
  EXPECT_EQ(StringReplace("aa", "a", "aa", rfReplaceAll), "aaaa");
  EXPECT_EQ(StringReplace("abc", "", "x", rfReplaceAll), "abc");
}

TEST(TextFunctionsTest, ChrOrdAndQuotedStr) {
  EXPECT_EQ(Chr(65), "A");
  EXPECT_EQ(Chr(0x0411), "Б");
  // A code above 0xFFFF needs a surrogate pair in a QString, hence two units for one character.
  EXPECT_EQ(Chr(0x1F600).size(), 2);
  EXPECT_THROW(Chr(-1), LibraryError);
  // Unicode ends at 0x10FFFF, so this is the first code past it.
  EXPECT_THROW(Chr(0x110000), LibraryError);
  EXPECT_EQ(Ord("A"), 65);
  // Just the first character counts; the rest of the text is ignored.
  EXPECT_EQ(Ord("Ёж"), 0x0401);
  EXPECT_THROW(Ord(""), LibraryError);
  // The inner quote is doubled, so the result can stand as a Pascal string literal.
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(QuotedStr(""), "''");
}

TEST(TextFunctionsTest, BasicMidLeftRightRaiseOnNegativeArgumentsLikeBasic) {
  // Without a count Mid runs to the end of the text.
  EXPECT_EQ(Mid("Hello", 2), "ello");
  EXPECT_EQ(Mid("Hello", 2, 2), "el");
  EXPECT_EQ(Mid("Hello", 9), "");
  EXPECT_EQ(Mid("Hello", 4, 9), "lo");
  EXPECT_EQ(Left("Hello", 2), "He");
  // A count larger than the text is no error; it gives the whole text.
  EXPECT_EQ(Left("Hello", 9), "Hello");
  EXPECT_EQ(Right("Hello", 2), "lo");
  EXPECT_EQ(Right("Hello", 9), "Hello");
  EXPECT_EQ(Len("Hello"), 5);
  // Copy accepts a start of 0 and moves it to 1, but Mid refuses it.
  EXPECT_THROW(Mid("Hello", 0), LibraryError);
  EXPECT_THROW(Mid("Hello", 1, -1), LibraryError);
  EXPECT_THROW(Left("Hello", -1), LibraryError);
  EXPECT_THROW(Right("Hello", -1), LibraryError);
}

}  // namespace
}  // namespace zarvel::script::lib
