#pragma once

#include <QFile>
#include <QHash>
#include <QString>

#include "kit/export/xls_records.h"

namespace zarvel::xls {

// The shared string table of a workbook, written to a spill file record by record as cells ask
// for their strings, so a report's texts never pile up in memory. A string met again shares its
// entry while the strings remembered for that stay within `rememberBytes`; past that, strings
// met for the first time get entries of their own each time (a table may repeat a string), while
// those already remembered keep being shared.
class SharedStrings {
public:
  static constexpr qint64 kRememberBytes = 2 << 20;

  // Raises Exception when `spillFile` cannot be created.
  explicit SharedStrings(const QString& spillFile, qint64 rememberBytes = kRememberBytes);

  // The entry of a cell's text (cut to the 32,767 characters a cell holds); counts one use.
  quint32 Index(const QString& text);
  // Ends the table and gives the size of its records in bytes; no string may be asked for after.
  qint64 Finish();
  // The records, once finished: the table record and its continue records.
  QFile& Records() { return FFile; }

private:
  void Flush();
  void Put(const QByteArray& bytes);

  QFile FFile;
  qint64 FRememberBytes;
  qint64 FRemembered = 0;
  QHash<QString, quint32> FKnown;
  Bytes FCurrent;  // body of the record being filled
  int FType = 0x00FC;
  quint32 FUses = 0;
  quint32 FEntries = 0;
};

}  // namespace zarvel::xls
