// Arbitrary text as a memo's bracketed text, a bar code expression and the template's script, in
// one of the four script languages (chosen by the first byte): the bracket matcher, the expression
// wrapping and the script scan must never crash, and a well-formed template in a known language
// must never raise.
#include "scan/ds_fields.h"
#include "xml/xml_escape.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kLanguages[] = {"PascalScript", "C++Script", "BasicScript", "JScript"};
  const QString language = QString::fromLatin1(kLanguages[data[0] % 4]);
  const QString text = zarvel::EscapeXmlValue(
      QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)));
  const QByteArray bytes =
      QStringLiteral(
          "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><TfrxReport "
          "ScriptLanguage=\"%1\" "
          "ScriptText.Text=\"%2\"><TfrxReportPage><TfrxMemoView Text=\"%2\" TagStr=\"%2\"/>"
          "<TfrxBarCodeView Expression=\"%2\"/><TfrxGroupHeader Condition=\"%2\"/></TfrxReportPage>"
          "</TfrxReport>")
          .arg(language, text)
          .toUtf8();
  zarvel::DataSetFieldsText(bytes.constData(), static_cast<std::int32_t>(bytes.size()));
  return 0;
}
