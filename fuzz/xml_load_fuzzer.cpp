// Loads arbitrary bytes into an XML document, with and without partial loading, then reads every
// attribute the usual way, loads the unloaded elements and writes the tree back. Whatever loads
// must write out as a file that loads again.

#include "base/exception.h"
#include "xml/xml_document.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using zarvel::TfrxXMLDocument;
using zarvel::TfrxXMLItem;

std::vector<TfrxXMLItem*> Elements(TfrxXMLItem* root) {
  std::vector<TfrxXMLItem*> all{root};
  for (std::size_t i = 0; i < all.size(); ++i)
    for (int k = 0; k < all[i]->Count(); ++k) all.push_back(all[i]->GetItems(k));
  return all;
}

void ReadAttributes(TfrxXMLItem* item) {
  const QString text = item->Text();
  const QString firstName = text.section(u'=', 0, 0).trimmed();
  for (const QString& name : {firstName, QStringLiteral("Name"), QStringLiteral("u")}) {
    try {
      item->GetProp(name);
    } catch (const zarvel::EConvertError&) {
      // a numeric reference whose digits are no number
    }
  }
}

QByteArray Save(TfrxXMLDocument& doc) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  doc.SaveToStream(out);
  return out.data();
}

void Exercise(const QByteArray& bytes, bool partial) {
  TfrxXMLDocument doc;
  bool loaded = true;
  try {
    auto stream = std::make_unique<QBuffer>();
    stream->setData(bytes);
    stream->open(QIODevice::ReadOnly);
    doc.LoadFromStream(std::move(stream), partial);
  } catch (const zarvel::TfrxInvalidXMLException&) {
    loaded = false;  // a partly filled tree is still walked and written
  }
  for (TfrxXMLItem* item : Elements(doc.Root())) ReadAttributes(item);
  const QByteArray saved = Save(doc);
  if (!loaded) return;
  if (partial)
    for (TfrxXMLItem* item : Elements(doc.Root())) doc.LoadItem(item);
  TfrxXMLDocument again;
  QBuffer in;
  in.setData(saved);
  in.open(QIODevice::ReadOnly);
  again.LoadFromStream(in);  // must not throw: our own output is always well formed
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  Exercise(bytes, false);
  Exercise(bytes, true);
  return 0;
}
