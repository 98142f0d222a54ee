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

}  // namespace
}  // namespace zarvel
