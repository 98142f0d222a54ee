// Batch export of the table, document and text formats through the real executable: every type
// writes its file under the default extension, readable by an independent reader.

#include "../kit/export/export_sample.h"
#include "../kit/export/export_tool.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zarvel {
namespace {

// Runs the built program once and returns its exit code, handing its standard error back through
// err. Relative arguments resolve against work, the working directory of the process.
int Zarvel(const QString& work, const QStringList& arguments, QString& err) {
  const test::ProcessRun run = test::RunProcess(
      test::BinPath("zarvel"), arguments,
      {.WorkingDir = work, .Environment = test::HeadlessEnvironment(), .TimeoutMs = 120000});
  err = QString::fromUtf8(run.Err);
  return run.ExitCode;
}

// One input goes through type after type into the same folder, so the order of the rows matters:
// type 13 takes sales.txt first, and type 14, which shares the extension, then gets the copy name
// with (1).
TEST(DocumentBatchExport, EveryTypeWritesAReadableFile) {
  QTemporaryDir work;
  test::WriteSampleFile(work.filePath("sales.fp3"), 2);
  // Type, output name, and a Python check that fails (non-zero) when the reader rejects the file
  // or the page text is missing.
  struct Case {
    const char* type;
    const char* name;
    // Python source for -c, with the exported path as sys.argv[1]; a failed assert or a reader's
    // exception ends Python with a non-zero code. Backslashes are escaped for both languages: four
    // before rtf1 here are two in the Python source and one in the compared text.
    const char* check;
  } cases[] = {
      {"1", "sales.xml",
       "import xml.etree.ElementTree as E,sys; assert 'Привет, мир' in "
       "E.tostring(E.parse(sys.argv[1]).getroot(), encoding='unicode')"},
      {"2", "sales.rtf", "import sys; assert open(sys.argv[1]).read().startswith('{\\\\rtf1')"},
      {"4", "sales.ods",
       "import sys; from odf.opendocument import load; from odf import teletype; assert 'Привет, "
       "мир' in teletype.extractText(load(sys.argv[1]).spreadsheet)"},
      {"5", "sales.odt",
       "import sys; from odf.opendocument import load; from odf import teletype; assert 'Привет, "
       "мир' in teletype.extractText(load(sys.argv[1]).text)"},
      {"6", "sales.html",
       "import sys,html.parser; p=html.parser.HTMLParser(); "
       "p.feed(open(sys.argv[1],encoding='utf-8').read()); assert 'Привет, мир' in "
       "open(sys.argv[1],encoding='utf-8').read()"},
      {"7", "sales.csv",
       "import csv,sys; assert any('Привет, мир' in r for r in "
       "csv.reader(open(sys.argv[1],encoding='utf-8-sig'),delimiter=';'))"},
      {"8", "sales.dbf",
       "import sys; from dbfread import DBF; assert any('Привет, мир' in r.values() for r in "
       "DBF(sys.argv[1],encoding='cp1251'))"},
      {"13", "sales.txt",
       "import sys; assert 'Привет, мир' in open(sys.argv[1],encoding='utf-8').read()"},
      {"14", "sales - копия (1).txt",
       "import sys; assert open(sys.argv[1],encoding='utf-8').read().count('\\f') == 2"},
      {"15", "sales.xlsx",
       "import sys,openpyxl; assert any('Привет, мир' in [c.value for c in r] for r in "
       "openpyxl.load_workbook(sys.argv[1]).active.iter_rows())"},
  };
  for (const Case& c : cases) {
    QString err;
    // The folder is given as ./out because a bare out would land in the executable's folder,
    // outside the temporary directory. A failed export ends the whole test here.
    ASSERT_EQ(Zarvel(work.path(), {"sales.fp3", "./out", c.type}, err), 0)
        << c.type << err.toStdString();
    const QString file = work.filePath(QStringLiteral("out/") + QString::fromUtf8(c.name));
    ASSERT_TRUE(QFileInfo::exists(file)) << c.type;
    // A rejected file is recorded without stopping the loop, so the remaining types are still
    // tried.
    const test::ToolRun run =
        test::RunTool("/usr/bin/python3", {"-c", QString::fromUtf8(c.check), file});
    EXPECT_EQ(run.ExitCode, 0) << c.type << " " << run.Err.toStdString();
  }
}

}  // namespace
}  // namespace zarvel
