#include "kit/export/grid/object_spool.h"

#include "base/exception.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <type_traits>

namespace zarvel::grid {

void CannotReadBack() {
  throw Exception(QStringLiteral("Cannot read the export's temporary file back"));
}

namespace {

// Appends to `out`; the array is cut to what was written by Finish.
class SpoolWriter {
public:
  explicit SpoolWriter(QByteArray& out) : FOut(out), FAt(out.size()) {}
  void Finish() { FOut.resize(FAt); }

  template <typename T>
  void Put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    Append(&value, sizeof(T));
  }
  void Put(const QString& text) {
    Put(static_cast<quint32>(text.size()));
    Append(text.utf16(), static_cast<std::size_t>(text.size()) * sizeof(char16_t));
  }
  void Put(const QByteArray& bytes) {
    Put(static_cast<quint32>(bytes.size()));
    Append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  }
  void Put(const BorderLine& line) {
    Put(line.style);
    Put(line.width);
    Put(line.color);
  }
  void Put(const std::vector<double>& values) {
    Put(static_cast<quint32>(values.size()));
    if (!values.empty()) Append(values.data(), values.size() * sizeof(double));
  }
  // Whether there is a value, then the value or T's zero: an empty optional's bytes are
  // undefined and must not reach the file.
  template <typename T>
  void Put(const std::optional<T>& value) {
    Put(value.has_value());
    Put(value.value_or(T{}));
  }

private:
  // The array grows ahead by doubling and values are copied in place: several times cheaper than
  // its general insertion, or a resize for every value.
  void Append(const void* data, std::size_t size) {
    const qsizetype end = FAt + static_cast<qsizetype>(size);
    if (end > FOut.size()) {
      FOut.resize(std::max(end, 2 * FOut.size()));
      FData = FOut.data();
    } else if (!FData) {
      FData = FOut.data();
    }
    std::memcpy(FData + FAt, data, size);
    FAt = end;
  }
  QByteArray& FOut;
  qsizetype FAt;
  char* FData = nullptr;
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
  void Get(std::vector<double>& values) {
    quint32 count = 0;
    Get(count);
    const char* at = Take(std::size_t{count} * sizeof(double));
    values.resize(count);
    if (count > 0) std::memcpy(values.data(), at, std::size_t{count} * sizeof(double));
  }
  // Bytes read so far.
  std::size_t Position() const { return FPos; }
  template <typename T>
  void Get(std::optional<T>& value) {
    bool present = false;
    T stored{};
    Get(present);
    Get(stored);
    value = present ? std::optional<T>(stored) : std::nullopt;
  }
  // A count of entries that take at least one byte each: a damaged count cannot reserve beyond
  // the bytes there are.
  std::size_t Count() {
    quint32 count = 0;
    Get(count);
    if (static_cast<qsizetype>(count) > FBytes.size()) CannotReadBack();
    return count;
  }

private:
  const char* Take(std::size_t size) {
    if (size > static_cast<std::size_t>(FBytes.size()) - FPos) CannotReadBack();
    const char* at = FBytes.data() + FPos;
    FPos += size;
    return at;
  }
  QByteArrayView FBytes;
  std::size_t FPos = 0;
};

// Every member of a style, and of an object but its style, in one order for writing and reading.
template <typename Stream, typename Style>
void StyleMembers(Stream& s, Style& st) {
  s(st.fontName, st.fontSize, st.bold, st.italic, st.underline, st.strikeOut, st.fontColor);
  s(st.fill, st.left, st.top, st.right, st.bottom, st.hAlign, st.vAlign, st.wrap, st.rotation);
}

// An object's members that most objects leave at their initial values are stored only when set;
// a mask ahead of them tells which are.
enum OptionalMembers : quint8 {
  kTyped = 1,  // number and numberFormat (a number or date cell)
  kUrl = 2,
  kPicture = 4,
  kLine = 8,  // line and stroke
};

quint8 OptionalMembersOf(const GridObject& o) {
  const bool typed = o.number != 0 || !o.numberFormat.isEmpty();
  const bool line = o.line != LineKind::None || !(o.stroke == BorderLine{});
  return quint8((typed ? kTyped : 0) | (!o.url.isEmpty() ? kUrl : 0) |
                (!o.picture.isEmpty() ? kPicture : 0) | (line ? kLine : 0));
}

template <typename Stream, typename Object>
void ObjectMembers(Stream& s, Object& o, quint8 optional) {
  s(o.rect, o.kind, o.text);
  if (optional & kTyped) s(o.number, o.numberFormat);
  if (optional & kUrl) s(o.url);
  if (optional & kPicture) s(o.picture);
  if (optional & kLine) s(o.line, o.stroke);
}

}  // namespace

void AppendRows(const RowLayout& rows, QByteArray& out) {
  SpoolWriter writer(out);
  writer.Put(rows.tops);
  writer.Put(rows.heights);
  writer.Finish();
}

RowLayout TakeRows(QByteArrayView& bytes) {
  SpoolReader reader(bytes);
  RowLayout rows;
  reader.Get(rows.tops);
  reader.Get(rows.heights);
  if (rows.tops.size() != rows.heights.size()) CannotReadBack();
  bytes = bytes.sliced(static_cast<qsizetype>(reader.Position()));
  return rows;
}

// The page's styles come first (a page repeats a few styles over many objects), then each object
// as the number of its style and its other members. An object's style is looked for among the
// last kStylesSearched styles only, so that a page of many different styles costs no more than a
// few comparisons an object; a style met again after that is stored again.
void AppendObjects(std::span<const GridObject> objects, QByteArray& out) {
  constexpr std::size_t kStylesSearched = 16;
  std::vector<const CellStyle*> styles;
  std::vector<quint32> styleOf;
  styleOf.reserve(objects.size());
  for (const GridObject& o : objects) {
    const std::size_t from = styles.size() - std::min(styles.size(), kStylesSearched);
    std::size_t i = styles.size();
    while (i > from && !(*styles[i - 1] == o.style)) --i;
    if (i == from) {
      styles.push_back(&o.style);
      i = styles.size();
    }
    styleOf.push_back(static_cast<quint32>(i - 1));
  }
  SpoolWriter writer(out);
  auto put = [&](const auto&... values) { (writer.Put(values), ...); };
  writer.Put(static_cast<quint32>(styles.size()));
  for (const CellStyle* style : styles) StyleMembers(put, *style);
  writer.Put(static_cast<quint32>(objects.size()));
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const quint8 optional = OptionalMembersOf(objects[i]);
    writer.Put(styleOf[i]);
    writer.Put(optional);
    ObjectMembers(put, objects[i], optional);
  }
  writer.Finish();
}

std::vector<GridObject> ReadObjects(QByteArrayView bytes) {
  SpoolReader reader(bytes);
  auto get = [&](auto&... values) { (reader.Get(values), ...); };
  std::vector<CellStyle> styles(reader.Count());
  for (CellStyle& style : styles) StyleMembers(get, style);
  std::vector<GridObject> objects(reader.Count());
  for (GridObject& o : objects) {
    quint32 style = 0;
    quint8 optional = 0;
    reader.Get(style);
    reader.Get(optional);
    if (style >= styles.size()) CannotReadBack();
    o.style = styles[style];
    ObjectMembers(get, o, optional);
  }
  return objects;
}

}  // namespace zarvel::grid
