#include "kit/export/xls_drawing.h"

#include <QCryptographicHash>

#include <algorithm>

namespace zarvel::xls {

namespace {

constexpr int kMaxRecordData = 8224;
constexpr int kShapesPerDrawing = 1024;  // shape ids are handed out in blocks of this size

void U8(QByteArray& b, int v) { b.append(char(v & 0xff)); }
void U16(QByteArray& b, int v) {
  U8(b, v);
  U8(b, v >> 8);
}
void U32(QByteArray& b, quint32 v) {
  U16(b, int(v & 0xffff));
  U16(b, int(v >> 16));
}

// A drawing record: version and instance, type, then the body.
QByteArray Art(int version, int instance, int type, const QByteArray& body) {
  QByteArray b;
  U16(b, (version & 0xf) | (instance << 4));
  U16(b, type);
  U32(b, quint32(body.size()));
  return b + body;
}

// A container's header: its length covers records that may follow in later BIFF records.
QByteArray ContainerHeader(int type, int length, int instance = 0) {
  QByteArray b;
  U16(b, 0xf | (instance << 4));
  U16(b, type);
  U32(b, quint32(length));
  return b;
}

// A BIFF record, its body split into continue records past the record size limit.
QByteArray Biff(int type, const QByteArray& body) {
  QByteArray out;
  qsizetype at = 0;
  do {
    const qsizetype n = std::min<qsizetype>(kMaxRecordData, body.size() - at);
    U16(out, at == 0 ? type : 0x003C);
    U16(out, int(n));
    out += body.mid(at, n);
    at += n;
  } while (at < body.size());
  return out;
}

QByteArray Uid(const QByteArray& png) {
  return QCryptographicHash::hash(png, QCryptographicHash::Md5);
}

// A PNG picture record: its id and a tag byte, then the file.
QByteArray PngBlip(const QByteArray& png) {
  QByteArray body = Uid(png);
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

int WorkbookPictures::Add(const QByteArray& png) {
  if (auto it = FIndex.find(png); it != FIndex.end()) {
    ++FUses[std::size_t(*it - 1)];
    return *it;
  }
  FPictures.push_back(png);
  FUses.push_back(1);
  return *FIndex.insert(png, int(FPictures.size()));
}

QByteArray WorkbookPictures::SheetRecords(const std::vector<Anchor>& pictures) {
  if (pictures.empty()) return {};
  FDrawings.push_back({int(pictures.size())});
  const int drawingId = int(FDrawings.size());
  const int firstShape = drawingId * kShapesPerDrawing;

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

QByteArray WorkbookPictures::GroupRecords() const {
  if (FDrawings.empty()) return {};
  QByteArray store;
  for (std::size_t i = 0; i < FPictures.size(); ++i) {
    const QByteArray blip = PngBlip(FPictures[i]);
    QByteArray entry;
    U8(entry, 6);  // PNG, for Windows and for Mac
    U8(entry, 6);
    entry += Uid(FPictures[i]);
    U16(entry, 0xFF);
    U32(entry, quint32(blip.size()));
    U32(entry, quint32(FUses[i]));
    U32(entry, 0);  // the picture follows here, not in a delay stream
    U32(entry, 0);  // no name
    store += Art(2, 6, 0xF007, entry + blip);
  }
  int shapes = 0;
  QByteArray clusters;
  for (std::size_t d = 0; d < FDrawings.size(); ++d) {
    U32(clusters, quint32(d + 1));
    U32(clusters, quint32(FDrawings[d].shapes + 1));
    shapes += FDrawings[d].shapes + 1;
  }
  QByteArray dgg;
  const int lastDrawing = int(FDrawings.size());
  U32(dgg, quint32(lastDrawing * kShapesPerDrawing + FDrawings.back().shapes + 1));
  U32(dgg, quint32(FDrawings.size() + 1));
  U32(dgg, quint32(shapes));
  U32(dgg, quint32(FDrawings.size()));
  const QByteArray inner = Art(0, 0, 0xF006, dgg + clusters) +
                           ContainerHeader(0xF001, int(store.size()), int(FPictures.size())) +
                           store;
  return Biff(0x00EB, ContainerHeader(0xF000, int(inner.size())) + inner);
}

}  // namespace zarvel::xls
