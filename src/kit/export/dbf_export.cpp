// dBase III tables: a field per grid column, a record per grid row that holds any text.

#include "base/exception.h"
#include "kit/export/grid/text_encoding.h"
#include "kit/export/grid_export_filter.h"

#include <QDate>
#include <QIODevice>

#include <algorithm>
#include <vector>

namespace zarvel {

namespace {

// Widest field contents the format allows.
constexpr int kMaxCharField = 254;
constexpr int kMaxNumericField = 19;

// A value of a row's column: text, or a number with its shortest exact decimal form.
struct FieldValue {
  bool isNumber = false;
  QString text;
};

// Formats with ten decimals, so digits past the tenth are rounded away, then cuts trailing zeros
// and a bare point: 2.5 gives "2.5000000000" and then "2.5", 100 gives "100".
QString NumberText(double v) {
  QString s = QString::number(v, 'f', 10);
  if (s.contains(QLatin1Char('.'))) {
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
  }
  // A tiny negative such as -0.00000000001 rounds to "-0.0000000000" and is trimmed to "-0", which
  // must read as plain zero.
  return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

int Decimals(const QString& number) {
  const qsizetype dot = number.indexOf(QLatin1Char('.'));
  return dot < 0 ? 0 : static_cast<int>(number.size() - dot - 1);
}

// Walks the rows: each row that holds any text, as values per column.
class RowWalker : public grid::GridSink {
public:
  void BeginSheet(int, std::span<const double> widths) override {
    // The count only grows, so rows of a narrower earlier sheet reach Record with fewer values
    // than later ones. Both Record overrides allow for that.
    FColumns = std::max(FColumns, static_cast<int>(widths.size()));
  }
  void Row(int, double, std::span<const grid::GridCell> cells) override {
    // Columns without a cell in this row keep an empty text, which both passes treat as blank.
    std::vector<FieldValue> values(FColumns);
    bool any = false;
    for (const grid::GridCell& cell : cells) {
      const grid::GridObject& o = *cell.object;
      FieldValue& v = values[cell.col];
      v.isNumber = o.kind == grid::CellKind::Number;
      // Only Number cells become numbers; dates go out as the text the page shows. The text is
      // copied before its line breaks are replaced, so the grid's object stays as it is.
      v.text = v.isNumber ? NumberText(o.number)
                          : QString(o.text).replace(QLatin1Char('\n'), QLatin1Char(' '));
      any = any || !v.text.isEmpty();
    }
    // Both passes skip blank rows here, which keeps the record count in the header equal to the
    // records written.
    if (any) Record(values);
  }
  virtual void Record(const std::vector<FieldValue>& values) = 0;

protected:
  int FColumns = 0;
};

// What the survey knows of one column. It counts as numeric until a text value turns up, and
// integerDigits includes a minus sign.
struct Field {
  bool numeric = true;
  bool seen = false;
  int length = 1;
  int decimals = 0;
  int integerDigits = 1;
};

// First pass: field types and sizes, and the record count.
class FieldSurvey final : public RowWalker {
public:
  void Record(const std::vector<FieldValue>& values) override {
    if (fields.size() < values.size()) fields.resize(values.size());
    ++records;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const FieldValue& v = values[i];
      // Blanks say nothing about the type, so a column of numbers with gaps stays numeric.
      if (v.text.isEmpty()) continue;
      Field& f = fields[i];
      f.seen = true;
      if (!v.isNumber) f.numeric = false;
      f.length =
          std::max(f.length, static_cast<int>(std::min<qsizetype>(v.text.size(), kMaxCharField)));
      if (v.isNumber) {
        const int d = Decimals(v.text);
        f.decimals = std::max(f.decimals, d);
        // For "-12.5" the size is 5 and d is 1, so 5 - 2 leaves 3 places for "-12".
        f.integerDigits =
            std::max(f.integerDigits, static_cast<int>(v.text.size()) - (d > 0 ? d + 1 : 0));
      }
    }
  }
  // Run once after the walk, before the fields are used. The widest integer part and the longest
  // fraction may come from different rows: 1234 and 0.125 need 4 + 3 + 1 = 8 places. A column too
  // wide for a numeric field becomes text and keeps the length of its longest value.
  void Settle() {
    for (Field& f : fields) {
      if (!f.seen) f.numeric = false;
      if (!f.numeric) continue;
      const int width = f.integerDigits + (f.decimals > 0 ? f.decimals + 1 : 0);
      if (width > kMaxNumericField)
        f.numeric = false;
      else
        f.length = width;
    }
  }
  std::vector<Field> fields;
  quint32 records = 0;
};

// Second pass: the records.
class RecordWriter final : public RowWalker {
public:
  RecordWriter(QIODevice& device, const std::vector<Field>& fields, exports::TextEncoding encoding)
      : FDevice(device), FFields(fields), FEncoding(encoding) {}
  void Record(const std::vector<FieldValue>& values) override {
    // The leading space is the record's deletion flag, meaning a live record; recordLength counts
    // it.
    QByteArray record(" ");
    for (std::size_t i = 0; i < FFields.size(); ++i) {
      const Field& f = FFields[i];
      const QString text = i < values.size() ? values[i].text : QString();
      QByteArray bytes;
      if (f.numeric) {
        // Every number gets the field's decimals, so "2.5" becomes "2.50" in a field with two. A
        // missing value stays blank instead of turning into 0.
        bytes = text.isEmpty() ? QByteArray()
                               : QString::number(text.toDouble(), 'f', f.decimals).toLatin1();
        bytes = bytes.rightJustified(f.length, ' ', true);
      } else {
        // Padding and truncation together give exactly f.length bytes; any other size would shift
        // all the records that follow.
        bytes = exports::EncodeText(text, FEncoding).leftJustified(f.length, ' ', true);
      }
      record += bytes;
    }
    if (FDevice.write(record) != record.size())
      throw Exception(QStringLiteral("Cannot write the file: %1").arg(FDevice.errorString()));
  }

private:
  QIODevice& FDevice;
  // Refers to the survey's fields, which must outlive the writer.
  const std::vector<Field>& FFields;
  exports::TextEncoding FEncoding;
};

// Low byte first: 300 is stored as 2C 01. The array must already reach past the bytes set.
void PutLe16(QByteArray& b, int at, quint16 v) {
  b[at] = char(v & 0xff);
  b[at + 1] = char(v >> 8);
}

void PutLe32(QByteArray& b, int at, quint32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xff);
}

class TfrxDBFExport final : public GridExportFilter {
public:
  TfrxDBFExport() {
    AddOption(QStringLiteral("Encoding"),
              QStringLiteral("cp1251 (default) or cp866, marked in the header"), FEncoding,
              {QStringLiteral("cp1251"), QStringLiteral("cp866")});
  }
  QString ClassName() const override { return QStringLiteral("TfrxDBFExport"); }
  QString DefaultExt() const override { return QStringLiteral(".dbf"); }
  QString Description() const override { return QStringLiteral("Таблица dBase (DBF)"); }

protected:
  bool ExportsStyles() const override { return false; }
  // The header comes first but needs the record count and field sizes, so the grid is walked
  // twice: once to measure, once to write. Both walks must deliver the same rows. The size limits
  // are checked before the first byte is written.
  void WriteDocument(grid::PagedGrid& grid, QIODevice& device) override {
    const exports::TextEncoding encoding =
        exports::ParseTextEncoding(FEncoding).value_or(exports::TextEncoding::Cp1251);
    FieldSurvey survey;
    grid.Finish(survey);
    survey.Settle();
    // A report without any text still gets a table, with one text field one byte wide and no
    // records.
    if (survey.fields.empty()) survey.fields.push_back(Field{false, false, 1, 0, 1});
    if (survey.fields.size() > 255)
      throw Exception(QStringLiteral("A DBF table holds at most 255 fields"));

    const int fieldCount = static_cast<int>(survey.fields.size());
    // The header block, 32 bytes per field and the closing 0x0D: three fields make 129 bytes.
    const int headerLength = 32 + 32 * fieldCount + 1;
    int recordLength = 1;
    for (const Field& f : survey.fields) recordLength += f.length;
    if (recordLength > 65535)
      throw Exception(QStringLiteral("The DBF record would be longer than 65535 bytes"));

    QByteArray header(32, '\0');
    const QDate today = CreationTime().isValid() ? CreationTime().date() : QDate::currentDate();
    header[0] = 0x03;
    // The year is stored as an offset from 1900, so 2024 becomes 124.
    header[1] = char(today.year() - 1900);
    header[2] = char(today.month());
    header[3] = char(today.day());
    PutLe32(header, 4, survey.records);
    PutLe16(header, 8, quint16(headerLength));
    PutLe16(header, 10, quint16(recordLength));
    header[29] = char(encoding == exports::TextEncoding::Cp866 ? 0x65 : 0xC9);  // code page mark
    for (int i = 0; i < fieldCount; ++i) {
      const Field& f = survey.fields[i];
      QByteArray d(32, '\0');
      // At most "FIELD255", eight characters, so the name fits in front of the type byte at 11 and
      // the zeros behind it end it.
      const QByteArray name = QByteArray("FIELD") + QByteArray::number(i + 1);
      std::copy(name.begin(), name.end(), d.begin());
      d[11] = f.numeric ? 'N' : 'C';
      d[16] = char(f.length);
      d[17] = char(f.numeric ? f.decimals : 0);
      header += d;
    }
    header += '\x0D';
    if (device.write(header) != header.size())
      throw Exception(QStringLiteral("Cannot write the file: %1").arg(device.errorString()));
    RecordWriter writer(device, survey.fields, encoding);
    grid.Finish(writer);
    if (device.write("\x1A", 1) != 1)
      throw Exception(QStringLiteral("Cannot write the file: %1").arg(device.errorString()));
  }

private:
  QString FEncoding = QStringLiteral("cp1251");
};

}  // namespace

std::unique_ptr<TfrxCustomExportFilter> NewTfrxDBFExport() {
  return std::make_unique<TfrxDBFExport>();
}

}  // namespace zarvel
