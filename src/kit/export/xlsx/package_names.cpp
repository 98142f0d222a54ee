#include "kit/export/xlsx/package_names.h"

#include "kit/export/xml_text.h"

namespace zarvel::xlsx {

namespace {

// The characters a URI may not hold as they are, percent-encoded; '%' stays, so an address that
// is encoded already passes unchanged.
QString UriReference(QStringView url) {
  QString out;
  out.reserve(url.size());
  for (QChar c : url) {
    const char16_t u = c.unicode();
    if (u <= 0x20 || u == 0x7f || QStringView(u"\"<>[]`^{}|\\").contains(c))
      out += QStringLiteral("%%1").arg(int(u), 2, 16, QLatin1Char('0')).toUpper();
    else
      out += c;
  }
  return out;
}

QByteArray Head(const QByteArray& id, const char* type) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + kRelationshipsNamespace + "/" + type +
         "\" Target=\"";
}

}  // namespace

QByteArray Relationship(const QByteArray& id, const char* type, const QByteArray& target) {
  return Head(id, type) + target + "\"/>";
}

QByteArray ExternalRelationship(const QByteArray& id, const char* type, QStringView url) {
  QByteArray x = Head(id, type);
  AppendXmlText(x, UriReference(url));
  return x + "\" TargetMode=\"External\"/>";
}

}  // namespace zarvel::xlsx
