// The page tree and the pages' annotation lists of a small hand-written file, read object by
// object.

#include "kit/export/pdf_page_tree.h"
#include "kit/export/pdf_link_update.h"
#include "kit/export/pdf_object_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace zarvel {
namespace {

// A file of the objects `bodies` (numbered from 1) with one cross-reference table, the first
// object its catalog.
QString WriteFile(const QTemporaryDir& dir, const std::vector<QByteArray>& bodies) {
  QByteArray file = "%PDF-1.4\n";
  std::vector<qsizetype> offsets;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    offsets.push_back(file.size());
    file += QByteArray::number(int(i) + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  const qsizetype xref = file.size();
  file += "xref\n0 " + QByteArray::number(int(bodies.size()) + 1) + "\n0000000000 65535 f \n";
  for (const qsizetype offset : offsets)
    file += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  file += "trailer\n<< /Size " + QByteArray::number(int(bodies.size()) + 1) +
          " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  const QString name = dir.filePath(QStringLiteral("tree.pdf"));
  QFile out(name);
  EXPECT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(file);
  return name;
}

class PdfPageTreeTest : public testing::Test {
protected:
  QTemporaryDir FDir;
};

// Pages come in the order of the tree, nested nodes included, each with its own media box or the
// nearest one above it.
TEST_F(PdfPageTreeTest, PagesInOrderWithTheirHeights) {
  PdfObjectFile file(WriteFile(
      FDir,
      {"<< /Type /Catalog /Pages 2 0 R >>",
       "<< /Type /Pages /Kids [3 0 R 4 0 R 6 0 R] /Count 4 /MediaBox [0 0 600 800] >>",
       "<< /Type /Page /Parent 2 0 R >>",
       "<< /Type /Pages /Parent 2 0 R /Kids 7 0 R /Count 2 /MediaBox [0 0 300 400.5] >>",
       "<< /Type /Page /Parent 4 0 R /MediaBox [0 0 100 200] >>", "<< /Type /Page /Parent 2 0 R >>",
       "[5 0 R 8 0 R]", "<< /Type /Page /Parent 4 0 R >>"}));
  ASSERT_TRUE(file.Readable());
  const std::optional<std::vector<PdfPage>> pages = ReadPageTree(file, QPDFObjGen(1, 0));
  ASSERT_TRUE(pages.has_value());
  std::vector<std::pair<int, double>> read;
  for (const PdfPage& page : *pages) read.emplace_back(page.Id.getObj(), page.Height);
  EXPECT_EQ(read, (std::vector<std::pair<int, double>>{{3, 800}, {5, 200}, {8, 400.5}, {6, 800}}));

  // A kid that is no page and no node, and a tree that holds itself, cannot be followed.
  PdfObjectFile odd(WriteFile(FDir, {"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Kids [3 0 R] >>", "<< /Type /Font >>"}));
  EXPECT_FALSE(ReadPageTree(odd, QPDFObjGen(1, 0)).has_value());
  PdfObjectFile loop(
      WriteFile(FDir, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R] >>"}));
  EXPECT_FALSE(ReadPageTree(loop, QPDFObjGen(1, 0)).has_value());
}

// Annotations go into the page's own array, into the array object it names, or into a new array
// of the page; anything else cannot take them, nor an array object two linked pages share, nor
// pages whose links do not come in their order.
TEST_F(PdfPageTreeTest, AnnotationListsOfThePages) {
  PdfObjectFile file(WriteFile(
      FDir,
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] >>",
       "<< /Type /Page /Parent 2 0 R >>", "<< /Type /Page /Annots [9 0 R] /Parent 2 0 R >>",
       "<< /Type /Page /Annots 7 0 R >>", "<< /Type /Page /Annots 10 0 R >>", "[ 9 0 R ]",
       "<< /Type /Page /Annots 11 >>", "<< /Type /Annot >>", "(no list)",
       "<< /Type /Page /Annots 7 0 R >>"}));
  ASSERT_TRUE(file.Readable());
  struct Case {
    int Page;
    int Changed;  // 0: refused
    const char* Text;
  };
  const Case cases[] = {
      {3, 3, "<< /Annots [20 0 R] /Type /Page /Parent 2 0 R >>"},
      {4, 4, "<< /Type /Page /Annots [9 0 R 20 0 R ] /Parent 2 0 R >>"},
      {5, 7, "[ 9 0 R  20 0 R ]"},
      {6, 0, ""},
      {8, 0, ""},
      {12, 0, ""},
  };
  for (const Case& c : cases) {
    const auto edit = WithAnnotations(file, QPDFObjGen(c.Page, 0), "20 0 R");
    ASSERT_EQ(edit.has_value(), c.Changed != 0) << c.Page;
    if (!edit) continue;
    EXPECT_EQ(edit->first.getObj(), c.Changed) << c.Page;
    EXPECT_EQ(edit->second, QByteArray(c.Text)) << c.Page;
  }

  PdfSpool<PdfExtras::Link> links;
  links.Add({0, QRectF(0, 0, 1, 1), "https://example.com/"});
  links.Add({1, QRectF(0, 0, 1, 1), {}, 0, 0});
  const auto possible = [&](int first, int second) {
    const std::vector<PdfPage> pages = {{QPDFObjGen(first, 0)}, {QPDFObjGen(second, 0)}};
    return PdfLinkUpdate(links, pages, 20).Possible(file);
  };
  EXPECT_TRUE(possible(3, 5));
  EXPECT_FALSE(possible(3, 6));
  EXPECT_FALSE(possible(5, 11));

  // A page's links come together and the pages in order, or the annotations cannot be numbered
  // as the pages list them.
  const std::vector<PdfPage> pages = {{QPDFObjGen(3, 0)}, {QPDFObjGen(5, 0)}};
  for (const std::vector<int>& order : {std::vector<int>{1, 0}, std::vector<int>{0, 1, 0}}) {
    PdfSpool<PdfExtras::Link> unordered;
    for (const int page : order) unordered.Add({page, QRectF(0, 0, 1, 1), "https://example.com/"});
    EXPECT_FALSE(PdfLinkUpdate(unordered, pages, 20).Possible(file)) << order.size();
  }
}

}  // namespace
}  // namespace zarvel
