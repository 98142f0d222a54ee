#include "kit/export/pdf_xmp_metadata.h"

#include "kit/export/xml_text.h"

#include <QRegularExpression>
#include <QString>

#include <string>

namespace zarvel {

namespace {

// `text` as XML character data (see AppendXmlText).
QByteArray XmlUtf8(const QString& text) {
  QByteArray utf8;
  AppendXmlText(utf8, text);
  return utf8;
}

// The text of the information entry `key`; empty when it is missing or no string.
QString Entry(QPDFObjectHandle info, const char* key) {
  QPDFObjectHandle value = info.getKey(key);
  return value.isString() ? QString::fromStdString(value.getUTF8Value()) : QString();
}

// One rdf:Description of the namespace `prefix` at `uri` holding `properties`; empty without them.
QByteArray Description(const char* prefix, const char* uri, const QByteArray& properties) {
  if (properties.isEmpty()) return {};
  return QByteArray("  <rdf:Description rdf:about=\"\" xmlns:") + prefix + "=\"" + uri + "\">\n" +
         properties + "  </rdf:Description>\n";
}

// The property `name` with `value` as its text (`value` already XML); empty when `value` is.
QByteArray Simple(const char* name, const QByteArray& value) {
  if (value.isEmpty()) return {};
  return QByteArray("   <") + name + '>' + value + "</" + name + ">\n";
}

// The property `name` as an rdf container (`container`: Alt or Seq) of the one item `value`.
QByteArray Single(const char* name, const char* container, const QString& value) {
  if (value.isEmpty()) return {};
  const QByteArray language =
      QByteArrayView(container) == "Alt" ? " xml:lang=\"x-default\"" : QByteArray();
  return QByteArray("   <") + name + "><rdf:" + container + "><rdf:li" + language + '>' +
         XmlUtf8(value) + "</rdf:li></rdf:" + container + "></" + name + ">\n";
}

}  // namespace

QByteArray XmpDate(const QByteArray& date) {
  static const QRegularExpression pattern(
      QStringLiteral("^(?:D:)?(\\d{4})(\\d{2})?(\\d{2})?(\\d{2})?(\\d{2})?(\\d{2})?"
                     "(?:(Z)(?:00'?00'?)?|([+-])(\\d{2})'?(\\d{2})?'?)?$"));
  const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(date.trimmed()));
  if (!m.hasMatch()) return {};
  const auto part = [&](int n, const char* otherwise) {
    return m.hasCaptured(n) ? m.captured(n) : QString::fromLatin1(otherwise);
  };
  QString text = m.captured(1);
  if (m.hasCaptured(2)) text += u'-' + m.captured(2);
  if (m.hasCaptured(3)) text += u'-' + m.captured(3);
  // XMP has no time without minutes, nor one without its zone; a PDF date that gives no zone
  // counts as universal time.
  if (m.hasCaptured(4)) {
    text += u'T' + m.captured(4) + u':' + part(5, "00");
    if (m.hasCaptured(6)) text += u':' + m.captured(6);
    text += m.hasCaptured(8) ? m.captured(8) + m.captured(9) + u':' + part(10, "00")
                             : QStringLiteral("Z");
  }
  return text.toLatin1();
}

QByteArray PdfAMetadata(QPDFObjectHandle info) {
  const auto text = [&](const char* key) { return XmlUtf8(Entry(info, key)); };
  const auto date = [&](const char* key) { return XmpDate(Entry(info, key).toLatin1()); };
  QByteArray packet(
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
      " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n");
  packet += Description("dc", "http://purl.org/dc/elements/1.1/",
                        Single("dc:title", "Alt", Entry(info, "/Title")) +
                            Single("dc:creator", "Seq", Entry(info, "/Author")) +
                            Single("dc:description", "Alt", Entry(info, "/Subject")));
  packet += Description(
      "pdf", "http://ns.adobe.com/pdf/1.3/",
      Simple("pdf:Keywords", text("/Keywords")) + Simple("pdf:Producer", text("/Producer")));
  packet += Description("xmp", "http://ns.adobe.com/xap/1.0/",
                        Simple("xmp:CreatorTool", text("/Creator")) +
                            Simple("xmp:CreateDate", date("/CreationDate")) +
                            Simple("xmp:ModifyDate", date("/ModDate")));
  packet += Description("pdfaid", "http://www.aiim.org/pdfa/ns/id/",
                        "   <pdfaid:part>1</pdfaid:part>\n"
                        "   <pdfaid:conformance>B</pdfaid:conformance>\n");
  return packet + " </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>\n";
}

}  // namespace zarvel
