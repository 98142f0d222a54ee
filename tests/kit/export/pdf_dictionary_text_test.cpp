// Edits of a dictionary's text: only keys of the dictionary's own level count, whatever strings,
// nested dictionaries and arrays hold, and every other byte stays.

#include "kit/export/pdf_dictionary_text.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

TEST(PdfDictionaryText, ReplacesTheNameOfTheOwnLevelOnly) {
  struct Case {
    const char* Before;
    const char* After;  // nullptr: refused, text unchanged
  };
  const Case cases[] = {
      {"<< /Type /Font\n/BaseFont /Arial\n/W [0 [750]] >>",
       "<< /Type /Font\n/BaseFont /NEWTAG+Arial\n/W [0 [750]] >>"},
      {"<</BaseFont/Arial>>", "<</BaseFont/NEWTAG+Arial>>"},
      {"<< /A << /BaseFont /Inner >> /BaseFont /Outer >>",
       "<< /A << /BaseFont /Inner >> /BaseFont /NEWTAG+Arial >>"},
      {"<< /K [ /BaseFont /Listed ] /BaseFont /Own >>",
       "<< /K [ /BaseFont /Listed ] /BaseFont /NEWTAG+Arial >>"},
      {"<< /T (a /BaseFont /X \\) (nested) ) /H <2F42> /BaseFont /Own >>",
       "<< /T (a /BaseFont /X \\) (nested) ) /H <2F42> /BaseFont /NEWTAG+Arial >>"},
      {"<< % /BaseFont /Commented\n/BaseFont /Own >>",
       "<< % /BaseFont /Commented\n/BaseFont /NEWTAG+Arial >>"},
      {"<< /BaseFontName /Other >>", nullptr},
      {"<< /A << /BaseFont /Inner >> >>", nullptr},
      {"<< /BaseFont 5 0 R >>", nullptr},
      {"<< /Type /Font >> /BaseFont /After", nullptr},
  };
  for (const Case& c : cases) {
    QByteArray text(c.Before);
    const bool replaced = ReplaceTopLevelName(text, "/BaseFont", "/NEWTAG+Arial");
    EXPECT_EQ(replaced, c.After != nullptr) << c.Before;
    EXPECT_EQ(text, QByteArray(c.After ? c.After : c.Before)) << c.Before;
  }
}

TEST(PdfDictionaryText, KeysAndFirstEntry) {
  const QByteArray trailer = "<<\n/Size 9\n/Info << /Prev 3 >>\n/Root 2 0 R\n>>";
  EXPECT_TRUE(HasTopLevelKey(trailer, "/Root"));
  EXPECT_FALSE(HasTopLevelKey(trailer, "/Prev"));
  EXPECT_FALSE(HasTopLevelKey(trailer, "/Roo"));
  const QByteArray updated = WithFirstEntry(trailer, "/Prev", "1234");
  EXPECT_EQ(updated, "<< /Prev 1234\n/Size 9\n/Info << /Prev 3 >>\n/Root 2 0 R\n>>");
  EXPECT_TRUE(HasTopLevelKey(updated, "/Prev"));
}

// A value is read whole, whatever its type: references with their generation and "R",
// containers with what they hold; a key without a value gives an empty text.
TEST(PdfDictionaryText, ValuesOfTheOwnLevel) {
  struct Case {
    const char* Dictionary;
    const char* Key;
    const char* Value;  // nullptr: the key is missing
  };
  const Case cases[] = {
      {"<< /Size 9 /Root 2 0 R >>", "/Root", "2 0 R"},
      {"<</Root 12 0 R/Size 9>>", "/Root", "12 0 R"},
      {"<< /Size 9 /Root 2 0 R >>", "/Size", "9"},
      {"<< /Count 3 /Kids [1 0 R [2] (a]) <5D>] /X 1 >>", "/Kids", "[1 0 R [2] (a]) <5D>]"},
      {"<< /A << /B /C /D << >> >> /E 1 >>", "/A", "<< /B /C /D << >> >>"},
      {"<< /T (a \\) b) /U 1 >>", "/T", "(a \\) b)"},
      {"<< /H <414243>/N /Name/Other 1 >>", "/N", "/Name"},
      {"<< /H <414243>/N /Name/Other 1 >>", "/H", "<414243>"},
      {"<< /E >>", "/E", ""},
      {"<< /A << /Root 1 0 R >> >>", "/Root", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<QByteArray> value = TopLevelValue(c.Dictionary, c.Key);
    EXPECT_EQ(value.has_value(), c.Value != nullptr) << c.Dictionary << " " << c.Key;
    if (value && c.Value) EXPECT_EQ(*value, QByteArray(c.Value)) << c.Dictionary << " " << c.Key;
  }
}

// A value is replaced whole, every other byte staying; a missing key becomes the first entry.
TEST(PdfDictionaryText, SetsValues) {
  struct Case {
    const char* Before;
    const char* Key;
    const char* Value;
    const char* After;
  };
  const Case cases[] = {
      {"<< /Size 9 /Root 2 0 R >>", "/Size", "12", "<< /Size 12 /Root 2 0 R >>"},
      {"<< /Info 1 0 R>>", "/Info", "(x)", "<< /Info (x)>>"},
      {"<</Annots [1 0 R]/Type/Page>>", "/Annots", "[1 0 R 5 0 R]",
       "<</Annots [1 0 R 5 0 R]/Type/Page>>"},
      {"<< /VP << /A /B >> /Z 1 >>", "/VP", "<< /PrintScaling /None >>",
       "<< /VP << /PrintScaling /None >> /Z 1 >>"},
      {"<< /Type /Catalog >>", "/Outlines", "7 0 R", "<< /Outlines 7 0 R /Type /Catalog >>"},
      {"<< /A << /Outlines 1 0 R >> >>", "/Outlines", "7 0 R",
       "<< /Outlines 7 0 R /A << /Outlines 1 0 R >> >>"},
  };
  for (const Case& c : cases) {
    QByteArray text(c.Before);
    SetTopLevelValue(text, c.Key, c.Value);
    EXPECT_EQ(text, QByteArray(c.After)) << c.Before;
  }
}

}  // namespace
}  // namespace zarvel
