#pragma once

#include "support/xml_text.h"
#include "xml/xml_document.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <memory>

namespace zarvel::testing {

// Template text for inline fixtures: « and » stand for the double quotes of a field reference
// inside an attribute value (written as &#34;), so [Customers.«Name»] reads as in a template.
inline QByteArray TemplateXml(const QString& body) {
  QString text = body;
  text.replace(u'«', QStringLiteral("&#34;")).replace(u'»', QStringLiteral("&#34;"));
  return test::kXmlDeclaration + text.toUtf8();
}

// Loads inline XML into a document.
inline std::unique_ptr<TfrxXMLDocument> LoadXml(const QByteArray& bytes) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  auto document = std::make_unique<TfrxXMLDocument>();
  document->LoadFromStream(buffer);
  return document;
}

}  // namespace zarvel::testing
