// Records kept in a spool come back as they were added, in that order, as often as asked, and
// records added after a reading follow the others.

#include "kit/export/pdf_document_extras.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarvel {
namespace {

TEST(PdfSpool, RecordsComeBackInOrder) {
  PdfSpool<PdfExtras::Link> links;
  EXPECT_TRUE(links.Empty());
  int visits = 0;
  links.ForEach([&](const PdfExtras::Link&) { ++visits; });
  EXPECT_EQ(visits, 0);

  for (int i = 0; i < 5000; ++i)
    links.Add({i, QRectF(i, 0.25, 10, 20.5),
               i % 2 ? QStringLiteral("https://пример.рф/%1").arg(i) : QString(),
               i % 2 ? -1 : i / 2, i * 1.5});
  EXPECT_EQ(links.Count(), 5000);
  for (int pass = 0; pass < 2; ++pass) {
    int next = 0;
    links.ForEach([&](const PdfExtras::Link& link) {
      EXPECT_EQ(link.Page, next);
      EXPECT_EQ(link.Rect, QRectF(next, 0.25, 10, 20.5));
      EXPECT_EQ(link.Uri, next % 2 ? QStringLiteral("https://пример.рф/%1").arg(next) : QString());
      EXPECT_EQ(link.TargetPage, next % 2 ? -1 : next / 2);
      EXPECT_EQ(link.TargetTop, next * 1.5);
      ++next;
    });
    EXPECT_EQ(next, 5000);
  }

  PdfSpool<PdfExtras::OutlineItem> outline;
  outline.Add({QStringLiteral("Глава 1"), 0, 10.5, 0});
  std::vector<QString> titles;
  const auto read = [&](const PdfExtras::OutlineItem& item) { titles.push_back(item.Title); };
  outline.ForEach(read);
  outline.Add({QStringLiteral("Раздел 1.1"), 3, 0, 1});
  PdfSpool<PdfExtras::OutlineItem> moved = std::move(outline);
  moved.ForEach(read);
  EXPECT_EQ(titles, (std::vector<QString>{"Глава 1", "Глава 1", "Раздел 1.1"}));
}

}  // namespace
}  // namespace zarvel
