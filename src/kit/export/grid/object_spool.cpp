#include "kit/export/grid/object_spool.h"

#include "base/exception.h"

#include <cstring>
#include <type_traits>

namespace zarvel::grid {

namespace {

class SpoolWriter {
public:
  explicit SpoolWriter(QByteArray& out) : FOut(out) {}

  template <typename T>
  void Put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    FOut.append(reinterpret_cast<const char*>(&value), sizeof(T));
  }
  void Put(const QString& text) {
    Put(static_cast<quint32>(text.size()));
    FOut.append(reinterpret_cast<const char*>(text.utf16()),
                static_cast<qsizetype>(text.size() * sizeof(char16_t)));
  }
  void Put(const QByteArray& bytes) {
    Put(static_cast<quint32>(bytes.size()));
    FOut.append(bytes);
  }
  void Put(const BorderLine& line) {
    Put(line.style);
    Put(line.width);
    Put(line.color);
  }

private:
  QByteArray& FOut;
};

class SpoolReader {
public:
  explicit SpoolReader(QByteArrayView bytes) : FBytes(bytes) {}

  template <typename T>
  void Get(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(&value, Take(sizeof(T)), sizeof(T));
  }
  void Get(QString& text) {
    quint32 size = 0;
    Get(size);
    const char* units = Take(std::size_t{size} * sizeof(char16_t));
    text = QString(static_cast<qsizetype>(size), Qt::Uninitialized);
    std::memcpy(text.data(), units, std::size_t{size} * sizeof(char16_t));
  }
  void Get(QByteArray& bytes) {
    quint32 size = 0;
    Get(size);
    bytes = QByteArray(Take(size), static_cast<qsizetype>(size));
  }
  void Get(BorderLine& line) {
    Get(line.style);
    Get(line.width);
    Get(line.color);
  }

private:
  const char* Take(std::size_t size) {
    if (size > static_cast<std::size_t>(FBytes.size()) - FPos)
      throw Exception(QStringLiteral("Cannot read the export's temporary file back"));
    const char* at = FBytes.data() + FPos;
    FPos += size;
    return at;
  }
  QByteArrayView FBytes;
  std::size_t FPos = 0;
};

// Every member of the object, in one order for writing and reading.
template <typename Stream, typename Object>
void Members(Stream& s, Object& o) {
  auto& st = o.style;
  s(o.rect, o.kind, o.text, o.number, o.numberFormat, o.url, o.picture, o.line, o.stroke);
  s(st.fontName, st.fontSize, st.bold, st.italic, st.underline, st.strikeOut, st.fontColor, st.fill,
    st.left, st.top, st.right, st.bottom, st.hAlign, st.vAlign, st.wrap, st.rotation);
}

}  // namespace

void AppendObjects(std::span<const GridObject> objects, QByteArray& out) {
  SpoolWriter writer(out);
  writer.Put(static_cast<quint32>(objects.size()));
  auto put = [&](const auto&... values) { (writer.Put(values), ...); };
  for (const GridObject& o : objects) Members(put, o);
}

std::vector<GridObject> ReadObjects(QByteArrayView bytes) {
  SpoolReader reader(bytes);
  quint32 count = 0;
  reader.Get(count);
  // Each object takes far more than one byte: a damaged count cannot reserve beyond the bytes.
  if (count > static_cast<std::size_t>(bytes.size()))
    throw Exception(QStringLiteral("Cannot read the export's temporary file back"));
  std::vector<GridObject> objects(count);
  auto get = [&](auto&... values) { (reader.Get(values), ...); };
  for (GridObject& o : objects) Members(get, o);
  return objects;
}

}  // namespace zarvel::grid
