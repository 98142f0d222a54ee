// The dot-matrix filter: page texts on a character grid, one form feed per page.

#include "export_sample.h"

#include "fp3/export_walk.h"
#include "kit/export/export_formats.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace zarvel {
namespace {

// Texts land at their line (6 per inch) and column (10 per inch) counted from the paper's corner:
// the 10 mm margins put the page header's title on line 2, column 4, the data band's text 50
// pixels lower on line 5; each page ends with a form feed.
TEST(DotMatrixExport, TextGridWithPageFeeds) {
  test::ExportSample sample(2);
  std::unique_ptr<TfrxCustomExportFilter> filter = CreateExportFilter(16);
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->ClassName(), "TfrxDotMatrixExport");
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  filter->SetShowDialog(false);
  filter->SetStream(&buffer);
  TfrxExportWalk walk(*sample.Pages);
  int printEvents = 0;
  walk.OnPrintReport = [&] { ++printEvents; };
  walk.OnAfterPrintReport = [&] { printEvents += 10; };
  ASSERT_TRUE(walk.Export(filter.get()));
  EXPECT_EQ(printEvents, 11);

  const QString text = QString::fromUtf8(buffer.data());
  const QStringList pages = text.split(u'\f');
  ASSERT_EQ(pages.size(), 3)
      << text.toStdString();  // two pages and the empty rest after the last feed
  EXPECT_TRUE(pages[2].isEmpty());
  const QStringList lines = pages[0].split(QStringLiteral("\r\n"));
  ASSERT_GT(lines.size(), 5);
  EXPECT_EQ(lines[2], QStringLiteral("    Отчёт о продажах"));
  EXPECT_TRUE(lines[5].startsWith(QStringLiteral("    Привет, мир"))) << lines[5].toStdString();
  EXPECT_TRUE(pages[1].contains(QStringLiteral("Страница 2")));
}

}  // namespace
}  // namespace zarvel
