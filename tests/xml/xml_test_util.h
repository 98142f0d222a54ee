#pragma once

#include "support/xml_text.h"
#include "xml/xml_document.h"

#include <QBuffer>
#include <QByteArray>

#include <memory>

namespace zarvel::test {

// The declaration our writer puts first.
inline const QByteArray& kDeclaration = kXmlDeclaration;

// Loads bytes through the stream overload that keeps nothing (no partial loading).
inline void LoadBytes(TfrxXMLDocument& doc, const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  doc.LoadFromStream(buffer);
}

// Loads bytes with partial loading allowed; the document keeps the buffer.
inline void LoadBytesPartially(TfrxXMLDocument& doc, const QByteArray& bytes) {
  auto buffer = std::make_unique<QBuffer>();
  buffer->setData(bytes);
  buffer->open(QIODevice::ReadOnly);
  doc.LoadFromStream(std::move(buffer), true);
}

inline QByteArray SaveBytes(TfrxXMLDocument& doc) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  doc.SaveToStream(buffer);
  return buffer.data();
}

}  // namespace zarvel::test
