#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

namespace zarvel::xlsx {

// A temporary file that XML is appended to as it comes, through a buffer of its own so each
// piece is one copy. Every write is checked: a failure raises Exception naming the file's role.
class Spool {
public:
  // Creates (or empties) the file at `path`; `role` names it in error texts ("sheet 1").
  Spool(const QString& path, QString role);

  void Append(QByteArrayView bytes) {
    FBuffer.append(bytes);
    if (FBuffer.size() >= kFlushSize) Flush();
  }
  // For appending in place; Commit after appending.
  QByteArray& Buffer() { return FBuffer; }
  void Commit() {
    if (FBuffer.size() >= kFlushSize) Flush();
  }
  // Appends everything written to `source` and deletes its file; `source` is done with then.
  void Take(Spool& source);
  // Writes out the buffer and closes the file; its path then holds the complete part.
  void Close();
  QString Path() const { return FFile.fileName(); }

private:
  static constexpr qsizetype kFlushSize = 1 << 18;
  void Flush();
  [[noreturn]] void Fail(const QString& what) const;

  QFile FFile;
  QString FRole;
  QByteArray FBuffer;
};

}  // namespace zarvel::xlsx
