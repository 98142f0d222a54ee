#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace zarvel {

// Text for XML 1.0 element content and double-quoted attribute values: '&', '<', '>' and '"'
// escaped, and the characters XML 1.0 does not allow (control characters other than tab, line
// feed and carriage return, U+FFFE, U+FFFF) dropped, since no reader would accept the document
// with them; an unpaired surrogate becomes "?", as the conversion to UTF-8 writes it.
void AppendXmlText(QByteArray& utf8, QStringView text);
QString XmlText(QStringView text);

}  // namespace zarvel
