// The sections of the prepared report that hold objects rather than records: the report's
// settings, the source pages and the alias dictionary.

#include "fp3/preview_pages.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/report.h"
#include "fr3/io/text_convert.h"
#include "fr3/io/xml_serializer.h"
#include "xml/xml_escape.h"
#include "xml/xml_item.h"

namespace zarvel {

namespace {

// Settings are stored as the digits 1 and 0, not as words.
QString Bool01(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

void TfrxPreviewPages::WriteReportSection() {
  TfrxXMLItem* section = Section(QStringLiteral("report"));
  section->Clear();
  TfrxXMLItem* item = section->Add(FReport.ClassName());
  // All four values go in through one arg call, so a name that contains %1 is not substituted
  // again. Only the name can hold characters special to XML, so it alone is escaped.
  item->SetText(QStringLiteral("DotMatrixReport=\"%1\" PreviewOptions.OutlineVisible=\"%2\" "
                               "PreviewOptions.OutlineWidth=\"%3\" ReportOptions.Name=\"%4\"")
                    .arg(Bool01(FReport.DotMatrixReport()),
                         Bool01(FReport.PreviewOptions().OutlineVisible),
                         QString::number(FReport.PreviewOptions().OutlineWidth),
                         EscapeXmlValue(FReport.ReportOptions().Name)));
}

void TfrxPreviewPages::ReadReportSection() {
  TfrxXMLItem* section = Section(QStringLiteral("report"));
  // A document without saved settings leaves the report's own settings as they are.
  if (section->Count() == 0) return;
  TfrxXMLSerializer reader;
  reader.SetOwner(&FReport);
  reader.SetOldFormat(FXMLDoc.OldVersion());
  reader.ReadRootComponent(&FReport, section->GetItems(0));
}

void TfrxPreviewPages::WriteSourcePages() {
  TfrxXMLItem* section = Section(QStringLiteral("sourcepages"));
  // Emptying the section first keeps a second save from listing the pages twice.
  section->Clear();
  for (const auto& page : FSourcePages) {
    TfrxXMLSerializer writer;
    writer.SetOwner(page.get());
    writer.WriteRootComponent(page.get(), true, section->Add());
  }
}

void TfrxPreviewPages::ReadSourcePages() {
  TfrxXMLItem* section = Section(QStringLiteral("sourcepages"));
  for (int i = 0; i < section->Count(); ++i) {
    TfrxXMLItem* item = section->GetItems(i);
    // An item with any other name is read as a TfrxReportPage.
    const bool dotMatrix =
        item->Name().compare(QLatin1StringView("TfrxDMPPage"), Qt::CaseInsensitive) == 0;
    auto page =
        NewPage(dotMatrix ? QStringLiteral("TfrxDMPPage") : QStringLiteral("TfrxReportPage"));
    TfrxXMLSerializer reader;
    reader.SetOwner(page.get());
    reader.SetOldFormat(FXMLDoc.OldVersion());
    reader.ReadRootComponent(page.get(), item);
    // Each text is made after the page is read, so it reflects the loaded properties. Moving the
    // page pointer into the list afterwards does not change the addresses of these objects.
    page->ForEachDescendant(
        [this](TfrxComponent* obj) { FLinks.Get(obj).KeptText = Writer().WriteComponentStr(obj); });
    // The position in this list is the page index that source names such as Page0.Memo1 refer to,
    // so pages must be added in section order.
    FSourcePages.push_back(std::move(page));
  }
  // The source pages now live as objects; saving writes them again.
  section->Clear();
}

void TfrxPreviewPages::WriteDictionary() {
  TfrxXMLItem* section = Section(QStringLiteral("dictionary"));
  section->Clear();
  const auto& sources = FDictionary.SourceNames();
  // The list runs over aliases, so a source added under an alias already taken is not written.
  for (const TfrxDictionary::Alias& alias : FDictionary.Names()) {
    TfrxXMLItem* item = section->Add(alias.Name);
    // Written as it is: source names are made of page numbers and object names.
    item->SetText(QStringLiteral("name=\"") +
                  sources[static_cast<std::size_t>(alias.SourceIndex)].Name + u'"');
  }
}

void TfrxPreviewPages::ReadDictionary() {
  TfrxXMLItem* section = Section(QStringLiteral("dictionary"));
  for (int i = 0; i < section->Count(); ++i) {
    const TfrxXMLItem* item = section->GetItems(i);
    // The text is name="Page<index>.<object name>": the source name lies between the quotes.
    const QString text = item->Text();
    // For name="Page0.Memo1" the text has 18 characters, 6 before the source name and 1 after it,
    // so mid(6, 11) gives Page0.Memo1. A text under 7 characters gives an empty source name.
    const QString sourceName = text.size() >= 7 ? text.mid(6, text.size() - 7) : QString();
    // An alias whose object is not found is still added, with a null object, so its source name
    // can be read and saved again.
    FDictionary.Add(item->Name(), sourceName, SourceObject(sourceName));
  }
}

TfrxComponent* TfrxPreviewPages::SourceObject(const QString& sourceName) const {
  const qsizetype dot = sourceName.indexOf(u'.');
  if (dot < 0) return nullptr;
  const QString objectName = sourceName.mid(dot + 1);
  if (objectName.isEmpty()) return nullptr;
  int index = -1;
  try {
    // For Page12.Memo1 the part before the dot is Page12, and dropping its first four characters
    // leaves 12.
    index = StrToInt(sourceName.left(dot).mid(4));
  } catch (const EConvertError&) {
    return nullptr;
  }
  if (index < 0 || index >= static_cast<int>(FSourcePages.size())) return nullptr;
  return FSourcePages[static_cast<std::size_t>(index)]->FindObject(objectName);
}

}  // namespace zarvel
