// The RTF reader: what a document shows and how, and input it must survive.

#include "kit/draw/rtf_reader.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace zarvel {
namespace {

QString Plain(const QByteArray& rtf) {
  QTextDocument document;
  EXPECT_TRUE(ReadRtf(rtf, document));
  return document.toPlainText();
}

// The character format at the first occurrence of `text`.
QTextCharFormat FormatAt(QTextDocument& document, const QString& text) {
  QTextCursor cursor = document.find(text);
  EXPECT_FALSE(cursor.isNull()) << text.toStdString();
  cursor.setPosition(cursor.selectionStart() + 1);
  return cursor.charFormat();
}

TEST(RtfReader, Text) {
  struct Case {
    const char* Rtf;
    const char* Plain;
  };
  const Case cases[] = {
      {R"({\rtf1 Hello\par World})", "Hello\nWorld"},
      // Escaped braces and backslash; the blank after a control word belongs to it.
      {R"({\rtf1 \{a\}\\ \b b\b0  c})", "{a}\\ b c"},
      // Code page bytes: Windows-1251 from \ansicpg and from a font's character set.
      {R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", "При"},
      {R"({\rtf1{\fonttbl{\f0\fcharset204 Arial;}{\f1\fcharset0 Arial;}}\f0 \'e4\f1 \'e4})", "дä"},
      // Unicode with its replacement characters skipped (\uc1 by default, \uc2 set).
      {R"({\rtf1 \u1084?\u1080?\uc2\u1088\'3f\'3fx})", "мирx"},
      {R"({\rtf1 \u-3913?})", "\uF0B7"},
      // Unknown words and every "\*" group are skipped, their text too; fields show their result.
      {R"({\rtf1 a\unknownword42 b{\*\mystery hidden}c{\stylesheet{\s1 Normal;}}d})", "abcd"},
      {R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt shown}}})", "shown"},
      // A line break is no new paragraph, though plain text shows both as a new line.
      {R"({\rtf1 {\info{\title T}}one\line two\tab three})", "one\ntwo\tthree"},
      // Text after the document's group ends is not part of it.
      {R"({\rtf1 inside}outside)", "inside"},
      // Input that ends early keeps what was read.
      {R"({\rtf1 cut {\b short)", "cut short"},
  };
  for (const Case& c : cases) EXPECT_EQ(Plain(c.Rtf), QString::fromUtf8(c.Plain)) << c.Rtf;
}

TEST(RtfReader, CharacterAndParagraphFormats) {
  QTextDocument document;
  ASSERT_TRUE(ReadRtf(
      R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Times New Roman;}}{\colortbl ;\red255\green0\blue0;}
\pard\qc\f1\fs40 Title\par
\pard\li720\fi-360\ri144\f0\fs20 Plain \b bold\b0  \i italic\i0  \ul under\ulnone  \strike gone\strike0  \cf1 red\cf0  x\super 2\nosupersub\par
\pard\qr right\par\pard\qj justified\par})",
      document, 2));
  const QTextCharFormat title = FormatAt(document, QStringLiteral("Title"));
  EXPECT_EQ(title.fontFamilies().toStringList(), QStringList{"Times New Roman"});
  // 20 points are 26.67 pixels at 96 dots per inch, doubled by the scale.
  EXPECT_EQ(title.property(QTextFormat::FontPixelSize).toInt(), 53);
  EXPECT_EQ(document.findBlockByNumber(0).blockFormat().alignment(), Qt::AlignHCenter);
  EXPECT_EQ(FormatAt(document, QStringLiteral("bold")).fontWeight(), QFont::Bold);
  EXPECT_NE(FormatAt(document, QStringLiteral("Plain")).fontWeight(), QFont::Bold);
  EXPECT_TRUE(FormatAt(document, QStringLiteral("italic")).fontItalic());
  EXPECT_TRUE(FormatAt(document, QStringLiteral("under")).fontUnderline());
  EXPECT_TRUE(FormatAt(document, QStringLiteral("gone")).fontStrikeOut());
  EXPECT_EQ(FormatAt(document, QStringLiteral("red")).foreground().color(), QColor(Qt::red));
  EXPECT_EQ(FormatAt(document, QStringLiteral("x2")).verticalAlignment(),
            QTextCharFormat::AlignNormal);
  const QTextBlockFormat indented = document.findBlockByNumber(1).blockFormat();
  // Twips: 720 are half an inch, 48 pixels, doubled.
  EXPECT_DOUBLE_EQ(indented.leftMargin(), 96);
  EXPECT_DOUBLE_EQ(indented.textIndent(), -48);
  EXPECT_DOUBLE_EQ(indented.rightMargin(), 19.2);
  EXPECT_EQ(document.findBlockByNumber(2).blockFormat().alignment(), Qt::AlignRight);
  EXPECT_EQ(document.findBlockByNumber(3).blockFormat().alignment(), Qt::AlignJustify);
}

TEST(RtfReader, Tables) {
  QTextDocument document;
  ASSERT_TRUE(ReadRtf(R"({\rtf1 Before\par
\trowd\cellx1440\cellx2880\cellx4320\pard\intbl A\cell B\cell C\cell\row
\trowd\cellx1440\cellx2880\cellx4320\pard\intbl 1\cell 2\cell 3\cell\row
\pard After\par})",
                      document));
  QTextTable* table = nullptr;
  for (QTextBlock block = document.begin(); block.isValid() && !table; block = block.next())
    table = QTextCursor(block).currentTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rows(), 2);
  EXPECT_EQ(table->columns(), 3);
  const auto cellText = [table](int row, int column) {
    QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
    cursor.setPosition(table->cellAt(row, column).lastPosition(), QTextCursor::KeepAnchor);
    return cursor.selectedText();
  };
  EXPECT_EQ(cellText(0, 0), "A");
  EXPECT_EQ(cellText(0, 2), "C");
  EXPECT_EQ(cellText(1, 1), "2");
  EXPECT_TRUE(document.toPlainText().startsWith(QStringLiteral("Before")));
  EXPECT_TRUE(document.toPlainText().endsWith(QStringLiteral("After\n")) ||
              document.toPlainText().endsWith(QStringLiteral("After")));
}

// Data that is no RTF reads as nothing; hostile nesting and huge numbers are survived.
TEST(RtfReader, SurvivesWhatIsNoDocument) {
  QTextDocument document;
  EXPECT_FALSE(ReadRtf("plain text", document));
  EXPECT_TRUE(document.isEmpty());
  const QByteArray deep =
      "{\\rtf1 " + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "}";
  EXPECT_EQ(Plain(deep), "x");
  EXPECT_TRUE(Plain(R"({\rtf1\fs99999999999999 \cf99 \f77 \u99999999 \'zz y})").endsWith(u'y'));
}

}  // namespace
}  // namespace zarvel
