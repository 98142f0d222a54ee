/*
 * Builds a fixed report template in memory, writes its bands into a page store and turns the store
 * into bytes or record strings that tests can compare. The template owns its objects, and the
 * store reads their current values whenever a band is added. One template can therefore yield many
 * different rows by being changed between calls.
 */
#include "fp3_test_util.h"

#include "fr3/model/class_registry.h"
#include "xml/xml_item.h"

#include <QBuffer>
#include <QImage>

namespace zarvel::test {

// The cast is unchecked, so className must name a TfrxComponent descendant; an unregistered name
// throws. The parent takes ownership and the caller gets a borrowed pointer.
TfrxComponent* AddNew(TfrxComponent& parent, const char* className, const QString& name) {
  const TfrxClassInfo* cls = TfrxClassRegistry::Instance().Find(className);
  if (!cls) throw Exception(QStringLiteral("test: no class %1").arg(QLatin1StringView(className)));
  auto obj = std::unique_ptr<TfrxComponent>(static_cast<TfrxComponent*>(cls->Create().release()));
  TfrxComponent* added = parent.Add(std::move(obj));
  added->SetName(name);
  return added;
}

// Creation order matters: tests expect aliases m1 to m4 for Memo1 to Memo4, and find Memo2, Memo3
// and Picture1 as children 0, 1 and 2.
TemplateReport::TemplateReport() : Report(std::make_unique<TfrxReport>()) {
  Page = AddNew<TfrxReportPage>(*Report, "TfrxReportPage", QStringLiteral("Page1"));
  Header = AddNew(*Page, "TfrxPageHeader", QStringLiteral("PageHeader1"));
  Header->SetBounds(0, 0, 718, 40);
  HeaderMemo = AddNew<TfrxMemoView>(*Header, "TfrxMemoView", QStringLiteral("Memo1"));
  HeaderMemo->SetBounds(0, 0, 300, 20);
  HeaderMemo->SetText(QStringLiteral("Title"));
  Data = AddNew(*Page, "TfrxMasterData", QStringLiteral("MasterData1"));
  Data->SetBounds(0, 60, 718, 20);
  Memo2 = AddNew<TfrxMemoView>(*Data, "TfrxMemoView", QStringLiteral("Memo2"));
  Memo2->SetBounds(0, 0, 100, 20);
  Memo3 = AddNew<TfrxMemoView>(*Data, "TfrxMemoView", QStringLiteral("Memo3"));
  Memo3->SetBounds(100, 0, 200, 20);
  Picture = AddNew<TfrxPictureView>(*Data, "TfrxPictureView", QStringLiteral("Picture1"));
  Picture->SetBounds(300, 0, 20, 20);
  Footer = AddNew(*Page, "TfrxPageFooter", QStringLiteral("PageFooter1"));
  Footer->SetBounds(0, 1000, 718, 30);
  FooterMemo = AddNew<TfrxMemoView>(*Footer, "TfrxMemoView", QStringLiteral("Memo4"));
  FooterMemo->SetBounds(0, 0, 100, 20);
}

QImage SolidImage(QRgb color, int size) {
  QImage image(size, size, QImage::Format_RGB32);
  // A sized QImage starts uninitialized, so every pixel must be set.
  image.fill(color);
  return image;
}

QByteArray SaveToBytes(TfrxPreviewPages& pages) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  pages.SaveToStream(buffer);
  return bytes;
}

void LoadFromBytes(TfrxPreviewPages& pages, const QByteArray& bytes) {
  QBuffer buffer;
  // QBuffer ignores setData once open, so the data goes in first.
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  pages.LoadFromStream(buffer);
}

}  // namespace zarvel::test

namespace zarvel::test {

void BuildPages(TemplateReport& t, TfrxPreviewPages& pages, int pageCount, int rows) {
  pages.Clear();
  pages.Initialize();
  pages.BeginPass();
  // Registration precedes AddPage, which names pages after their source page.
  pages.AddSourcePage(t.Page);
  for (int p = 0; p < pageCount; ++p) {
    pages.AddPage(t.Page);
    pages.AddObject(t.Header);
    for (int r = 0; r < rows; ++r) {
      // Rows stack downwards: r = 2 gives top 100 and bottom 120. The last row's top and text stay
      // in the template afterwards.
      t.Data->SetTop(60 + 20 * r);
      t.Memo2->SetText(QStringLiteral("row %1.%2").arg(p).arg(r));
      pages.AddObject(t.Data);
    }
    pages.AddObject(t.Footer);
  }
  pages.Finish();
}

std::vector<std::string> Records(TfrxPreviewPages& pages, int index) {
  std::vector<std::string> records;
  TfrxXMLItem* page = pages.Section(QStringLiteral("previewpages"))->GetItems(index);
  for (int i = 0; i < page->Count(); ++i)
    records.push_back((page->GetItems(i)->Name() + u' ' + page->GetItems(i)->Text()).toStdString());
  return records;
}

}  // namespace zarvel::test
