#include "app/batch_export.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace zarvel {
namespace {

// Export type text: only a decimal integer counts; anything else is -1, which no filter has.
TEST(AppBatchExport, ParseExportTypeReadsDecimalIntegersOnly) {
  const std::pair<const char*, int> cases[] = {
      {"3", 3},    {"0", 0}, {"15", 15},  {"16", 16},   {"99", 99},  {"-1", -1},          {"+7", 7},
      {"abc", -1}, {"", -1}, {"3.0", -1}, {"3abc", -1}, {"0x3", -1}, {"99999999999", -1},
  };
  for (const auto& [text, type] : cases)
    EXPECT_EQ(ParseExportType(text), type) << '"' << text << '"';
}

// An output folder without a folder part lands in the executable's folder; others stay as given.
TEST(AppBatchExport, ResolveBatchOutputDirPlacesBareNamesInTheExecutableFolder) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"", "/opt/zarvel/bin", "/opt/zarvel/bin/"},
      {"", "/opt/zarvel/bin/", "/opt/zarvel/bin/"},
      {"out", "/opt/zarvel/bin", "/opt/zarvel/bin/out"},
      {"отчёты", "/opt/zarvel/bin", "/opt/zarvel/bin/отчёты"},
      {"sub/out", "/opt/zarvel/bin", "sub/out"},
      {"/srv/exports", "/opt/zarvel/bin", "/srv/exports"},
      {"sub\\out", "/opt/zarvel/bin", "sub\\out"},
      {"c:out", "/opt/zarvel/bin", "c:out"},
  };
  for (const auto& [outputDir, executableDir, resolved] : cases)
    EXPECT_EQ(ResolveBatchOutputDir(QString::fromUtf8(outputDir), QString::fromUtf8(executableDir)),
              QString::fromUtf8(resolved))
        << '"' << outputDir << '"';
}

class AppBatchExportFileName : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  }
  QTemporaryDir dir_;
};

// The input's file-name part with the filter's extension, joined with exactly one separator.
TEST_F(AppBatchExportFileName, ReplacesTheExtensionAndJoinsTheFolder) {
  const QString dir = dir_.path();
  const std::tuple<const char*, int, QString> cases[] = {
      {"/home/user/reports/sales.fr3", 3, dir + "/sales.pdf"},
      {"sales.FP3", 0, dir + "/sales.xls"},
      {"sales.fr3", 15, dir + "/sales.xlsx"},
      {"sales.fr3", 13, dir + "/sales.txt"},
      {"sales.fr3", 14, dir + "/sales.txt"},
      {"archive.tar.fr3", 6, dir + "/archive.tar.html"},
      {"my.reports/sales", 10, dir + "/sales.jpg"},
      {"Отчёт.fr3", 3, dir + "/Отчёт.pdf"},
  };
  for (const auto& [input, type, expected] : cases)
    EXPECT_EQ(BatchExportFileName(QString::fromUtf8(input), dir, type), expected)
        << input << " " << type;
  EXPECT_EQ(BatchExportFileName("sales.fr3", dir + "/", 3), dir + "/sales.pdf");
  EXPECT_EQ(BatchExportFileName("sales.fr3", dir + "//", 3), dir + "/sales.pdf");
}

// An existing output file is never overwritten: the first free copy name is taken instead.
TEST_F(AppBatchExportFileName, TakesTheFirstFreeCopyName) {
  const QString dir = dir_.path();
  const QString first = BatchExportFileName("/in/sales.fr3", dir, 3);
  ASSERT_EQ(first, dir + "/sales.pdf");
  Touch(first);
  const QString second = BatchExportFileName("/in/sales.fr3", dir, 3);
  EXPECT_EQ(second, dir + QString::fromUtf8("/sales - копия (1).pdf"));
  Touch(second);
  EXPECT_EQ(BatchExportFileName("/in/sales.fr3", dir, 3),
            dir + QString::fromUtf8("/sales - копия (2).pdf"));
  // Types 13 and 14 share ".txt", so one's file makes the other take a copy name.
  Touch(BatchExportFileName("/in/sales.fr3", dir, 13));
  EXPECT_EQ(BatchExportFileName("/in/sales.fr3", dir, 14),
            dir + QString::fromUtf8("/sales - копия (1).txt"));
}

}  // namespace
}  // namespace zarvel
