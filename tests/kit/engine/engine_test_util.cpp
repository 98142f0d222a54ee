/*
 * Builds report templates as XML text and runs the command-line program. The pieces nest by string
 * insertion: Memo results go into the children of Band, Band results into Template, which wraps
 * them in a page and a report and encodes the whole as UTF-8. Only a memo's text is escaped, so
 * names and attributes must already be valid XML.
 */
#include "engine_test_util.h"

#include <gtest/gtest.h>

#include "support/child_process.h"
#include <QFile>

namespace zarvel::test {

namespace {

// HTML escaping comes first, or the ampersands of the line-break references would be escaped as
// well. CRLF is replaced before the lone LF, so one line break gives one pair of references and no
// stray CR.
QString Escape(const QString& text) {
  QString result = text.toHtmlEscaped();
  result.replace(QStringLiteral("\r\n"), QStringLiteral("&#13;&#10;"));
  result.replace(QStringLiteral("\n"), QStringLiteral("&#13;&#10;"));
  return result;
}

}  // namespace

QString Memo(const QString& name, const QString& text, const QString& attributes) {
  return QStringLiteral(
             "<TfrxMemoView Name=\"%1\" Left=\"0\" Top=\"0\" Width=\"300\" Height=\"18\" %2 "
             "Text=\"%3\"/>")
      .arg(name, attributes, Escape(text));
}

QString Band(const QString& className, const QString& name, double top, double height,
             const QString& attributes, const QString& children) {
  // Attributes and children go in with the last call, so a "%1" inside a child's text is not taken
  // for a placeholder.
  return QStringLiteral(
             "<%1 Name=\"%2\" Left=\"0\" Top=\"%3\" Width=\"718\" Height=\"%4\" %5>%6</%1>")
      .arg(className, name)
      .arg(top)
      .arg(height)
      .arg(attributes, children);
}

QByteArray Template(const QString& bands, const QString& reportAttributes,
                    const QString& pageAttributes, const QString& dataPage) {
  QString page = pageAttributes;
  if (!page.contains(QStringLiteral("PaperHeight")))
    page += QStringLiteral(" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\"");
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
             "<TfrxReport Version=\"4.15.4\" ScriptLanguage=\"PascalScript\" %1>\n"
             "<TfrxDataPage Name=\"Data\" Height=\"1000\" Width=\"1000\">%4</TfrxDataPage>\n"
             "<TfrxReportPage Name=\"Page1\" LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" "
             "BottomMargin=\"10\" %2>\n%3\n</TfrxReportPage>\n</TfrxReport>\n")
      .arg(reportAttributes, page, bands, dataPage)
      .toUtf8();
}

CliRun ZarvelCli(const QStringList& arguments) {
  const ProcessRun run = RunProcess(BinPath("zarvel-cli"), arguments);
  return {run.ExitCode, run.Out.toStdString(), run.Err.toStdString()};
}

Files::Files() { EXPECT_TRUE(FDir.isValid()); }

// The file is closed when it goes out of scope, so its bytes are on disk once the caller has the
// full path.
QString Files::Write(const QString& name, const QByteArray& bytes) {
  QFile file(FDir.filePath(name));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return file.fileName();
}

}  // namespace zarvel::test
