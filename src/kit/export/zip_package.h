#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class QIODevice;

namespace zarvel {

// One member of a zip package: its bytes come from a file (large parts never sit in memory) or,
// when `filePath` is empty, from `bytes`.
struct ZipPart {
  QString name;  // "content.xml", "xl/worksheets/sheet1.xml"
  QString filePath;
  QByteArray bytes;
  bool stored = false;  // not compressed
};

// Writes the parts in order as a zip package to the device. Raises Exception, naming the part,
// when the package cannot be built or written.
void WriteZipPackage(QIODevice& device, const std::vector<ZipPart>& parts);

}  // namespace zarvel
