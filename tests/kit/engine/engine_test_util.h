#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

namespace zarvel::test {

// Pieces of small templates written for the tests. Positions in pixels; the page is A4 with 10 mm
// margins unless the page attributes say otherwise.

// A text object: `text` is written escaped; `attributes` are added as they are.
QString Memo(const QString& name, const QString& text, const QString& attributes = {});
// A band of class `className` at `top` with `height`, holding `children`.
QString Band(const QString& className, const QString& name, double top, double height,
             const QString& attributes, const QString& children = {});
// A whole template: one report page holding `bands`.
QByteArray Template(const QString& bands, const QString& reportAttributes = {},
                    const QString& pageAttributes = {}, const QString& dataPage = {});

// A small invoice: the title "Счёт на оплату" and a data band over the data set Customers that
// shows the field Name ("Customer: [Customers."Name"]") once a record.
QByteArray InvoiceTemplate();

struct CliRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs zarvel-cli with the arguments.
CliRun ZarvelCli(const QStringList& arguments);

// A folder for one test's files.
class Files {
public:
  Files();
  QString Write(const QString& name, const QByteArray& bytes);
  QString Path(const QString& name) const { return FDir.filePath(name); }

private:
  QTemporaryDir FDir;
};

}  // namespace zarvel::test
