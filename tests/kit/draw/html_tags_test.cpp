// Simple HTML tags in text objects: what is shown, and which pieces get which format.

#include "kit/draw/html_tags.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

// The format of the shown character at `position` (an empty format outside every piece).
QTextCharFormat FormatAt(const TaggedText& tagged, int position) {
  for (const QTextLayout::FormatRange& range : tagged.Formats)
    if (position >= range.start && position < range.start + range.length) return range.format;
  return {};
}

TEST(HtmlTags, ShownText) {
  struct Case {
    const char* Text;
    const char* Shown;
  };
  const Case cases[] = {
      {"<b>bold</b> and <I>italic</I>", "bold and italic"},
      {"H<sub>2</sub>O x<sup>2</sup>", "H2O x2"},
      {"<font color=\"#FF0000\">red</font>", "red"},
      {"&lt;b&gt; is a tag &amp; more&nbsp;", "<b> is a tag & more\u00A0"},
      // Unknown and broken tags stay as written.
      {"<p>para</p> <bx>", "<p>para</p> <bx>"},
      {"a < b and <b unclosed", "a < b and <b unclosed"},
      {"line one\r\n<b>line two</b>", "line one\r\nline two"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseHtmlTags(QString::fromUtf8(c.Text)).Plain, QString::fromUtf8(c.Shown));
}

TEST(HtmlTags, Formats) {
  const TaggedText t =
      ParseHtmlTags(QStringLiteral("a<b>b<i>c</i></b><u>d</u><s>e</s><sub>f</sub><sup>g</sup>"
                                   "<font color=\"#0000FF\">h<font color=255>i</font>j</font><font "
                                   "color=\"nonsense\">k</font>"));
  ASSERT_EQ(t.Plain, "abcdefghijk");
  EXPECT_EQ(FormatAt(t, 0), QTextCharFormat());
  EXPECT_EQ(FormatAt(t, 1).fontWeight(), QFont::Bold);
  EXPECT_EQ(FormatAt(t, 2).fontWeight(), QFont::Bold);
  EXPECT_TRUE(FormatAt(t, 2).fontItalic());
  EXPECT_FALSE(FormatAt(t, 1).fontItalic());
  EXPECT_TRUE(FormatAt(t, 3).fontUnderline());
  EXPECT_TRUE(FormatAt(t, 4).fontStrikeOut());
  EXPECT_EQ(FormatAt(t, 5).verticalAlignment(), QTextCharFormat::AlignSubScript);
  EXPECT_EQ(FormatAt(t, 6).verticalAlignment(), QTextCharFormat::AlignSuperScript);
  EXPECT_EQ(FormatAt(t, 7).foreground().color(), QColor(0, 0, 255));
  // A stored colour number is red in its low byte; closing the inner tag restores the outer one.
  EXPECT_EQ(FormatAt(t, 8).foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(FormatAt(t, 9).foreground().color(), QColor(0, 0, 255));
  EXPECT_FALSE(FormatAt(t, 10).foreground().color().isValid() &&
               FormatAt(t, 10).hasProperty(QTextFormat::ForegroundBrush));
}

// A tag left open runs to the end; a closing tag without an opening one changes nothing.
TEST(HtmlTags, UnbalancedTags) {
  const TaggedText t = ParseHtmlTags(QStringLiteral("</b>x<b>y"));
  ASSERT_EQ(t.Plain, "xy");
  EXPECT_NE(FormatAt(t, 0).fontWeight(), QFont::Bold);
  EXPECT_EQ(FormatAt(t, 1).fontWeight(), QFont::Bold);
}

}  // namespace
}  // namespace zarvel
