// The report engine through zarvel-cli: templates written for the tests are prepared and their
// pages read back as text ("=== page N ===", then "NAME: text" per visible text object).

#include "engine_test_util.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <vector>

namespace zarvel::test {
namespace {

// Two categories with their records side by side, so each category prints as one group. The
// amounts give the totals the tests expect: 3 + 4 = 7 for Fruit, 10 for Veg, 17 over 3 records. A
// changed row changes several expected texts; a test that needs more rows appends them to a copy.
const QString kOrdersCsv = QStringLiteral(
    "Category,Item,Amount\n"
    "Fruit,Apple,3\n"
    "Fruit,Pear,4\n"
    "Veg,Leek,10\n");

// Gives the form in which expressions name a field: Field("Orders", "Category") is
// Orders."Category". The quotes are plain, so a caller that puts the result into an XML attribute
// must escape it first.
QString Field(const char* dataSet, const char* field) {
  return QStringLiteral("%1.\"%2\"").arg(QLatin1String(dataSet), QLatin1String(field));
}

// Texts of the pages for a template prepared with sample data files (name -> CSV text).
struct Case {
  const char* Name;
  // The template's whole XML, written to a file as it stands.
  QByteArray Template;
  // Leave this empty for templates whose bands count their rows with RowCount and read no data
  // set.
  std::vector<std::pair<QString, QString>> Data;
  // The complete output of the text command, compared character by character: page headings, the
  // order of the objects and the last line break all count.
  std::string Expected;
};

// Runs the text command on the case's template and returns what it printed. The checks are EXPECT
// because gtest's ASSERT macros can't be used in a function that returns a value; after a failed
// check the output is still returned, so the caller's comparison reports too.
std::string PreparedText(const Case& c, Files& files) {
  QStringList arguments{QStringLiteral("text"), files.Write(QStringLiteral("t.fr3"), c.Template)};
  // The pair {"Orders", text} becomes a file Orders.csv and the two arguments "--data" and
  // "Orders=" with the file's path. The data set name serves as the file name too, so names within
  // one case must differ.
  for (const auto& [name, csv] : c.Data)
    arguments << QStringLiteral("--data")
              << name + u'=' + files.Write(name + QStringLiteral(".csv"), csv.toUtf8());
  const CliRun run = ZarvelCli(arguments);
  EXPECT_EQ(run.exitCode, 0) << c.Name << ": " << run.err;
  // Errors in a report leave the exit code at 0 and show only as warnings, so this check is what
  // catches an expression that fails in a case's template.
  EXPECT_EQ(run.err, "") << c.Name;
  return run.out;
}

// Needs no data set: Line# is the row's number counted from 1, which lets the expected texts show
// which rows landed on which page.
const QString kRowMemo = Memo(QStringLiteral("RowMemo"), QStringLiteral("Row [Line#]"));

TEST(EnginePrepare, BandsAndFlagsGiveTheExpectedPages) {
  // The group header and its data band, shared by the grouped cases. The condition contains quotes
  // and sits in an XML attribute, hence the escaping. %GROUPFLAGS% goes in as ordinary text
  // through the second place marker and stays in the string until a case's own attributes replace
  // it.
  const QString groupedRows =
      Band(QStringLiteral("TfrxGroupHeader"), QStringLiteral("GroupHeader1"), 40, 20,
           QStringLiteral("Condition=\"%1\" %2")
               .arg(Field("Orders", "Category").toHtmlEscaped(), "%GROUPFLAGS%"),
           Memo(QStringLiteral("GroupName"), QStringLiteral("[Orders.\"Category\"]"))) +
      Band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 80, 20,
           QStringLiteral("DataSetName=\"Orders\" RowCount=\"0\""),
           Memo(QStringLiteral("Row"), QStringLiteral("[Orders.\"Item\"] [Orders.\"Amount\"]")));
  // Builds a grouped template: `groupFlags` are extra attributes of the group header, `more` holds
  // the bands that follow the rows. Mind the order of the last two parameters: here the page comes
  // before the report, while Template takes the report first.
  const auto grouped = [&](const char* groupFlags, const QString& more, const QString& page = {},
                           const QString& report = {}) {
    // A copy, because replace() changes the string in place and groupedRows must keep its marker
    // for the next case. Empty flags simply remove the marker.
    QString bands = groupedRows;
    bands.replace(QStringLiteral("%GROUPFLAGS%"), QLatin1String(groupFlags));
    return Template(bands + more, report, page);
  };
  // SUM without a band name totals the group just finished: 7, then 10 and not 17. One case adds
  // an attribute by replacing the text Name="GroupFooter1" in a copy, which chopped(0) provides;
  // if that name changes here, the replacement finds nothing and the attribute is silently left
  // out.
  const QString groupFooter =
      Band(QStringLiteral("TfrxGroupFooter"), QStringLiteral("GroupFooter1"), 120, 20, {},
           Memo(QStringLiteral("GroupTotal"), QStringLiteral("Total [SUM(<Orders.\"Amount\">)]")));
  // Here the aggregates name the band they run over and cover the whole report: 17 in 3 records.
  // The two-pass case expects the same numbers; totals carried over from the first pass would show
  // as 34 in 6.
  const QString summary = Band(
      QStringLiteral("TfrxReportSummary"), QStringLiteral("ReportSummary1"), 200, 20, {},
      Memo(QStringLiteral("Summary"),
           QStringLiteral("All [SUM(<Orders.\"Amount\">,MasterData1)] in [COUNT(MasterData1)]")));
  // 50 millimetres are 189 pixels at 96 dots per inch, of which 113 are left for bands. The page
  // breaks in the expected texts follow from that height, so changing it moves rows between pages.
  const QString smallPage =
      QStringLiteral("PaperWidth=\"210\" PaperHeight=\"50\" PaperSize=\"256\"");
  // Six rows of 20 pixels need 120, more than the 113 of a small page, so these rows break onto a
  // second page even with no other band around them.
  const QString rows6 = Band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 80,
                             20, QStringLiteral("RowCount=\"6\""), kRowMemo);

  // Some expected texts hold more than their names say. Where the page footer is hidden on the
  // first page, five rows of 20 pixels would fit into 113, yet four are expected: the footer's 20
  // pixels stay reserved, and 93 hold four rows. Page 2 then has its header and two rows but no
  // footer, being the last page. In the child band case the invisible Child2 prints nothing itself
  // but still passes control on to Child3, and the whole chain repeats after each master row.
  const std::vector<Case> cases = {
      {"groups with totals and a summary",
       grouped("", groupFooter + summary),
       {{"Orders", kOrdersCsv}},
       "=== page 1 ===\nGroupName: Fruit\nRow: Apple 3\nRow: Pear 4\nGroupTotal: Total 7\n"
       "GroupName: Veg\nRow: Leek 10\nGroupTotal: Total 10\nSummary: All 17 in 3\n"},
      {"totals of two passes count every record once",
       grouped("", groupFooter + summary, {}, QStringLiteral("EngineOptions.DoublePass=\"True\"")),
       {{"Orders", kOrdersCsv}},
       "=== page 1 ===\nGroupName: Fruit\nRow: Apple 3\nRow: Pear 4\nGroupTotal: Total 7\n"
       "GroupName: Veg\nRow: Leek 10\nGroupTotal: Total 10\nSummary: All 17 in 3\n"},
      {"a group that starts a new page",
       grouped("StartNewPage=\"True\"", groupFooter),
       {{"Orders", kOrdersCsv}},
       "=== page 1 ===\nGroupName: Fruit\nRow: Apple 3\nRow: Pear 4\nGroupTotal: Total 7\n"
       "=== page 2 ===\nGroupName: Veg\nRow: Leek 10\nGroupTotal: Total 10\n"},
      {"a group footer hidden for a single record",
       grouped("", groupFooter.chopped(0).replace(
                       QStringLiteral("Name=\"GroupFooter1\""),
                       QStringLiteral("Name=\"GroupFooter1\" HideIfSingleDataRecord=\"True\""))),
       {{"Orders", kOrdersCsv}},
       "=== page 1 ===\nGroupName: Fruit\nRow: Apple 3\nRow: Pear 4\nGroupTotal: Total 7\n"
       "GroupName: Veg\nRow: Leek 10\n"},
      // Page 1 holds 113 pixels: group Fruit takes 60, Veg's header and first row would fit,
      // its second row not; kept together, the whole group moves to the next page.
      {"a group kept together",
       grouped("KeepTogether=\"True\"", {}, smallPage),
       {{"Orders", kOrdersCsv + QStringLiteral("Veg,Kale,2\nVeg,Okra,1\n")}},
       "=== page 1 ===\nGroupName: Fruit\nRow: Apple 3\nRow: Pear 4\n"
       "=== page 2 ===\nGroupName: Veg\nRow: Leek 10\nRow: Kale 2\nRow: Okra 1\n"},
      {"a group not kept together splits",
       grouped("", {}, smallPage),
       {{"Orders", kOrdersCsv + QStringLiteral("Veg,Kale,2\nVeg,Okra,1\n")}},
       "=== page 1 ===\nGroupName: Fruit\nRow: Apple 3\nRow: Pear 4\nGroupName: Veg\nRow: Leek 10\n"
       "=== page 2 ===\nRow: Kale 2\nRow: Okra 1\n"},
      // 113 pixels a page, 20 of them for the footer: header, reprinted data header and two rows.
      {"page breaks reprint headers; page numbers in two passes",
       Template(
           Band(QStringLiteral("TfrxPageHeader"), QStringLiteral("PageHeader1"), 0, 20, {},
                Memo(QStringLiteral("PageNo"), QStringLiteral("Page [Page#] of [TotalPages#]"))) +
               Band(QStringLiteral("TfrxHeader"), QStringLiteral("Header1"), 40, 20,
                    QStringLiteral("ReprintOnNewPage=\"True\""),
                    Memo(QStringLiteral("Head"), QStringLiteral("Head"))) +
               rows6 +
               Band(QStringLiteral("TfrxPageFooter"), QStringLiteral("PageFooter1"), 300, 20, {},
                    Memo(QStringLiteral("Foot"), QStringLiteral("Foot [Page]"))),
           QStringLiteral("EngineOptions.DoublePass=\"True\""), smallPage),
       {},
       "=== page 1 ===\nPageNo: Page 1 of 3\nHead: Head\nRowMemo: Row 1\nRowMemo: Row 2\nFoot: "
       "Foot 1\n"
       "=== page 2 ===\nPageNo: Page 2 of 3\nHead: Head\nRowMemo: Row 3\nRowMemo: Row 4\nFoot: "
       "Foot 2\n"
       "=== page 3 ===\nPageNo: Page 3 of 3\nHead: Head\nRowMemo: Row 5\nRowMemo: Row 6\nFoot: "
       "Foot 3\n"},
      {"page footer not on the first page, page header not on the first page",
       Template(Band(QStringLiteral("TfrxPageHeader"), QStringLiteral("PageHeader1"), 0, 20,
                     QStringLiteral("PrintOnFirstPage=\"False\""),
                     Memo(QStringLiteral("PH"), QStringLiteral("H[Page]"))) +
                    rows6 +
                    Band(QStringLiteral("TfrxPageFooter"), QStringLiteral("PageFooter1"), 300, 20,
                         QStringLiteral("PrintOnFirstPage=\"False\" PrintOnLastPage=\"False\""),
                         Memo(QStringLiteral("PF"), QStringLiteral("F[Page]"))),
                {}, smallPage),
       {},
       "=== page 1 ===\nRowMemo: Row 1\nRowMemo: Row 2\nRowMemo: Row 3\nRowMemo: Row 4\n"
       "=== page 2 ===\nPH: H2\nRowMemo: Row 5\nRowMemo: Row 6\n"},
      // Two columns of three rows each fit where one column would need two pages.
      {"two-column page",
       Template(Band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 80, 30,
                     QStringLiteral("RowCount=\"5\""), kRowMemo),
                {}, smallPage + QStringLiteral(" Columns=\"2\" ColumnWidth=\"95\"")),
       {},
       "=== page 1 ===\nRowMemo: Row 1\nRowMemo: Row 2\nRowMemo: Row 3\nRowMemo: Row 4\nRowMemo: "
       "Row 5\n"},
      {"title after the page header, summary on a new page, child bands",
       Template(Band(QStringLiteral("TfrxReportTitle"), QStringLiteral("ReportTitle1"), 0, 20, {},
                     Memo(QStringLiteral("Title"), QStringLiteral("Title"))) +
                    Band(QStringLiteral("TfrxPageHeader"), QStringLiteral("PageHeader1"), 30, 20,
                         {}, Memo(QStringLiteral("PH"), QStringLiteral("Header"))) +
                    Band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 80, 20,
                         QStringLiteral("RowCount=\"2\" Child=\"Child1\""), kRowMemo) +
                    Band(QStringLiteral("TfrxChild"), QStringLiteral("Child1"), 120, 20,
                         QStringLiteral("Child=\"Child2\""),
                         Memo(QStringLiteral("C1"), QStringLiteral("first child of [Line#]"))) +
                    Band(QStringLiteral("TfrxChild"), QStringLiteral("Child2"), 160, 20,
                         QStringLiteral(
                             "Visible=\"False\" PrintChildIfInvisible=\"True\" Child=\"Child3\""),
                         Memo(QStringLiteral("C2"), QStringLiteral("hidden"))) +
                    Band(QStringLiteral("TfrxChild"), QStringLiteral("Child3"), 200, 20, {},
                         Memo(QStringLiteral("C3"), QStringLiteral("after the hidden one"))) +
                    Band(QStringLiteral("TfrxReportSummary"), QStringLiteral("ReportSummary1"), 260,
                         20, QStringLiteral("StartNewPage=\"True\""),
                         Memo(QStringLiteral("S"), QStringLiteral("Summary"))),
                {}, QStringLiteral("TitleBeforeHeader=\"False\"")),
       {},
       "=== page 1 ===\nPH: Header\nTitle: Title\nRowMemo: Row 1\nC1: first child of 1\nC3: after "
       "the hidden one\n"
       "RowMemo: Row 2\nC1: first child of 2\nC3: after the hidden one\n"
       "=== page 2 ===\nPH: Header\nS: Summary\n"},
  };
  for (const Case& c : cases) {
    // New for each case, since the cases reuse file names: t.fr3 in all of them, Orders.csv in
    // several.
    Files files;
    EXPECT_EQ(PreparedText(c, files), c.Expected) << c.Name;
  }
}

// Master and detail through the detail data set's filter on a master field, with a detail footer
// totalling each master record's lines; a master without lines is left out.
TEST(EnginePrepare, MasterDetailThroughAFilter) {
  // Compares a field of the detail record with the master record being printed, so the detail set
  // gives different records for each order. The angle brackets and quotes must be escaped before
  // the text goes into the Filter attribute below.
  const QString filter = QStringLiteral("<Lines.\"Order\"> = <Orders.\"Id\">");
  // The query is known to the bands and to --data by its UserName, Lines, not by its Name. The CSV
  // file of that name supplies the records, while the filter still comes from the query in the
  // template.
  const QByteArray fr3 = Template(
      Band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 40, 20,
           QStringLiteral("DataSetName=\"Orders\" RowCount=\"0\""),
           Memo(QStringLiteral("Master"),
                QStringLiteral("Order [Orders.\"Id\"] [Orders.\"Customer\"]"))) +
          Band(QStringLiteral("TfrxDetailData"), QStringLiteral("DetailData1"), 80, 20,
               QStringLiteral("DataSetName=\"Lines\" RowCount=\"0\""),
               Memo(QStringLiteral("Detail"),
                    QStringLiteral("[Lines.\"Product\"] x[Lines.\"Qty\"]"))) +
          Band(QStringLiteral("TfrxFooter"), QStringLiteral("Footer1"), 120, 20, {},
               Memo(QStringLiteral("Qty"), QStringLiteral("Qty [SUM(<Lines.\"Qty\">)]"))),
      {}, {},
      QStringLiteral(
          "<TfrxADOQuery Name=\"LinesQuery\" UserName=\"Lines\" Filter=\"%1\" Filtered=\"True\"/>")
          .arg(filter.toHtmlEscaped()));
  Files files;
  // Order 1's lines are the first and the third record, with order 2's between them, so a filter
  // that stopped at the first mismatch would lose Jam. Order 3 has no lines, and Cid must not
  // appear. Expected stays empty because the text is compared directly below.
  const Case c{"master-detail",
               fr3,
               {{"Orders", QStringLiteral("Id,Customer\n1,Ann\n2,Bob\n3,Cid\n")},
                {"Lines", QStringLiteral("Order,Product,Qty\n1,Tea,2\n2,Milk,1\n1,Jam,5\n")}},
               {}};
  // The footer starts again for each master: 2 + 5 = 7 for Ann, then 1 for Bob, not 8.
  EXPECT_EQ(PreparedText(c, files),
            "=== page 1 ===\nMaster: Order 1 Ann\nDetail: Tea x2\nDetail: Jam x5\nQty: Qty 7\n"
            "Master: Order 2 Bob\nDetail: Milk x1\nQty: Qty 1\n");
}

// Data sets the program does not have: every data band prints the ten placeholder records.
TEST(EnginePrepare, PlaceholderDataSetsGiveTenRecords) {
  Files files;
  // The two objects reach their field in different ways: Name through an expression in its text,
  // City through the DataSetName and DataField attributes with an empty text. Both must show the
  // placeholder value.
  const QString fr3 = files.Write(
      QStringLiteral("t.fr3"),
      Template(Band(
          QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 40, 20,
          QStringLiteral("DataSetName=\"Customers\" RowCount=\"0\""),
          Memo(QStringLiteral("Name"), QStringLiteral("[Customers.\"Name\"]")) +
              QStringLiteral(
                  "<TfrxMemoView Name=\"City\" Left=\"300\" Top=\"0\" Width=\"200\" Height=\"18\" "
                  "DataSetName=\"Customers\" DataField=\"City\" Text=\"\"/>"))));
  const CliRun run = ZarvelCli({QStringLiteral("text"), fr3});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::string expected = "=== page 1 ===\n";
  for (int i = 0; i < 10; ++i)
    expected += "Name: 00000000000000000000\nCity: 00000000000000000000\n";
  EXPECT_EQ(run.out, expected);
}

// A user data set of the template whose records its script gives serves instead of a placeholder;
// sample data of its name still stands in for it.
TEST(EnginePrepare, ScriptDrivenDataSetsOfTheTemplateServe) {
  const QString script =
      QStringLiteral(
          "var I: Integer;\r\n"
          "procedure NumbersFirst(Sender: TfrxComponent); begin I := 1; end;\r\n"
          "procedure NumbersNext(Sender: TfrxComponent); begin I := I + 1; end;\r\n"
          "procedure NumbersEof(Sender: TfrxComponent; var Eof: Boolean); begin Eof := I > 3; "
          "end;\r\n"
          "procedure NumbersValue(const VarName: String; var Value: Variant);\r\n"
          "begin Value := I * 10; end;\r\n"
          "begin end.")
          .toHtmlEscaped()
          .replace(QStringLiteral("\r\n"), QStringLiteral("&#13;&#10;"));
  Files files;
  // The On... attributes tie the data set to the script's procedures by name, so a procedure
  // renamed in the script must be renamed here too. The band finds the set by its UserName,
  // Numbers.
  const QString fr3 = files.Write(
      QStringLiteral("t.fr3"),
      Template(Band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 40, 20,
                    QStringLiteral("DataSetName=\"Numbers\" RowCount=\"0\""),
                    Memo(QStringLiteral("Value"), QStringLiteral("[Numbers.\"Value\"]"))),
               QStringLiteral("ScriptText.Text=\"%1\"").arg(script), {},
               QStringLiteral("<TfrxUserDataSet Name=\"NumbersSet\" UserName=\"Numbers\" "
                              "Fields.Text=\"Value\" OnFirst=\"NumbersFirst\" "
                              "OnNext=\"NumbersNext\" OnCheckEOF=\"NumbersEof\" "
                              "OnGetValue=\"NumbersValue\"/>")));
  const CliRun own = ZarvelCli({QStringLiteral("text"), fr3});
  EXPECT_EQ(own.exitCode, 0) << own.err;
  EXPECT_EQ(own.out, "=== page 1 ===\nValue: 10\nValue: 20\nValue: 30\n");

  // Same template, now with a file for Numbers: its single record must replace the script's three,
  // not join them.
  const CliRun sample =
      ZarvelCli({QStringLiteral("text"), fr3, QStringLiteral("--data"),
                 QStringLiteral("Numbers=") +
                     files.Write(QStringLiteral("n.csv"), QByteArrayLiteral("Value\n7\n"))});
  EXPECT_EQ(sample.exitCode, 0) << sample.err;
  EXPECT_EQ(sample.out, "=== page 1 ===\nValue: 7\n");
}

// prepare writes a prepared report whose text equals what text reads from the template.
TEST(EnginePrepare, PreparedFileReadsLikeTheTemplate) {
  Files files;
  // The text has a line break between its two expressions, to show that a text of several lines
  // survives being written to a file and read back.
  const QString fr3 = files.Write(
      QStringLiteral("t.fr3"),
      Template(Band(
          QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 40, 20,
          QStringLiteral("DataSetName=\"Orders\" RowCount=\"0\""),
          Memo(QStringLiteral("Row"), QStringLiteral("[Orders.\"Item\"]\n[Orders.\"Amount\"]")))));
  const QString csv = files.Write(QStringLiteral("orders.csv"), kOrdersCsv.toUtf8());
  const QString fp3 = files.Path(QStringLiteral("out.fp3"));
  // Here option and value are one argument, --data=Orders=FILE; the text run below passes them as
  // two. Both spellings must work.
  const CliRun prepared =
      ZarvelCli({QStringLiteral("prepare"), fr3, fp3, QStringLiteral("--data=Orders=") + csv});
  // Stops the test here, since without the prepared file the comparisons below mean nothing.
  ASSERT_EQ(prepared.exitCode, 0) << prepared.err;
  const CliRun fromFile = ZarvelCli({QStringLiteral("text"), fp3});
  const CliRun fromTemplate = ZarvelCli(
      {QStringLiteral("text"), fr3, QStringLiteral("--data"), QStringLiteral("Orders=") + csv});
  EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err;
  // A line break inside a text is printed as a backslash and the letter n, which keeps each object
  // on one line of output; hence the doubled backslash in this literal.
  EXPECT_EQ(fromFile.out, "=== page 1 ===\nRow: Apple\\n3\nRow: Pear\\n4\nRow: Leek\\n10\n");
  EXPECT_EQ(fromTemplate.out, fromFile.out);
}

// The report's errors are warnings naming the object and the expression; the run goes on.
// Input that cannot be prepared ends with exit code 2.
TEST(EnginePrepare, ErrorsAreWarningsAndBadInputFails) {
  Files files;
  // One good expression and two that fail in different ways: a field its data set lacks and a name
  // nothing defines. The failed ones become empty text while the slashes and the item stay, which
  // gives "Apple//".
  const QString fr3 = files.Write(
      QStringLiteral("t.fr3"),
      Template(Band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 40, 20,
                    QStringLiteral("DataSetName=\"Orders\" RowCount=\"0\""),
                    Memo(QStringLiteral("Row"),
                         QStringLiteral("[Orders.\"Item\"]/[Orders.\"Missing\"]/[NoSuchName]")))));
  const QString csv = files.Write(QStringLiteral("orders.csv"), kOrdersCsv.toUtf8());
  const CliRun run = ZarvelCli(
      {QStringLiteral("text"), fr3, QStringLiteral("--data"), QStringLiteral("Orders=") + csv});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "=== page 1 ===\nRow: Apple//\nRow: Pear//\nRow: Leek//\n");
  EXPECT_NE(run.err.find("field \"Missing\" not found in data set \"Orders\""), std::string::npos)
      << run.err;
  // The script runtime names what it does not know; the engine adds the object and the expression.
  EXPECT_NE(run.err.find("Row: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("NoSuchName"), std::string::npos) << run.err;

  // Well-formed XML with a different root element, against a tag that never ends in the next file:
  // the first must be refused as no template, the second as an invalid format.
  const QString notTemplate =
      files.Write(QStringLiteral("x.fr3"), "<?xml version=\"1.0\"?><Other/>");
  const QString broken = files.Write(QStringLiteral("y.fr3"), "<TfrxReport");
  // Two billion rows, still within a 32-bit integer, so the number itself is valid and it is the
  // time limit that ends the run.
  const QString endless =
      files.Write(QStringLiteral("z.fr3"),
                  Template(Band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 40,
                                20, QStringLiteral("RowCount=\"2000000000\""), kRowMemo)));
  const struct {
    QStringList Arguments;
    // 2 when the input cannot be used or preparing is stopped, 64 when an option's value is
    // malformed, as with "soon" for a number of seconds. A --data value without "=" counts as the
    // former.
    int ExitCode;
    // A part of the error output is enough, so paths and other details around it may vary.
    const char* Message;
  } failures[] = {
      {{QStringLiteral("text"), notTemplate}, 2, "is not a report template"},
      {{QStringLiteral("prepare"), broken, files.Path(QStringLiteral("o.fp3"))},
       2,
       "Invalid file format"},
      {{QStringLiteral("text"), files.Path(QStringLiteral("missing.fr3"))}, 2, "cannot read"},
      {{QStringLiteral("text"), fr3, QStringLiteral("--data"), QStringLiteral("Orders")},
       2,
       "expected NAME=FILE.csv"},
      {{QStringLiteral("text"), fr3, QStringLiteral("--data"),
        QStringLiteral("Orders=nothing.csv")},
       2,
       "cannot read"},
      {{QStringLiteral("text"), endless, QStringLiteral("--timeout"), QStringLiteral("0.5")},
       2,
       "preparing was stopped"},
      {{QStringLiteral("text"), endless, QStringLiteral("--timeout"), QStringLiteral("soon")},
       64,
       "--timeout"},
  };
  for (const auto& failure : failures) {
    const CliRun failed = ZarvelCli(failure.Arguments);
    EXPECT_EQ(failed.exitCode, failure.ExitCode)
        << failure.Arguments.join(u' ').toStdString() << "\n"
        << failed.err;
    EXPECT_NE(failed.err.find(failure.Message), std::string::npos) << failed.err;
    // A failed run prints nothing to standard output, not even the pages finished before the time
    // limit stopped it.
    EXPECT_EQ(failed.out, "");
  }
  // The failed prepare run above named this file as its output; it must not leave an empty or
  // partial report behind.
  EXPECT_FALSE(QFile::exists(files.Path(QStringLiteral("o.fp3"))));
}

// The information report: one A4 page with the executable's version as four numbers, its date
// as dd.mm.yyyy hh:nn:ss and the kit version.
TEST(EnginePrepare, InformationReport) {
  Files files;
  const QString fp3 = files.Path(QStringLiteral("info.fp3"));
  // Takes only an output path: the report needs neither a template nor data. It is then read back
  // with the same text command as any prepared file.
  const CliRun written = ZarvelCli({QStringLiteral("info-report"), fp3});
  ASSERT_EQ(written.exitCode, 0) << written.err;
  const CliRun text = ZarvelCli({QStringLiteral("text"), fp3});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  const QString out = QString::fromStdString(text.out);
  EXPECT_TRUE(out.startsWith(QStringLiteral("=== page 1 ===\nMemo1: Zarvel Report Utility\n")))
      << text.out;
  EXPECT_FALSE(out.contains(QStringLiteral("=== page 2 ===")));
  // Version and date change from build to build, so only their form is checked. The line breaks at
  // both ends make the pattern cover the whole line, so extra text around the number fails.
  EXPECT_TRUE(out.contains(
      QRegularExpression(QStringLiteral("\nInfoDataFileVersion: \\d+\\.\\d+\\.\\d+\\.\\d+\n"))))
      << text.out;
  EXPECT_TRUE(out.contains(QRegularExpression(
      QStringLiteral("\nInfoDataFileDate: \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\n"))))
      << text.out;
  // Unlike the two values above, this one is compared literally, so the test must change along
  // with the kit version.
  EXPECT_TRUE(out.contains(QStringLiteral("\nMemo13: 4.15.4\n"))) << text.out;
  const CliRun info = ZarvelCli({QStringLiteral("info"), fp3});
  // A4 is 210 x 297 millimetres; at 96 dots per inch that is 793.7 x 1122.5 pixels, shown rounded.
  EXPECT_NE(info.out.find("pages: 1\n  page 1: 794 x 1123 px"), std::string::npos) << info.out;
}

}  // namespace
}  // namespace zarvel::test
