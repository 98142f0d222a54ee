#pragma once

#include "kit/export/xls_records.h"

#include <QFile>
#include <QHash>
#include <QString>

namespace zarvel::xls {

// The shared string table of a workbook, written to a spill file record by record as cells ask
// for their strings, so a report's texts never pile up in memory. A string met again shares its
// entry while it is remembered: strings are remembered in two generations of at most half of
// `rememberBytes` each; when the newer one is full it becomes the older and the oldest is
// forgotten, and a string found in the older generation moves to the newer. So a text that recurs
// on every page stays shared through any report, and one forgotten gets an entry of its own the
// next time (a table may repeat a string).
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
  void Remember(const QString& s, quint32 index);
  void Append(const QString& s);
  void Flush();
  void Put(const QByteArray& bytes);

  QFile FFile;
  qint64 FGenerationBytes;
  qint64 FNewerBytes = 0;
  QHash<QString, quint32> FNewer, FOlder;
  Bytes FCurrent;  // body of the record being filled
  int FType = 0x00FC;
  quint32 FUses = 0;
  quint32 FEntries = 0;
};

}  // namespace zarvel::xls
