#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace zarvel::xlsx {

// The pictures of a workbook (xl/media/imageN.png): each distinct picture is written once to a
// file of the folder given, however many sheets and cells show it.
class MediaStore {
public:
  explicit MediaStore(QString folder) : FFolder(std::move(folder)) {}

  // The number (from 1) of a PNG picture; the same bytes give the same number. Raises Exception
  // when its file cannot be written.
  int Add(const QByteArray& png);
  int Count() const { return int(FIndex.size()); }
  QString Path(int number) const;

private:
  QString FFolder;
  QHash<QByteArray, int> FIndex;  // by the picture's SHA-256
};

}  // namespace zarvel::xlsx
