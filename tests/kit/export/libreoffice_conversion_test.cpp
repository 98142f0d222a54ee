// Documents and spreadsheets opened by LibreOffice: converted headless to plain text or CSV, the
// invoice's texts and numbers must come back. Slow (several seconds a conversion): label "slow".

#include "export_tool.h"
#include "table_sample.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zarvel {
namespace {

// Converts `file` to `filter` in its folder with a private profile, returns the result's text.
QString Convert(const QString& file, const QString& filter, const QString& extension) {
  QTemporaryDir profile;
  const QFileInfo info(file);
  test::ToolRun run = test::RunTool(
      QStringLiteral("soffice"), {QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                                  QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                  filter, QStringLiteral("--outdir"), info.path(), file});
  QFile out(info.dir().filePath(info.completeBaseName() + extension));
  if (run.ExitCode != 0 || !out.open(QIODevice::ReadOnly))
    return QStringLiteral("FAILED ") + run.Err + run.Out;
  return QString::fromUtf8(out.readAll());
}

TEST(LibreOfficeConversion, DocumentsReadAsText) {
  test::TableSample sample(2, 1);
  QTemporaryDir dir;
  struct Case {
    int index;
    const char* name;
  } cases[] = {{2, "invoice.rtf"}, {5, "invoice.odt"}};
  for (const Case& c : cases) {
    const QString file = dir.filePath(QString::fromLatin1(c.name));
    ASSERT_TRUE(test::ExportToFile(*sample.Pages, c.index, file));
    const QString text =
        Convert(file, QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral(".txt"));
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(text.contains(QStringLiteral("Счёт № 17"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Чай; \"Слон\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("3 001,50")));
  }
}

TEST(LibreOfficeConversion, SpreadsheetsKeepNumbers) {
  test::TableSample sample(2, 1);
  QTemporaryDir dir;
  struct Case {
    int index;
    const char* name;
  } cases[] = {{1, "invoice.xml"}, {4, "invoice.ods"}, {15, "invoice.xlsx"}};
  for (const Case& c : cases) {
    const QString file = dir.filePath(QString::fromLatin1(c.name));
    ASSERT_TRUE(test::ExportToFile(*sample.Pages, c.index, file));
    // Comma-separated, UTF-8, numbers as stored (not as formatted).
    const QString csv = Convert(
        file, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false"),
        QStringLiteral(".csv"));
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(csv.contains(QStringLiteral("Счёт № 17"))) << csv.toStdString();
    EXPECT_TRUE(csv.contains(QStringLiteral("1000.5"))) << "the amount is a number";
    EXPECT_TRUE(csv.contains(QStringLiteral("3001.5")));
  }
}

}  // namespace
}  // namespace zarvel
