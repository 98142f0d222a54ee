#pragma once

#include "fr3/classes/data_sets.h"
#include "fr3/classes/report.h"
#include "scan/fake_data_sets.h"
#include "scan/template_scan.h"
#include "support/qt_printers.h"
#include "xml/xml_escape.h"
#include "xml_fixture.h"

#include <QBuffer>
#include <QStringList>

namespace zarvel::testing {

// The report's enabled data sets as "Name/UserName: field, field".
inline QStringList DescribeDataSets(TfrxReport& report) {
  QStringList lines;
  for (int i = 0; i < report.EnabledDataSets().Count(); ++i) {
    const TfrxDataSet* dataSet = report.EnabledDataSets().Items(i).DataSet();
    const auto* user = dynamic_cast<const TfrxUserDataSet*>(dataSet);
    lines << QStringLiteral("%1/%2: %3")
                 .arg(dataSet->Name(), dataSet->UserName(),
                      user ? user->Fields().Lines().join(QStringLiteral(", ")) : QString());
  }
  return lines;
}

// One template scan over bytes, with fake data sets owned (and released) by the scan.
struct TemplateScan {
  FakeDataSetOwner Owner;  // declared first: outlives the report
  TfrxReport Report;
  bool Result = false;

  explicit TemplateScan(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer stream(&copy);
    stream.open(QIODevice::ReadOnly);
    Result = CreateFakeDataSets(Report, QString(), &stream, Owner);
  }
  QStringList DataSets() { return DescribeDataSets(Report); }
};

// A template with `ScriptLanguage`, the script (escaped into ScriptText.Text) and `objects` on one
// page; « and » in `objects` stand for the quotes of field references.
inline QByteArray TemplateWith(const QString& language, const QString& script,
                               const QString& objects) {
  return TemplateXml(
      QStringLiteral("<TfrxReport Version=\"4.15.4\" ScriptLanguage=\"%1\" ScriptText.Text=\"%2\">"
                     "<TfrxReportPage Name=\"Page1\">%3</TfrxReportPage></TfrxReport>")
          .arg(language, EscapeXmlValue(script), objects));
}

// An empty script of each language, so a template of that language scans without finding anything.
inline QString EmptyScript(const QString& language) {
  if (language == u"PascalScript") return QStringLiteral("begin\r\n\r\nend.");
  if (language == u"C++Script") return QStringLiteral("{}");
  return QString();  // BasicScript and JScript: a program without statements
}

}  // namespace zarvel::testing
