#pragma once

#include "fr3/classes/report.h"
#include "fr3/classes/views.h"
#include "fr3/io/prop_data.h"
#include "fr3/io/xml_serializer.h"
#include "xml/xml_document.h"
#include "xml/xml_item.h"

#include <QBuffer>
#include <QByteArray>

#include <algorithm>
#include <memory>
#include <vector>

namespace zarvel::test {

// A whole template as WriteRootComponent writes it.
inline QByteArray WriteTemplate(TfrxComponent& root, TfrxXMLSerializer* configured = nullptr) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  TfrxXMLSerializer own(&buffer);
  TfrxXMLSerializer& s = configured ? *configured : own;
  s.SetStream(&buffer);
  s.WriteRootComponent(&root);
  return bytes;
}

// Reads a template into `root`; returns the serializer's errors.
// `propData` replaces the default property data handler when given.
inline QStringList ReadTemplate(TfrxComponent& root, const QByteArray& bytes,
                                TfrxPropDataHandler* propData = nullptr) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  TfrxXMLSerializer s(&buffer);
  if (propData) s.SetPropDataHandler(*propData);
  s.ReadRootComponent(&root);
  return s.Errors();
}

// The attribute text one object is written with in its tree (Name first for non-roots), through
// `propData` when given instead of the default property data handler.
inline QString ElementText(TfrxComponent& c, TfrxPropDataHandler* propData = nullptr) {
  TfrxXMLItem root;
  TfrxXMLSerializer s;
  if (propData) s.SetPropDataHandler(*propData);
  s.WriteRootComponent(c.Root(), true, &root);
  std::vector<int> path;
  for (TfrxComponent* p = &c; p->Parent(); p = p->Parent()) {
    const auto& siblings = p->Parent()->Objects();
    path.insert(path.begin(), static_cast<int>(std::find(siblings.begin(), siblings.end(), p) -
                                               siblings.begin()));
  }
  TfrxXMLItem* item = &root;
  for (int i : path) item = item->GetItems(i);
  return item->Text();
}

// Applies an attribute text to an object and returns the errors.
inline QStringList Apply(TfrxPersistent& obj, const QString& text) {
  TfrxXMLSerializer s;
  s.XMLToObj(text, &obj);
  return s.Errors();
}

// A report with one page, one master data band and one memo inside it.
struct SmallReport {
  std::unique_ptr<TfrxReport> Report = std::make_unique<TfrxReport>();
  TfrxReportPage* Page = nullptr;
  TfrxComponent* Band = nullptr;
  TfrxMemoView* Memo = nullptr;
  SmallReport();
};

}  // namespace zarvel::test
