// HTML: one file checked by Python's html parser.

#include "export_sample.h"
#include "table_sample.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zarvel {
namespace {

// Fails on tags closed out of order or left open; reports pages, texts, links and pictures.
const char* kReadHtml = R"(
import json, re, sys
from html.parser import HTMLParser
VOID = {'meta', 'img', 'br', 'link', 'hr', 'input'}
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.texts, self.links, self.images, self.pages, self.doctype = [], [], [], [], [], False
    def handle_decl(self, d): self.doctype = d.lower() == 'doctype html'
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag not in VOID: self.stack.append(tag)
        if tag == 'a': self.links.append(a['href'])
        if tag == 'img': self.images.append(a['src'][:30])
        if tag == 'div' and a.get('class') == 'page':
            self.pages.append(float(re.search(r'width:([0-9.]+)px', a['style']).group(1)))
    def handle_endtag(self, tag):
        if not self.stack or self.stack.pop() != tag: raise SystemExit('misnested </%s>' % tag)
    def handle_data(self, d):
        if d.strip() and self.stack and self.stack[-1] in ('div', 'a', 'span'): self.texts.append(d.strip())
p = P()
p.feed(open(sys.argv[1], encoding='utf-8').read())
p.close()
if p.stack: raise SystemExit('unclosed %s' % p.stack)
print(json.dumps({'doctype': p.doctype, 'pages': p.pages, 'texts': p.texts, 'links': p.links,
                  'images': p.images}, ensure_ascii=False))
)";

// Runs the parser script on the file and turns its JSON report into an object. A misnested or
// unclosed tag ends the script with a message instead of JSON. The expectation then fails without
// stopping the test, since a function that returns a value cannot use ASSERT, and text that is not
// JSON parses to an empty object.
QJsonObject ReadHtml(const QString& file) {
  const QString out = test::RunPython(QString::fromUtf8(kReadHtml), {file});
  EXPECT_FALSE(out.startsWith(QStringLiteral("FAILED"))) << out.toStdString();
  return QJsonDocument::fromJson(out.toUtf8()).object();
}

// Pages in order at their paper width (an A4 page fits a browser window without scrolling
// sideways), texts escaped, links to the web and to pages of the file, pictures in the
// "name.files" folder.
TEST(HtmlExport, PagesTextsLinksAndPictureFolder) {
  test::ExportSample sample(3);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("report.html"));
  // Index 6 selects the HTML filter.
  ASSERT_TRUE(test::ExportToFile(*sample.Pages, 6, file));
  const QJsonObject h = ReadHtml(file);
  EXPECT_TRUE(h["doctype"].toBool());
  const QJsonArray pages = h["pages"].toArray();
  ASSERT_EQ(pages.size(), 3);
  // CSS counts 96 pixels to the inch: 210 mm / 25.4 * 96 = 793.70 for portrait, and 297 mm gives
  // 1122.52 for landscape.
  EXPECT_NEAR(pages[0].toDouble(), 793.7, 0.1);
  EXPECT_NEAR(pages[1].toDouble(), 1122.5, 0.1) << "page 2 is landscape";
  const QStringList texts = h["texts"].toVariant().toStringList();
  // The list counts whole strings, so each occurrence must sit unbroken in a single element.
  EXPECT_EQ(texts.count(QStringLiteral("Привет, мир")), 3);
  EXPECT_TRUE(texts.contains(QStringLiteral("Страница 3")));
  const QStringList links = h["links"].toVariant().toStringList();
  // Links come in document order and only the first three are compared: the web address stays as
  // it is, jumps inside the report become fragments naming the target page.
  EXPECT_EQ(links.mid(0, 3), (QStringList{"https://example.com/", "#page2", "#page3"}));
  EXPECT_EQ(h["images"].toArray().size(), 3);
  EXPECT_EQ(h["images"].toArray()[0].toString(), "report.files/img1.png");
  // The parser sees only the src attributes and never opens the pictures, so the file on disk is
  // checked separately.
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("report.files/img3.png"))));
}

TEST(HtmlExport, EmbeddedPicturesAndEscapedText) {
  test::TableSample table(1, 1);
  test::ExportSample sample(1);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("report.html"));
  ASSERT_TRUE(test::ExportToFile(*sample.Pages, 6, file, {"EmbedPictures=true"}));
  // The script cuts each src to 30 characters; this prefix has 22, so it survives the cut.
  EXPECT_TRUE(
      ReadHtml(file)["images"].toArray()[0].toString().startsWith("data:image/png;base64,"));
  EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("report.files"))).exists());

  const QString invoice = dir.filePath(QStringLiteral("invoice.html"));
  ASSERT_TRUE(test::ExportToFile(*table.Pages, 6, invoice));
  // The parser resolves character references before reporting text, so the quotes are compared in
  // plain form however the file writes them.
  EXPECT_TRUE(ReadHtml(invoice)["texts"].toVariant().toStringList().contains(
      QStringLiteral("Чай; \"Слон\"")));
}

}  // namespace
}  // namespace zarvel
