/*
 * Writes prepared reports as XML text and opens them in a preview window for tests. The page and
 * memo helpers return UTF-8 fragments, which the two report builders join between a fixed head and
 * tail. The fixture loads such bytes, builds a window over the loaded report and pages, and brings
 * it to zoom 1 on page 0. Objects are placed relative to the page margins, so a test turns their
 * coordinates into paper positions before using them.
 */
#include "preview_sample.h"

#include "fp3/preview_pages.h"
#include "fr3/classes/report.h"

#include <QTest>

#include <gtest/gtest.h>

namespace zarvel::test {

namespace {

// Must match the 5 in PageStart's margins: 5 mm at 3.77953 pixels per mm is about 18.9 pixels.
constexpr double kMargin = 5 * 3.77953;

// Text and url go into the attributes unescaped, so callers must pass text that is already valid
// there.
QByteArray Memo(const char* name, int left, int top, int width, int height, const QString& text,
                const char* url = nullptr) {
  QString memo = QStringLiteral(
                     "<TfrxMemoView Name=\"%1\" Left=\"%2\" Top=\"%3\" Width=\"%4\" Height=\"%5\" "
                     "ParentFont=\"False\" Font.Charset=\"1\" Font.Color=\"0\" Font.Height=\"-13\" "
                     "Font.Name=\"Arial\" Font.Style=\"0\" Frame.Typ=\"15\" Text=\"%6\"")
                     .arg(QString::fromLatin1(name))
                     .arg(left)
                     .arg(top)
                     .arg(width)
                     .arg(height)
                     .arg(text);
  if (url) memo += QStringLiteral(" URL=\"%1\"").arg(QString::fromLatin1(url));
  return (memo + QStringLiteral("/>")).toUtf8();
}

QByteArray PageStart() {
  return "<TfrxReportPage PaperWidth=\"100\" PaperHeight=\"150\" PaperSize=\"256\" "
         "LeftMargin=\"5\" RightMargin=\"5\" TopMargin=\"5\" BottomMargin=\"5\">";
}

QByteArray Head(int number) {
  return Memo("Head", 0, 0, 300, 24, QStringLiteral("Страница %1").arg(number));
}

}  // namespace

QByteArray SampleReport() {
  QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<preparedreport><previewpages>";
  for (int number = 1; number <= 6; ++number) {
    xml += PageStart() + Head(number);
    if (number == 1) {
      xml += Memo("ToPage4", 0, 40, 150, 20, QStringLiteral("to page 4"), "@4");
      xml += Memo("ToAnchor", 0, 70, 150, 20, QStringLiteral("to the anchor"), "#target");
      xml += Memo("Web", 0, 100, 150, 20, QStringLiteral("web"), "https://example.org/path");
      xml += Memo("Odd", 0, 130, 150, 20, QStringLiteral("odd link"), "xyz:run");
      // The start tag stays open so that InGroup becomes the header's child.
      xml +=
          "<TfrxGroupHeader Name=\"Group\" Left=\"0\" Top=\"200\" Width=\"340\" Height=\"30\" "
          "DrillDown=\"True\" DrillName=\"G1\">";
      xml += Memo("InGroup", 10, 5, 150, 20, QStringLiteral("Group 1"));
      xml += "</TfrxGroupHeader>";
    } else if (number == 3) {
      // The three needle texts differ in case and word ending: "needle" is found three times
      // ignoring case, twice as lower case.
      xml += Memo("Needle3", 50, 300, 200, 20, QStringLiteral("needle in a haystack"));
    } else if (number == 5) {
      xml += Memo("Needles5", 50, 100, 200, 20, QStringLiteral("needles everywhere"));
      xml += Memo("Needle5", 50, 400, 200, 20, QStringLiteral("Needle"));
    }
    xml += "</TfrxReportPage>";
  }
  // Page numbers here count from 0, so page 4 is the one built when number is 5.
  xml +=
      "</previewpages>"
      "<anchors><item text=\"target\" page=\"4\" top=\"300\"/></anchors>"
      "<outline><item text=\"Part A\" page=\"0\" top=\"0\">"
      "<item text=\"Section\" page=\"2\" top=\"250\"/></item>"
      "<item text=\"Part B\" page=\"4\" top=\"380\"/></outline>"
      "</preparedreport>\n";
  return xml;
}

QByteArray PlainReport(int pages) {
  QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<preparedreport><previewpages>";
  for (int number = 1; number <= pages; ++number)
    xml += PageStart() + Head(number) + "</TfrxReportPage>";
  return xml + "</previewpages></preparedreport>\n";
}

// For ToPage4 (0, 40, 150, 20) this gives about (93.9, 68.9).
QPointF OnPaper(double left, double top, double width, double height) {
  return {kMargin + left + width / 2, kMargin + top + height / 2};
}

PreviewFixture::PreviewFixture(const QByteArray& report, QSize size)
    : Loaded(LoadPreparedBytes(report)),
      Window(std::make_unique<PreviewWindow>(*Loaded.Report, *Loaded.Pages)) {
  // Set before Init so that an error reported from there on fails the test.
  Window->SetErrorSink([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
  Window->resize(size);
  Window->Init();
  Window->show();
  (void)QTest::qWaitForWindowExposed(Window.get());
  Window->SetZoom(1);
  Window->GoToPage(0);
}

// The window refers to the report and pages in Loaded, so it goes first.
PreviewFixture::~PreviewFixture() { Window.reset(); }

}  // namespace zarvel::test
