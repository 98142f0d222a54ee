// PDF exports read back by independent tools: qpdf for structure, bookmarks, links and protection,
// poppler for pages, sizes, document information, fonts and text.

#include "export_sample.h"
#include "export_tool.h"
#include "xmp_properties.h"

#include "fp3/export_walk.h"
#include "kit/export/export_formats.h"
#include "kit/export/pdf_document_extras.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace zarvel {
namespace {

constexpr int kPdf = 3;

class PdfExport : public testing::Test {
protected:
  // Exports the sample with the options into "out.pdf"; returns the walk's result.
  bool Export(test::ExportSample& sample,
              const std::vector<std::pair<QString, QString>>& options = {},
              const QString& pages = QString()) {
    std::unique_ptr<TfrxCustomExportFilter> filter = CreateExportFilter(kPdf);
    EXPECT_NE(filter, nullptr);
    if (!filter) return false;
    for (const auto& [key, value] : options)
      EXPECT_TRUE(filter->SetOption(key, value)) << key.toStdString();
    filter->SetShowDialog(false);
    filter->SetFileName(Path());
    filter->SetPageNumbers(pages);
    TfrxExportWalk walk(*sample.Pages);
    return walk.Export(filter.get());
  }
  QString Path() const { return FDir.filePath(QStringLiteral("out.pdf")); }

  // The font lines of pdffonts for the file (its two heading lines left out).
  QStringList FontLines(const QStringList& extra = {}) {
    const test::ToolRun fonts =
        test::RunTool(QStringLiteral("pdffonts"), extra + QStringList{Path()});
    EXPECT_EQ(fonts.ExitCode, 0) << fonts.Err.toStdString();
    return fonts.Out.split(u'\n', Qt::SkipEmptyParts).mid(2);
  }
  // The font names pdffonts lists, sorted.
  QStringList FontNames(const QStringList& extra = {}) {
    QStringList names;
    for (const QString& line : FontLines(extra)) names.append(line.section(u' ', 0, 0));
    names.sort();
    return names;
  }

  // The objects of the file as qpdf's JSON shows them.
  QJsonObject Objects(const QStringList& extra = {}) {
    const test::ToolRun run =
        test::RunTool(QStringLiteral("qpdf"),
                      QStringList{"--json=2", "--json-key=qpdf"} + extra + QStringList{Path()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    return QJsonDocument::fromJson(run.Out.toUtf8()).object()["qpdf"].toArray()[1].toObject();
  }

  // The outline as qpdf reads it, one "title -> page" line per item (pages from 1), children
  // after their parent and indented by two spaces a level.
  QStringList OutlineItems() {
    const test::ToolRun run =
        test::RunTool(QStringLiteral("qpdf"), {"--json=2", "--json-key=outlines", Path()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    QStringList lines;
    const std::function<void(const QJsonArray&, const QString&)> add = [&](const QJsonArray& items,
                                                                           const QString& indent) {
      for (const QJsonValue& item : items) {
        const QJsonObject object = item.toObject();
        lines.append(indent + object["title"].toString() + " -> " +
                     QString::number(object["destpageposfrom1"].toInt()));
        add(object["kids"].toArray(), indent + "  ");
      }
    };
    add(QJsonDocument::fromJson(run.Out.toUtf8()).object()["outlines"].toArray(), QString());
    return lines;
  }

  // The document information of the file (texts without qpdf's "u:") and the properties of the
  // XMP metadata the catalog names; fails the test when that stream is filtered, as PDF/A forbids.
  struct Metadata {
    QMap<QString, QString> Info;
    QMap<QString, QString> Xmp;
  };
  Metadata ReadMetadata() {
    const QJsonObject objects = Objects({"--json-stream-data=inline"});
    Metadata metadata;
    const QString info = objects["trailer"].toObject()["value"].toObject()["/Info"].toString();
    const QJsonObject entries = objects["obj:" + info].toObject()["value"].toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it)
      metadata.Info[it.key()] = it.value().toString().mid(2);
    for (auto it = objects.begin(); it != objects.end(); ++it) {
      const QJsonObject catalog = it.value().toObject()["value"].toObject();
      if (catalog["/Type"].toString() != "/Catalog") continue;
      const QJsonObject stream =
          objects["obj:" + catalog["/Metadata"].toString()].toObject()["stream"].toObject();
      EXPECT_EQ(stream["dict"].toObject()["/Type"].toString(), "/Metadata");
      EXPECT_FALSE(stream["dict"].toObject().contains("/Filter"));
      metadata.Xmp =
          test::XmpProperties(QByteArray::fromBase64(stream["data"].toString().toLatin1()));
    }
    return metadata;
  }

  // The document information has the painter's creation date, every entry of it is in the XMP
  // metadata with the same value and time, and the metadata marks the file as PDF/A-1b.
  static void ExpectInformationInXmp(const Metadata& metadata) {
    EXPECT_TRUE(metadata.Info.contains("/CreationDate"));
    static const QMap<QString, QString> properties{{"/Title", "dc:title"},
                                                   {"/Author", "dc:creator"},
                                                   {"/Subject", "dc:description"},
                                                   {"/Keywords", "pdf:Keywords"},
                                                   {"/Creator", "xmp:CreatorTool"},
                                                   {"/Producer", "pdf:Producer"},
                                                   {"/CreationDate", "xmp:CreateDate"},
                                                   {"/ModDate", "xmp:ModifyDate"}};
    // The painter writes dates in universal time to the second.
    static const QRegularExpression date("^D:(\\d{4})(\\d\\d)(\\d\\d)(\\d\\d)(\\d\\d)(\\d\\d)Z$");
    for (auto it = metadata.Info.begin(); it != metadata.Info.end(); ++it) {
      ASSERT_TRUE(properties.contains(it.key())) << it.key().toStdString();
      QString value = it.value();
      if (it.key().endsWith("Date")) {
        const QRegularExpressionMatch m = date.match(value);
        ASSERT_TRUE(m.hasMatch()) << value.toStdString();
        value = QStringLiteral("%1-%2-%3T%4:%5:%6Z")
                    .arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5),
                         m.captured(6));
      }
      EXPECT_EQ(metadata.Xmp.value(properties[it.key()]), value) << it.key().toStdString();
    }
    EXPECT_EQ(metadata.Xmp.value("pdfaid:part"), "1");
    EXPECT_EQ(metadata.Xmp.value("pdfaid:conformance"), "B");
  }

  // qpdf finds the file sound, its document information holds `expected`, its XMP metadata
  // agrees with the information, and each of its `links` link annotations prints.
  void ExpectPdfA(const QMap<QString, QString>& expected, int links) {
    const test::ToolRun check = test::RunTool(QStringLiteral("qpdf"), {"--check", Path()});
    EXPECT_EQ(check.ExitCode, 0) << check.Out.toStdString() << check.Err.toStdString();
    const Metadata metadata = ReadMetadata();
    for (auto it = expected.begin(); it != expected.end(); ++it)
      EXPECT_EQ(metadata.Info.value(it.key()), it.value()) << it.key().toStdString();
    ExpectInformationInXmp(metadata);
    EXPECT_EQ(LinkFlags(), QList<int>(links, 4));
  }

  // The flags of every link annotation of the file.
  QList<int> LinkFlags() {
    const QJsonObject objects = Objects();
    QList<int> flags;
    for (auto it = objects.begin(); it != objects.end(); ++it) {
      const QJsonObject value = it.value().toObject()["value"].toObject();
      if (value["/Subtype"].toString() == "/Link") flags.append(value["/F"].toInt(-1));
    }
    return flags;
  }

  QTemporaryDir FDir;
};

// Pages at their own paper size, the document information, every font embedded, the texts
// (Cyrillic included) extractable, and a file qpdf finds sound.
TEST_F(PdfExport, PagesInfoFontsAndText) {
  test::ExportSample sample(3);
  ASSERT_TRUE(Export(sample));
  const test::ToolRun check = test::RunTool(QStringLiteral("qpdf"), {"--check", Path()});
  EXPECT_EQ(check.ExitCode, 0) << check.Out.toStdString() << check.Err.toStdString();

  const test::ToolRun info =
      test::RunTool(QStringLiteral("pdfinfo"), {"-f", "1", "-l", "3", Path()});
  ASSERT_EQ(info.ExitCode, 0) << info.Err.toStdString();
  EXPECT_TRUE(info.Out.contains(QRegularExpression("Pages:\\s+3\\n"))) << info.Out.toStdString();
  EXPECT_TRUE(info.Out.contains(QRegularExpression("Title:\\s+Продажи 2026\\n")))
      << info.Out.toStdString();
  EXPECT_TRUE(info.Out.contains(QRegularExpression("Author:\\s+Отдел продаж\\n")))
      << info.Out.toStdString();
  EXPECT_TRUE(info.Out.contains(QRegularExpression("Creator:\\s+Zarvel\\n")))
      << info.Out.toStdString();
  EXPECT_TRUE(info.Out.contains(
      QRegularExpression("Page    1 size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts")))
      << info.Out.toStdString();
  EXPECT_TRUE(info.Out.contains(
      QRegularExpression("Page    2 size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)? pts")))
      << info.Out.toStdString();

  const QStringList fontLines = FontLines();
  ASSERT_FALSE(fontLines.isEmpty());
  for (const QString& line : fontLines) {
    // Columns: name type encoding emb sub uni object ID. Every font is an embedded subset with a
    // tagged name, and its text can be copied ("uni").
    EXPECT_TRUE(line.contains(
        QRegularExpression("^[A-Z]{6}\\+\\S+\\s.*\\s+yes\\s+yes\\s+yes\\s+\\d+\\s+\\d+\\s*$")))
        << line.toStdString();
  }

  const test::ToolRun text =
      test::RunTool(QStringLiteral("pdftotext"), {"-enc", "UTF-8", Path(), "-"});
  ASSERT_EQ(text.ExitCode, 0);
  EXPECT_EQ(text.Out.count(QStringLiteral("Привет, мир")), 3) << text.Out.toStdString();
  EXPECT_TRUE(text.Out.contains(QStringLiteral("Отчёт о продажах")));
  EXPECT_TRUE(text.Out.contains(QStringLiteral("Страница 3")));
}

// The outline becomes nested bookmarks pointing at the right pages; URL texts become links that
// print: addresses as URI actions, "@2" and "#Total" as jumps inside the file.
TEST_F(PdfExport, BookmarksAndLinks) {
  test::ExportSample sample(3);
  // Appended as an update, and written anew by protection.
  for (const QString& owner : {QString(), QStringLiteral("owner")}) {
    SCOPED_TRACE(owner.toStdString());
    ASSERT_TRUE(Export(sample, {{"OwnerPassword", owner}}));
    const QJsonObject objects = Objects();
    QStringList pageRefs;  // page objects in order, from the page tree
    QStringList titles;
    QStringList uris;
    QStringList jumps;
    for (auto it = objects.begin(); it != objects.end(); ++it) {
      const QJsonObject value = it.value().toObject()["value"].toObject();
      if (value["/Type"].toString() == "/Page") pageRefs.append(it.key().mid(4));  // "obj:N 0 R"
      if (value.contains("/Title") && value.contains("/Dest"))
        titles.append(value["/Title"].toString());
      if (value["/Subtype"].toString() == "/Link") {
        if (value.contains("/A")) uris.append(value["/A"].toObject()["/URI"].toString());
        if (value.contains("/Dest")) jumps.append(value["/Dest"].toArray()[0].toString());
      }
    }
    EXPECT_EQ(pageRefs.size(), 3);
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"u:Итоги", "u:Раздел 1", "u:Раздел 2", "u:Раздел 3"}));
    EXPECT_EQ(uris, (QStringList(3, "u:https://example.com/")));
    // Every page jumps to page 2 and to the last page (the anchor).
    EXPECT_EQ(jumps.size(), 6);
    EXPECT_EQ(LinkFlags(), QList<int>(9, 4));

    // The outline as a tree: three items, the last with one child, destinations on pages 1..3.
    EXPECT_EQ(OutlineItems(),
              (QStringList{"Раздел 1 -> 1", "Раздел 2 -> 2", "Раздел 3 -> 3", "  Итоги -> 3"}));
  }
}

// Of a range of pages, bookmarks and jumps lead to the pages of the file the report pages became;
// bookmarks of pages left out go with them.
TEST_F(PdfExport, BookmarksAndJumpsOfARange) {
  test::ExportSample sample(3);
  ASSERT_TRUE(Export(sample, {}, "2-3"));
  EXPECT_EQ(OutlineItems(), (QStringList{"Раздел 2 -> 1", "Раздел 3 -> 2", "  Итоги -> 2"}));

  // "@2" jumps to the first page of the file, "#Total" to its last; both pages have both.
  const QJsonObject objects = Objects();
  QStringList pages;
  QStringList jumps;
  for (auto it = objects.begin(); it != objects.end(); ++it) {
    const QJsonObject value = it.value().toObject()["value"].toObject();
    if (value["/Type"].toString() == "/Page") pages.append(it.key().mid(4));
    if (value["/Subtype"].toString() == "/Link" && value.contains("/Dest"))
      jumps.append(value["/Dest"].toArray()[0].toString());
  }
  ASSERT_EQ(pages.size(), 2);
  jumps.sort();
  QStringList expected{pages[0], pages[0], pages[1], pages[1]};
  expected.sort();
  EXPECT_EQ(jumps, expected);
}

// The subset tag follows the embedded glyphs: the same pages give the same names again, other
// glyphs of the same font another tag; protected files carry tagged names as well.
TEST_F(PdfExport, SubsetTagsFollowTheGlyphs) {
  test::ExportSample sample(3);
  ASSERT_TRUE(Export(sample));
  const QStringList all = FontNames();
  ASSERT_FALSE(all.isEmpty());
  ASSERT_TRUE(Export(sample));
  EXPECT_EQ(FontNames(), all);

  // Page 1 alone lacks the digits of the later pages' numbers, so some subset differs while the
  // font behind it is the same.
  ASSERT_TRUE(Export(sample, {}, "1"));
  const QStringList first = FontNames();
  EXPECT_NE(first, all);
  auto untagged = [](QStringList names) {
    for (QString& name : names) name = name.mid(7);
    return names;
  };
  EXPECT_EQ(untagged(first), untagged(all));

  ASSERT_TRUE(Export(sample, {{"UserPassword", "u"}}));
  const QStringList protectedNames = FontNames({"-upw", "u"});
  EXPECT_EQ(protectedNames, all);
}

// A painted file without bookmarks, links or other additions keeps its bytes: the tagged fonts are
// appended as an update that qpdf finds sound and poppler reads, text included.
TEST_F(PdfExport, TagsAppendedAsAnUpdate) {
  const QString painted = FDir.filePath(QStringLiteral("painted.pdf"));
  {
    QPdfWriter writer(painted);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("Arial"), 12));
    painter.drawText(100, 100, QStringLiteral("Привет, мир"));
    painter.setFont(QFont(QStringLiteral("Arial"), 12, QFont::Bold));
    painter.drawText(100, 300, QStringLiteral("Итого"));
  }
  QFile target(Path());
  ASSERT_TRUE(target.open(QIODevice::WriteOnly));
  AddPdfExtras(painted, PdfExtras{}, target);
  target.close();
  QFile original(painted);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  ASSERT_TRUE(target.open(QIODevice::ReadOnly));
  const QByteArray before = original.readAll();
  EXPECT_TRUE(target.readAll().startsWith(before));

  const test::ToolRun check = test::RunTool(QStringLiteral("qpdf"), {"--check", Path()});
  EXPECT_EQ(check.ExitCode, 0) << check.Out.toStdString() << check.Err.toStdString();
  const QStringList lines = FontLines();
  EXPECT_EQ(lines.size(), 2);
  for (const QString& line : lines)
    EXPECT_TRUE(line.contains(QRegularExpression("^[A-Z]{6}\\+\\S+\\s.*\\s+yes\\s+yes\\s+yes\\s")))
        << line.toStdString();
  const test::ToolRun text =
      test::RunTool(QStringLiteral("pdftotext"), {"-enc", "UTF-8", Path(), "-"});
  EXPECT_TRUE(text.Out.contains(QStringLiteral("Привет, мир"))) << text.Out.toStdString();
}

// Bookmarks, links, document information and print scaling are appended as an update too: the
// painted bytes stay, qpdf finds the file sound, and the outline, the links and the information
// read back as they were asked for. Bookmarks and links on pages the file lacks are left out.
TEST_F(PdfExport, OutlineAndLinksAppendedAsAnUpdate) {
  const QString painted = FDir.filePath(QStringLiteral("painted.pdf"));
  {
    QPdfWriter writer(painted);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("Первая"));
    writer.setPageSize(QPageSize(QPageSize::A5));
    writer.newPage();
    painter.drawText(100, 100, QStringLiteral("Вторая"));
    writer.newPage();
    painter.drawText(100, 100, QStringLiteral("Третья"));
  }
  PdfExtras extras;
  for (const PdfExtras::OutlineItem& item :
       std::initializer_list<PdfExtras::OutlineItem>{{"Глава 1", 0, 100, 0},
                                                     {"Раздел 1.1", 1, 50, 1},
                                                     {"Нет", 7, 0, 1},
                                                     {"Пропущена", 9, 0, 0},
                                                     {"С нею", 0, 0, 1},
                                                     {"Глава 2", 2, 0, 0}})
    extras.Outline.Add(item);
  for (const PdfExtras::Link& link : std::initializer_list<PdfExtras::Link>{
           {0, QRectF(10, 20, 100, 30), "https://example.com/a b", -1, 0},
           {0, QRectF(0, 0, 5, 5), {}, 1, 0},
           {1, QRectF(0, 0, 5, 5), {}, 4, 0},
           {2, QRectF(50, 60, 40, 10), {}, 0, 20},
           {5, QRectF(0, 0, 5, 5), "https://example.com/", -1, 0}})
    extras.Links.Add(link);
  extras.Author = QStringLiteral("Отдел продаж");
  extras.Keywords = QStringLiteral("итоги (2026)");
  extras.NoPrintScaling = true;
  QFile target(Path());
  ASSERT_TRUE(target.open(QIODevice::WriteOnly));
  AddPdfExtras(painted, extras, target);
  target.close();
  QFile original(painted);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  ASSERT_TRUE(target.open(QIODevice::ReadOnly));
  EXPECT_TRUE(target.readAll().startsWith(original.readAll()));

  const test::ToolRun check = test::RunTool(QStringLiteral("qpdf"), {"--check", Path()});
  EXPECT_EQ(check.ExitCode, 0) << check.Out.toStdString() << check.Err.toStdString();
  EXPECT_EQ(OutlineItems(), (QStringList{"Глава 1 -> 1", "  Раздел 1.1 -> 2", "Глава 2 -> 3"}));

  // Destinations and rectangles count from the page's top edge: A4 is 842 points high, A5 595.
  const QJsonObject objects = Objects();
  QStringList pages;
  QStringList outline;
  QStringList links;
  QString catalog;
  auto numbers = [](const QJsonArray& array) {
    QStringList texts;
    for (const QJsonValue& v : array)
      texts.append(v.isDouble() ? QString::number(v.toDouble())
                   : v.isNull() ? QStringLiteral("null")
                                : v.toString());
    return texts.join(u' ');
  };
  for (auto it = objects.begin(); it != objects.end(); ++it) {
    const QJsonObject value = it.value().toObject()["value"].toObject();
    if (value["/Type"].toString() == "/Pages")
      for (const QJsonValue& kid : value["/Kids"].toArray()) pages.append(kid.toString());
    if (value["/Type"].toString() == "/Catalog")
      catalog = value["/PageMode"].toString() + ' ' +
                value["/ViewerPreferences"].toObject()["/PrintScaling"].toString();
    if (value.contains("/Title") && value.contains("/Dest"))
      outline.append(value["/Title"].toString() + ": " + numbers(value["/Dest"].toArray()));
    if (value["/Subtype"].toString() == "/Link")
      links.append(numbers(value["/Rect"].toArray()) + " | " + numbers(value["/Border"].toArray()) +
                   " | F " + QString::number(value["/F"].toInt()) + " | " +
                   (value.contains("/A") ? value["/A"].toObject()["/S"].toString() + ' ' +
                                               value["/A"].toObject()["/URI"].toString()
                                         : numbers(value["/Dest"].toArray())));
  }
  ASSERT_EQ(pages.size(), 3);
  EXPECT_EQ(catalog, "/UseOutlines /None");
  outline.sort();
  EXPECT_EQ(outline.join(u'\n').toStdString(),
            QStringList({"u:Глава 1: " + pages[0] + " /XYZ 0 742 null",
                         "u:Глава 2: " + pages[2] + " /XYZ 0 595 null",
                         "u:Раздел 1.1: " + pages[1] + " /XYZ 0 545 null"})
                .join(u'\n')
                .toStdString());
  links.sort();
  EXPECT_EQ(links.join(u'\n').toStdString(),
            QStringList({"0 837 5 842 | 0 0 0 | F 4 | " + pages[1] + " /XYZ 0 595 null",
                         "10 792 110 822 | 0 0 0 | F 4 | /URI u:https://example.com/a%20b",
                         "50 525 90 535 | 0 0 0 | F 4 | " + pages[0] + " /XYZ 0 822 null"})
                .join(u'\n')
                .toStdString());

  const test::ToolRun info = test::RunTool(QStringLiteral("pdfinfo"), {Path()});
  EXPECT_TRUE(info.Out.contains(QRegularExpression("Author:\\s+Отдел продаж\\n")))
      << info.Out.toStdString();
  EXPECT_TRUE(info.Out.contains(QRegularExpression("Keywords:\\s+итоги \\(2026\\)\\n")))
      << info.Out.toStdString();
  EXPECT_TRUE(info.Out.contains(QRegularExpression("Pages:\\s+3\\n"))) << info.Out.toStdString();
}

// Links whose pages do not come in order cannot be appended as they come: the file is written
// anew with every link on its page.
TEST_F(PdfExport, LinksOutOfPageOrderWrittenAnew) {
  const QString painted = FDir.filePath(QStringLiteral("painted.pdf"));
  {
    QPdfWriter writer(painted);
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("Первая"));
    writer.newPage();
    painter.drawText(100, 100, QStringLiteral("Вторая"));
  }
  PdfExtras extras;
  extras.Links.Add({1, QRectF(0, 0, 5, 5), "https://example.com/1", -1, 0});
  extras.Links.Add({0, QRectF(0, 0, 5, 5), "https://example.com/0", -1, 0});
  QFile target(Path());
  ASSERT_TRUE(target.open(QIODevice::WriteOnly));
  AddPdfExtras(painted, extras, target);
  target.close();
  ASSERT_TRUE(target.open(QIODevice::ReadOnly));
  EXPECT_EQ(target.readAll().count("\nstartxref\n"), 1);
  const test::ToolRun check = test::RunTool(QStringLiteral("qpdf"), {"--check", Path()});
  EXPECT_EQ(check.ExitCode, 0) << check.Out.toStdString() << check.Err.toStdString();
  const QJsonObject objects = Objects();
  // The URIs of the pages' annotations, the pages in the page tree's order.
  const auto value = [&](const QString& reference) {
    return objects["obj:" + reference].toObject()["value"];
  };
  QStringList onPages;
  for (auto it = objects.begin(); it != objects.end(); ++it) {
    const QJsonObject node = it.value().toObject()["value"].toObject();
    if (node["/Type"].toString() != "/Pages") continue;
    for (const QJsonValue& page : node["/Kids"].toArray()) {
      const QJsonValue annots = value(page.toString()).toObject()["/Annots"];
      QStringList uris;
      for (const QJsonValue& annot :
           annots.isArray() ? annots.toArray() : value(annots.toString()).toArray())
        uris.append(value(annot.toString()).toObject()["/A"].toObject()["/URI"].toString());
      onPages.append(uris.join(u' '));
    }
  }
  EXPECT_EQ(onPages, (QStringList{"u:https://example.com/0", "u:https://example.com/1"}));
  EXPECT_EQ(LinkFlags(), (QList<int>{4, 4}));
}

// The export keeps the painted file and appends its bookmarks, links and information as one
// update section (two cross-reference sections in all); protection writes the file anew (one).
TEST_F(PdfExport, AdditionsAppendedUnlessProtected) {
  test::ExportSample sample(3);
  const struct {
    std::vector<std::pair<QString, QString>> Options;
    int Sections;
  } cases[] = {{{}, 2},
               {{{"Outline", "false"}, {"PrintScaling", "false"}}, 2},
               {{{"OwnerPassword", "owner"}}, 1}};
  for (const auto& c : cases) {
    ASSERT_TRUE(Export(sample, c.Options));
    QFile file(Path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("\nstartxref\n"), c.Sections) << c.Options.size();
    const test::ToolRun check = test::RunTool(QStringLiteral("qpdf"), {"--check", Path()});
    EXPECT_EQ(check.ExitCode, 0) << check.Out.toStdString() << check.Err.toStdString();
  }
}

// Passwords protect the file: without the user password it cannot be read, with it it can, and
// the permissions chosen are those in the file.
TEST_F(PdfExport, Protection) {
  test::ExportSample sample(1);
  ASSERT_TRUE(Export(sample, {{"UserPassword", "читатель"},
                              {"OwnerPassword", "owner"},
                              {"AllowCopy", "false"},
                              {"AllowPrint", "false"}}));
  EXPECT_NE(test::RunTool(QStringLiteral("pdftotext"), {Path(), "-"}).ExitCode, 0);
  const test::ToolRun text = test::RunTool(QStringLiteral("pdftotext"),
                                           {"-upw", "читатель", "-enc", "UTF-8", Path(), "-"});
  EXPECT_EQ(text.ExitCode, 0) << text.Err.toStdString();
  EXPECT_TRUE(text.Out.contains(QStringLiteral("Привет, мир")));
  const test::ToolRun encryption =
      test::RunTool(QStringLiteral("qpdf"), {"--show-encryption", "--password=owner", Path()});
  EXPECT_TRUE(encryption.Out.contains("R = 6")) << encryption.Out.toStdString();
  EXPECT_TRUE(encryption.Out.contains("extract for any purpose: not allowed"))
      << encryption.Out.toStdString();
  EXPECT_TRUE(encryption.Out.contains("print high resolution: not allowed"))
      << encryption.Out.toStdString();
  EXPECT_EQ(test::RunTool(QStringLiteral("qpdf"), {"--check", "--password=owner", Path()}).ExitCode,
            0);
}

// Options that change what is written: PDF/A, print scaling, no outline, a page range, and a page
// list that selects nothing still gives a valid one-page file.
TEST_F(PdfExport, OptionsAndRanges) {
  test::ExportSample sample(3);
  ASSERT_TRUE(
      Export(sample, {{"PdfA", "true"}, {"PrintScaling", "false"}, {"Outline", "false"}}, "2-3"));
  EXPECT_EQ(test::RunTool(QStringLiteral("qpdf"), {"--check", Path()}).ExitCode, 0);
  const test::ToolRun info = test::RunTool(QStringLiteral("pdfinfo"), {Path()});
  EXPECT_TRUE(info.Out.contains(QRegularExpression("Pages:\\s+2\\n"))) << info.Out.toStdString();
  const test::ToolRun meta = test::RunTool(QStringLiteral("pdfinfo"), {"-meta", Path()});
  EXPECT_TRUE(meta.Out.contains("pdfaid:part")) << meta.Out.toStdString();
  const QJsonObject objects = Objects();
  bool noScaling = false;
  bool outline = false;
  for (auto it = objects.begin(); it != objects.end(); ++it) {
    const QJsonObject value = it.value().toObject()["value"].toObject();
    if (value["/ViewerPreferences"].toObject()["/PrintScaling"].toString() == "/None")
      noScaling = true;
    if (value.contains("/Outlines")) outline = true;
  }
  EXPECT_TRUE(noScaling);
  EXPECT_FALSE(outline);

  ASSERT_TRUE(Export(sample, {}, "9"));
  EXPECT_EQ(test::RunTool(QStringLiteral("qpdf"), {"--check", Path()}).ExitCode, 0);
  EXPECT_TRUE(test::RunTool(QStringLiteral("pdfinfo"), {Path()})
                  .Out.contains(QRegularExpression("Pages:\\s+1\\n")));

  // PDF/A files cannot be encrypted: the export fails and writes nothing.
  QFile::remove(Path());
  EXPECT_FALSE(Export(sample, {{"PdfA", "true"}, {"UserPassword", "x"}}));
  EXPECT_FALSE(QFile::exists(Path()));
}

// A PDF/A file's XMP metadata carries every entry of its document information, the ones the
// options set (escaped, Cyrillic kept) and the painter's, with the same values and times; its
// links print, as PDF/A asks of every annotation.
TEST_F(PdfExport, PdfAMetadataAgreesWithInformation) {
  test::ExportSample sample(2);
  ASSERT_TRUE(Export(sample, {{"PdfA", "true"},
                              {"Title", "Продажи <2026> & итоги"},
                              {"Author", "Отдел продаж"},
                              {"Subject", "Итоги года"},
                              {"Keywords", "итоги, \"2026\""}}));
  ExpectPdfA({{"/Title", "Продажи <2026> & итоги"},
              {"/Author", "Отдел продаж"},
              {"/Subject", "Итоги года"},
              {"/Keywords", "итоги, \"2026\""},
              {"/Creator", "Zarvel"}},
             6);
}

// Both ways of adding to a PDF/A file write metadata that agrees with the information: the
// update appended to a file the reader follows, and qpdf's rewrite of one it does not follow
// (here the painted file with its cross-reference table turned into a stream).
TEST_F(PdfExport, PdfAMetadataAppendedOrRewritten) {
  const QString painted = FDir.filePath(QStringLiteral("painted.pdf"));
  const QString streamed = FDir.filePath(QStringLiteral("streamed.pdf"));
  {
    QPdfWriter writer(painted);
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    writer.setTitle(QStringLiteral("Первая & вторая"));
    writer.setCreator(QStringLiteral("Zarvel"));
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("Первая"));
  }
  ASSERT_EQ(test::RunTool(QStringLiteral("qpdf"), {"--object-streams=generate", painted, streamed})
                .ExitCode,
            0);
  PdfExtras extras;
  extras.PdfA = true;
  extras.Author = QStringLiteral("Отдел <продаж>");
  extras.Subject = QStringLiteral("Итоги");
  extras.Keywords = QStringLiteral("итоги");
  extras.Links.Add({0, QRectF(10, 20, 100, 30), "https://example.com/", -1, 0});
  extras.Links.Add({0, QRectF(10, 60, 100, 30), {}, 0, 0});
  const struct {
    QString Source;
    int Sections;  // cross-reference sections: the painter's and the update's, or the rewrite's
  } cases[] = {{painted, 2}, {streamed, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Source.toStdString());
    QFile target(Path());
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    AddPdfExtras(c.Source, extras, target);
    target.close();
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll().count("\nstartxref\n"), c.Sections);
    ExpectPdfA({{"/Title", "Первая & вторая"},
                {"/Author", "Отдел <продаж>"},
                {"/Subject", "Итоги"},
                {"/Keywords", "итоги"}},
               2);
  }
}

// A stream target receives the file; a target that cannot be written fails the export and leaves
// what was there untouched.
TEST_F(PdfExport, StreamAndUnwritableTarget) {
  test::ExportSample sample(1);
  std::unique_ptr<TfrxCustomExportFilter> filter = CreateExportFilter(kPdf);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  filter->SetShowDialog(false);
  filter->SetStream(&buffer);
  TfrxExportWalk walk(*sample.Pages);
  ASSERT_TRUE(walk.Export(filter.get()));
  EXPECT_TRUE(buffer.data().startsWith("%PDF-"));
  EXPECT_TRUE(buffer.data().trimmed().endsWith("%%EOF"));

  filter->SetStream(nullptr);
  ASSERT_TRUE(QDir(FDir.path()).mkdir("folder"));
  filter->SetFileName(FDir.filePath("folder"));
  EXPECT_FALSE(walk.Export(filter.get()));
  ASSERT_EQ(walk.Errors().size(), 1);
  EXPECT_TRUE(walk.Errors()[0].contains("folder")) << walk.Errors()[0].toStdString();
  EXPECT_TRUE(QFileInfo(FDir.filePath("folder")).isDir());
}

}  // namespace
}  // namespace zarvel
