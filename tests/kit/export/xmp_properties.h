#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace zarvel::test {

// The properties of an XMP packet: the text of each leaf element, or of its rdf:li items, under
// the name of the nearest element outside the rdf and x namespaces ("dc:title", "pdf:Keywords").
// Fails the test on malformed XML.
inline QMap<QString, QString> XmpProperties(const QByteArray& packet) {
  QMap<QString, QString> properties;
  QXmlStreamReader xml(packet);
  QStringList open;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      if (xml.prefix() != u"rdf" && xml.prefix() != u"x")
        open.append(xml.qualifiedName().toString());
    } else if (xml.isEndElement()) {
      if (!open.isEmpty() && open.last() == xml.qualifiedName()) open.removeLast();
    } else if (xml.isCharacters() && !xml.isWhitespace() && !open.isEmpty()) {
      properties[open.last()] += xml.text().toString();
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << "\n" << packet.toStdString();
  return properties;
}

}  // namespace zarvel::test
