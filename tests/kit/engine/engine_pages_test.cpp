// Page flow through zarvel-cli text: bands split over pages, sub-reports, several report pages and
// pages left out when their data is empty.

#include "engine_test_util.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace zarvel::test {
namespace {

// 50 mm paper with 10 mm margins: 113 pixels a page.
const QString kSmallPage =
    QStringLiteral("PaperWidth=\"210\" PaperHeight=\"50\" PaperSize=\"256\"");

// A template with more report pages after the first (each "<TfrxReportPage ...>...</...>").
QByteArray WithPages(QByteArray fr3, const QString& pages) {
  // The argument is a copy, so the caller's bytes stay as they were. The search text ends in ">",
  // so the closing tags of report pages do not match it; the new pages land after the last
  // existing one, just before the root element closes.
  fr3.replace("</TfrxReport>", (pages + QStringLiteral("\n</TfrxReport>")).toUtf8());
  return fr3;
}

// The three values go in through one arg call, which fills the places in a single pass, so a "%1"
// inside `bands` or `attributes` stays as it is. The fixed attributes are already in the tag:
// passing PaperHeight in `attributes` would repeat it, which XML does not allow.
QString ReportPage(const QString& name, const QString& attributes, const QString& bands) {
  return QStringLiteral(
             "<TfrxReportPage Name=\"%1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" "
             "LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\" %2>%3"
             "</TfrxReportPage>")
      .arg(name, attributes, bands);
}

// The template is written as t.fr3 among the caller's `files`, and `more` follows its path on the
// command line. A caller that passes --data writes the CSV through the same `files` first, to have
// its path.
CliRun Text(Files& files, const QByteArray& fr3, const QStringList& more = {}) {
  return ZarvelCli(QStringList{QStringLiteral("text"), files.Write(QStringLiteral("t.fr3"), fr3)} +
                   more);
}

// The text of object `name` on each page ("" for a page without it), joined when it shows in
// several records of one page.
QStringList TextsByPage(const std::string& out, const QString& name) {
  QStringList pages;
  for (const QString& line : QString::fromStdString(out).split(u'\n')) {
    if (line.startsWith(QStringLiteral("=== page "))) {
      // Each page heading opens an entry, so the list's size is the number of pages printed,
      // whatever `name` is.
      pages << QString();
    } else if (!pages.isEmpty() && line.startsWith(name + QStringLiteral(": "))) {
      // Texts are appended without a separator: "Row 1" and "Row 2" on one page give "Row 1Row 2".
      // The + 2 skips the ": " after the name. Lines before the first page heading are passed
      // over, as there is no entry to append to yet.
      pages.back() += line.mid(name.size() + 2);
    }
  }
  return pages;
}

TEST(EnginePages, SplitBandsGoOnOnTheNextPage) {
  QStringList lines;
  // Numbered lines differ from each other, so a line lost, repeated or moved by the split changes
  // the joined text.
  for (int i = 1; i <= 14; ++i) lines << QStringLiteral("line %1").arg(i);
  const QString text = lines.join(u'\n');
  // The two runs differ in the split attribute alone. The header takes 40 of the page's 113
  // pixels, which leaves 73 for the band, too little for the 14 lines and the object below them.
  const auto fr3 = [&](const char* split) {
    return Template(
        Band(QStringLiteral("TfrxHeader"), QStringLiteral("Header1"), 0, 40, {},
             Memo(QStringLiteral("Title"), QStringLiteral("Title"))) +
            Band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 60, 20,
                 QStringLiteral("RowCount=\"1\" Stretched=\"True\" %1").arg(QLatin1String(split)),
                 Memo(QStringLiteral("Long"), text,
                      QStringLiteral("StretchMode=\"smActualHeight\"")) +
                     QStringLiteral("<TfrxMemoView Name=\"Below\" Left=\"0\" Top=\"20\" "
                                    "Width=\"100\" Height=\"18\" Text=\"end\"/>")),
        {}, kSmallPage);
  };
  Files files;
  // Split: the first lines stay below the header, the rest and the object below follow on the
  // pages after; every line is shown once, in order.
  CliRun run = Text(files, fr3("AllowSplit=\"True\""));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  QStringList longByPage = TextsByPage(run.out, QStringLiteral("Long"));
  // This has to stop the test on failure, as the next lines index the first two pages.
  ASSERT_GE(longByPage.size(), 2) << run.out;
  EXPECT_FALSE(longByPage[0].isEmpty()) << run.out;
  EXPECT_FALSE(longByPage[1].isEmpty()) << run.out;
  // The text output shows a line break inside an object as a backslash and an "n", so the parts
  // are joined with the same two characters. A page without any part of the text would add an
  // extra separator and fail here, so the object below must share its page with some of the lines.
  EXPECT_EQ(longByPage.join(QStringLiteral("\\n")), QString(text).replace(u'\n', "\\n")) << run.out;
  QStringList below = TextsByPage(run.out, QStringLiteral("Below"));
  // The filter counts pages, not objects: "end" printed twice on one page would still count as
  // one. The exact comparison of the last page that follows catches that case.
  EXPECT_EQ(below.filter(QStringLiteral("end")).size(), 1) << run.out;
  EXPECT_EQ(below.back(), QStringLiteral("end")) << run.out;
  EXPECT_EQ(TextsByPage(run.out, QStringLiteral("Title"))[0], QStringLiteral("Title"));

  // Without AllowSplit the band moves whole to the next page.
  run = Text(files, fr3(""));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  longByPage = TextsByPage(run.out, QStringLiteral("Long"));
  // Exactly two pages: the band is not cut even on the page it moves to.
  ASSERT_EQ(longByPage.size(), 2) << run.out;
  EXPECT_EQ(longByPage[0], QString());
  EXPECT_EQ(longByPage[1], QString(text).replace(u'\n', "\\n"));
}

TEST(EnginePages, SubReportsSeveralPagesAndEmptyPages) {
  const QString rowMemo = Memo(QStringLiteral("RowMemo"), QStringLiteral("Row [Line#]"));
  const QString subMemo = Memo(QStringLiteral("SubMemo"), QStringLiteral("Sub [Line#]"));
  const QString emptyCsv = QStringLiteral("Name\n");
  const auto master = [](const QString& name, const QString& attributes, const QString& children) {
    return Band(QStringLiteral("TfrxMasterData"), name, 40, 20, attributes, children);
  };
  // The place left open takes further attributes of the sub-report; an empty string fills it with
  // nothing.
  const QString subReport = QStringLiteral(
      "<TfrxSubreport Name=\"Sub1\" Left=\"300\" Top=\"10\" Width=\"200\" "
      "Height=\"10\" Page=\"SubPage\" %1/>");
  const QString subPage =
      ReportPage(QStringLiteral("SubPage"), {},
                 master(QStringLiteral("MasterData2"), QStringLiteral("RowCount=\"2\""), subMemo));
  // The CSV behind Nothing has a heading line and no records, so the column exists but the band
  // has no row to print.
  const QString emptyMaster = master(
      QStringLiteral("MasterData3"), QStringLiteral("DataSetName=\"Nothing\" RowCount=\"0\""),
      Memo(QStringLiteral("Name"), QStringLiteral("[Nothing.\"Name\"]")));
  const QString lastPage =
      ReportPage(QStringLiteral("Last"), {},
                 Band(QStringLiteral("TfrxReportTitle"), QStringLiteral("ReportTitle9"), 0, 20, {},
                      Memo(QStringLiteral("LastTitle"), QStringLiteral("last page"))));
  // The outputs are compared whole, so page headings count too. In the first case a page printed
  // for SubPage itself would add "=== page 2 ===", and in the third a blank page for Empty would
  // push "last page" to page 3. Sub-report lines start at 1 again for each parent row.
  const struct {
    const char* Name;
    QByteArray Template;
    std::string Expected;
  } cases[] = {
      {"a sub-report prints its page's bands for each row; its page is not printed alone",
       WithPages(Template(master(QStringLiteral("MasterData1"), QStringLiteral("RowCount=\"2\""),
                                 rowMemo + subReport.arg(QString()))),
                 subPage),
       "=== page 1 ===\nRowMemo: Row 1\nSubMemo: Sub 1\nSubMemo: Sub 2\nRowMemo: Row 2\n"
       "SubMemo: Sub 1\nSubMemo: Sub 2\n"},
      {"a sub-report printed on its parent",
       WithPages(
           Template(master(QStringLiteral("MasterData1"), QStringLiteral("RowCount=\"1\""),
                           rowMemo + subReport.arg(QStringLiteral("PrintOnParent=\"True\"")))),
           subPage),
       "=== page 1 ===\nRowMemo: Row 1\nSubMemo: Sub 1\nSubMemo: Sub 2\n"},
      {"each report page starts a page; an empty page that does not print when empty is left out",
       WithPages(Template(master(QStringLiteral("MasterData1"), QStringLiteral("RowCount=\"1\""),
                                 rowMemo)),
                 ReportPage(QStringLiteral("Empty"), QStringLiteral("PrintIfEmpty=\"False\""),
                            emptyMaster) +
                     lastPage),
       "=== page 1 ===\nRowMemo: Row 1\n=== page 2 ===\nLastTitle: last page\n"},
      {"an empty page printed anyway",
       WithPages(
           Template(
               master(QStringLiteral("MasterData1"), QStringLiteral("RowCount=\"1\""), rowMemo)),
           ReportPage(QStringLiteral("Empty"), {},
                      Band(QStringLiteral("TfrxReportTitle"), QStringLiteral("ReportTitle2"), 0, 20,
                           {}, Memo(QStringLiteral("EmptyTitle"), QStringLiteral("t"))) +
                          emptyMaster)),
       "=== page 1 ===\nRowMemo: Row 1\n=== page 2 ===\nEmptyTitle: t\n"},
  };
  // Each case gets its own files and goes on after a failure, so one run shows all the cases that
  // fail.
  for (const auto& c : cases) {
    Files files;
    const QString csv = files.Write(QStringLiteral("nothing.csv"), emptyCsv.toUtf8());
    const CliRun run =
        Text(files, c.Template, {QStringLiteral("--data"), QStringLiteral("Nothing=") + csv});
    EXPECT_EQ(run.exitCode, 0) << c.Name << "\n" << run.err;
    // Nothing is passed to the first two cases as well, whose templates do not use it; a data set
    // left unused must not cause a message.
    EXPECT_EQ(run.err, "") << c.Name;
    EXPECT_EQ(run.out, c.Expected) << c.Name;
  }

  // A report whose data is all empty and that does not print when empty gives no pages.
  Files files;
  const QString csv = files.Write(QStringLiteral("nothing.csv"), emptyCsv.toUtf8());
  const CliRun empty =
      Text(files, Template(emptyMaster, QStringLiteral("EngineOptions.PrintIfEmpty=\"False\"")),
           {QStringLiteral("--data"), QStringLiteral("Nothing=") + csv});
  // Here the setting belongs to the whole report rather than to one page. With no pages left the
  // run counts as failed, unlike the case above where another page still printed.
  EXPECT_EQ(empty.exitCode, 2);
  EXPECT_NE(empty.err.find("could not be prepared"), std::string::npos) << empty.err;
  // A sub-report that prints its own page is an error, not an endless run.
  const CliRun loop =
      Text(files, Template(master(QStringLiteral("MasterData1"), QStringLiteral("RowCount=\"1\""),
                                  rowMemo + subReport.arg(QString()).replace("SubPage", "Page1"))));
  // The sub-report's Page is changed to the page that holds it. The error goes to the error output
  // while the exit code stays 0, so the code alone does not reveal it.
  EXPECT_EQ(loop.exitCode, 0) << loop.err;
  EXPECT_NE(loop.err.find("Sub1: the sub-report prints a page that contains it"), std::string::npos)
      << loop.err;
}

// A report page that numbers its own pages: its pages count 1 to 2 of 2, the next page starts at
// 1 again.
TEST(EnginePages, ReportPagesWithTheirOwnPageNumbers) {
  // The memo takes the band's name plus "No", so the headers of the two report pages can be looked
  // up separately in the output.
  const auto header = [](const char* name) {
    return Band(
        QStringLiteral("TfrxPageHeader"), QLatin1String(name), 0, 20, {},
        Memo(QLatin1String(name) + QStringLiteral("No"), QStringLiteral("[Page#]/[TotalPages#]")));
  };
  // With the page header, four rows reach 100 of the 113 pixels and a fifth would need 120. Six
  // rows therefore fill two pages, four and two, which is where the "of 2" comes from.
  const QString rows = Band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 40, 20,
                            QStringLiteral("RowCount=\"6\""),
                            Memo(QStringLiteral("RowMemo"), QStringLiteral("Row [Line#]")));
  QString second = ReportPage(QStringLiteral("Page2"), {}, header("PageHeader2"));
  // This must match the text in ReportPage exactly; if that changes, the replacement silently does
  // nothing and the page keeps its full height.
  second.replace(QStringLiteral("PaperHeight=\"297\" PaperSize=\"9\""),
                 QStringLiteral("PaperHeight=\"50\" PaperSize=\"256\""));
  Files files;
  // The first page's header prints before the number of pages is known, so the total needs the
  // second pass. ResetPageNumbers is set on the first report page only.
  const CliRun run =
      Text(files, WithPages(Template(header("PageHeader1") + rows,
                                     QStringLiteral("EngineOptions.DoublePass=\"True\""),
                                     kSmallPage + QStringLiteral(" ResetPageNumbers=\"True\"")),
                            second));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Three entries mean three pages in all; the empty ones are pages that belong to the other
  // report page.
  EXPECT_EQ(TextsByPage(run.out, QStringLiteral("PageHeader1No")), (QStringList{"1/2", "2/2", ""}))
      << run.out;
  EXPECT_EQ(TextsByPage(run.out, QStringLiteral("PageHeader2No")), (QStringList{"", "", "1/1"}))
      << run.out;
}

}  // namespace
}  // namespace zarvel::test
