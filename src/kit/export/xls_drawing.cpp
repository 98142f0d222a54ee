#include "kit/export/xls_drawing.h"

#include "base/exception.h"

#include <QCryptographicHash>

#include <algorithm>

namespace zarvel::xls {

namespace {

constexpr int kStoreEntryFields = 36;    // of a picture store entry, before its picture record
constexpr int kShapesPerCluster = 1024;  // shape ids are handed out in blocks of this size

void U8(QByteArray& b, int v) { b.append(char(v & 0xff)); }
void U16(QByteArray& b, int v) {
  U8(b, v);
  U8(b, v >> 8);
}
void U32(QByteArray& b, quint32 v) {
  U16(b, int(v & 0xffff));
  U16(b, int(v >> 16));
}

// A drawing record's header: version and instance, type, the length of the body.
QByteArray ArtHeader(int version, int instance, int type, qint64 length) {
  QByteArray b;
  U16(b, (version & 0xf) | (instance << 4));
  U16(b, type);
  U32(b, quint32(length));
  return b;
}

// A drawing record: its header, then the body.
QByteArray Art(int version, int instance, int type, const QByteArray& body) {
  return ArtHeader(version, instance, type, body.size()) + body;
}

// A container's header: its length covers records that may follow in later BIFF records.
QByteArray ContainerHeader(int type, qint64 length, int instance = 0) {
  return ArtHeader(0xf, instance, type, length);
}

// A BIFF record, its body split into continue records past the record size limit.
QByteArray Biff(int type, const QByteArray& body) {
  QByteArray out;
  ContinuedRecord record(type, [&out](const QByteArray& piece) {
    out += piece;
    return true;
  });
  record.Add(body);
  record.Finish();
  return out;
}

QByteArray Uid(const QByteArray& png) {
  return QCryptographicHash::hash(png, QCryptographicHash::Md5);
}

// A PNG picture record: its id and a tag byte, then the file.
QByteArray PngBlip(const QByteArray& png, const QByteArray& uid) {
  QByteArray body = uid;
  U8(body, 0xff);
  return Art(0, 0x6E0, 0xF01E, body + png);
}

// One picture shape: its id, the store index of its picture, and the cell anchor.
QByteArray PictureShape(int shapeId, const WorkbookPictures::Anchor& a) {
  QByteArray fsp;
  U32(fsp, quint32(shapeId));
  U32(fsp, 0x0A00);  // has an anchor, has a shape type
  QByteArray options;
  U16(options, 0x4104);  // the picture, by store index
  U32(options, quint32(a.picture));
  QByteArray anchor;
  U16(anchor, 0);  // moved and sized with the cells
  for (const int v : {a.firstCol, 0, a.firstRow, 0, a.endCol, 0, a.endRow, 0}) U16(anchor, v);
  const QByteArray inner = Art(2, 75, 0xF00A, fsp) + Art(3, 1, 0xF00B, options) +
                           Art(0, 0, 0xF010, anchor) + Art(0, 0, 0xF011, {});
  return ContainerHeader(0xF004, int(inner.size())) + inner;
}

// The object record that follows every shape: a picture object with its id.
QByteArray PictureObject(int objectId) {
  QByteArray b;
  U16(b, 0x15);  // common object data
  U16(b, 0x12);
  U16(b, 8);  // picture
  U16(b, objectId);
  U16(b, 0x6011);  // locked, printed, automatic fill and line
  b.append(QByteArray(12, '\0'));
  U16(b, 0x07);  // clipboard format
  U16(b, 2);
  U16(b, 0xFFFF);
  U16(b, 0x08);  // picture options
  U16(b, 2);
  U16(b, 0x0001);
  U32(b, 0);  // end
  return Biff(0x005D, b);
}

}  // namespace

WorkbookPictures::WorkbookPictures(const QString& spillFile) : FFile(spillFile) {
  if (!FFile.open(QIODevice::ReadWrite | QIODevice::Truncate))
    throw Exception(QStringLiteral("Cannot write a temporary file for the workbook"));
}

int WorkbookPictures::Add(const QByteArray& png) {
  // The record's uid is an MD5 of the picture; equal pictures are found by a digest that cannot
  // be made to collide, as pictures come from report data.
  const QByteArray key = QCryptographicHash::hash(png, QCryptographicHash::Sha256);
  if (auto it = FIndex.find(key); it != FIndex.end()) {
    ++FPictures[std::size_t(*it - 1)].uses;
    return *it;
  }
  const QByteArray uid = Uid(png);
  const QByteArray blip = PngBlip(png, uid);
  if (FFile.write(blip) != blip.size())
    throw Exception(QStringLiteral("Cannot write a temporary file for the workbook"));
  FPictures.push_back({uid, quint32(blip.size()), 1});
  FStoreSize += 8 + kStoreEntryFields + blip.size();
  return *FIndex.insert(key, int(FPictures.size()));
}

QByteArray WorkbookPictures::SheetRecords(const std::vector<Anchor>& pictures) {
  if (pictures.empty()) return {};
  // The group shape and the pictures take as many blocks of ids as they need.
  const int ids = int(pictures.size()) + 1;
  FDrawings.push_back({int(pictures.size()), FNextCluster});
  FNextCluster += (ids + kShapesPerCluster - 1) / kShapesPerCluster;
  const int drawingId = int(FDrawings.size());
  const int firstShape = FDrawings.back().firstCluster * kShapesPerCluster;

  std::vector<QByteArray> shapes;
  int shapesLength = 0;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    shapes.push_back(PictureShape(firstShape + 1 + int(i), pictures[i]));
    shapesLength += int(shapes.back().size());
  }
  QByteArray groupFsp;
  U32(groupFsp, quint32(firstShape));
  U32(groupFsp, 0x0005);  // the group of all shapes of the sheet
  const QByteArray groupInner =
      Art(1, 0, 0xF009, QByteArray(16, '\0')) + Art(2, 0, 0xF00A, groupFsp);
  const QByteArray group = ContainerHeader(0xF004, int(groupInner.size())) + groupInner;
  QByteArray fdg;
  U32(fdg, quint32(pictures.size() + 1));
  U32(fdg, quint32(firstShape + int(pictures.size())));
  const QByteArray drawingHeader = Art(0, drawingId, 0xF008, fdg);
  const int groupLength = int(group.size()) + shapesLength;
  const QByteArray head = ContainerHeader(0xF002, int(drawingHeader.size()) + 8 + groupLength) +
                          drawingHeader + ContainerHeader(0xF003, groupLength) + group;

  // The first drawing record holds the containers' heads and the first shape; every shape is
  // followed by its object record.
  QByteArray out;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    out += Biff(0x00EC, i == 0 ? head + shapes[i] : shapes[i]);
    out += PictureObject(int(i) + 1);
  }
  return out;
}

// The drawing group up to its first picture store entry: the group's container, the drawing
// group record with each block of shape ids (its drawing and the ids it uses), and the store's
// container.
QByteArray WorkbookPictures::GroupHead() const {
  int shapes = 0;
  QByteArray clusters;
  for (std::size_t d = 0; d < FDrawings.size(); ++d) {
    const int ids = FDrawings[d].shapes + 1;
    for (int used = 0; used < ids; used += kShapesPerCluster) {
      U32(clusters, quint32(d + 1));
      U32(clusters, quint32(std::min(kShapesPerCluster, ids - used)));
    }
    shapes += ids;
  }
  QByteArray dgg;
  const Drawing& last = FDrawings.back();
  U32(dgg, quint32(last.firstCluster * kShapesPerCluster + last.shapes + 1));
  U32(dgg, quint32(FNextCluster));
  U32(dgg, quint32(shapes));
  U32(dgg, quint32(FDrawings.size()));
  const QByteArray group = Art(0, 0, 0xF006, dgg + clusters);
  return ContainerHeader(0xF000, group.size() + 8 + FStoreSize) + group +
         ContainerHeader(0xF001, FStoreSize, int(FPictures.size()));
}

qint64 WorkbookPictures::GroupSize() const {
  if (FDrawings.empty()) return 0;
  return ContinuedRecord::SizeOf(GroupHead().size() + FStoreSize);
}

bool WorkbookPictures::WriteGroup(const ChunkWriter& write) {
  if (FDrawings.empty()) return true;
  ContinuedRecord record(0x00EB, write);
  bool ok = record.Add(GroupHead()) && FFile.flush() && FFile.seek(0);
  for (const Stored& p : FPictures) {
    QByteArray entry = ArtHeader(2, 6, 0xF007, kStoreEntryFields + p.blipSize);
    U8(entry, 6);  // PNG, for Windows and for Mac
    U8(entry, 6);
    entry += p.uid;
    U16(entry, 0xFF);
    U32(entry, p.blipSize);
    U32(entry, p.uses);
    U32(entry, 0);  // the picture follows here, not in a delay stream
    U32(entry, 0);  // no name
    const QByteArray blip = ok ? FFile.read(p.blipSize) : QByteArray();
    ok = ok && blip.size() == qsizetype(p.blipSize) && record.Add(entry) && record.Add(blip);
  }
  return ok && record.Finish();
}

}  // namespace zarvel::xls
