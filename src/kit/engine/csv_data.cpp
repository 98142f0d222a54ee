#include "kit/engine/csv_data.h"

#include "kit/engine/engine_data_set.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QVariant>

#include <vector>

namespace zarvel {

namespace {

// The field separator of CSV text: of comma, semicolon and tab, the one the header row (up to its
// first line break outside quotes) holds most often; a comma when it holds none of them.
QChar DetectSeparator(QStringView text) {
  int commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (const QChar c : text) {
    if (c == u'"') quoted = !quoted;
    if (quoted) continue;
    if (c == u'\n' || c == u'\r') break;
    commas += c == u',';
    semicolons += c == u';';
    tabs += c == u'\t';
  }
  if (semicolons > commas && semicolons >= tabs) return u';';
  if (tabs > commas && tabs > semicolons) return u'\t';
  return u',';
}

// Splits CSV text into rows of fields separated by `separator`, handed to `onRow` one by one.
template <typename OnRow>
void ParseCsv(const QString& text, QChar separator, OnRow&& onRow) {
  QStringList row;
  QString field;
  bool quoted = false;
  bool fieldStarted = false;
  const auto endField = [&] {
    row.append(field);
    field.clear();
    fieldStarted = false;
  };
  const auto endRow = [&] {
    if (fieldStarted || !row.isEmpty()) {
      endField();
      onRow(row);
    }
    row.clear();
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == u'"') {
        if (i + 1 < text.size() && text[i + 1] == u'"') {
          field += u'"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += c;
      }
      continue;
    }
    if (c == u'"') {
      quoted = true;
      fieldStarted = true;
    } else if (c == separator) {
      endField();
      fieldStarted = true;
    } else if (c == u'\n' || c == u'\r') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      endRow();
    } else {
      field += c;
      fieldStarted = true;
    }
  }
  endRow();
}

// Accepts plain 0 to 9 and not the digits of other scripts. Empty text fails, which keeps "-",
// ".5" and "5." from being read as numbers.
bool IsDigits(QStringView text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// `decimalComma`: a comma may stand for the decimal point (files separated by semicolons, as
// spreadsheets write them where the comma is the decimal separator).
QVariant TypedValue(const QString& text, bool decimalComma) {
  QStringView body(text);
  if (body.startsWith(u'-')) body = body.mid(1);
  if (IsDigits(body)) {
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (ok) return value;
  }
  qsizetype point = body.indexOf(u'.');
  if (point < 0 && decimalComma) point = body.indexOf(u',');
  if (point > 0 && IsDigits(body.left(point)) && IsDigits(body.mid(point + 1)))
    return QString(text).replace(u',', u'.').toDouble();
  if (text.size() == 10 && text[4] == u'-' && text[7] == u'-') {
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid()) return date;
  }
  return text;
}

// The rows of a CSV file as typed values.
struct CsvTable {
  QHash<QString, int> Columns;  // field name in lower case -> column
  // Rows keep the length they had in the file, which may differ from the header's.
  std::vector<std::vector<QVariant>> Rows;
};

// OnGetValue of a CSV data set: the value of the named field in the current record.
struct CsvValue {
  std::shared_ptr<const CsvTable> Table;
  // Not owned: the data set that holds this handler.
  const TfrxEngineDataSet* DataSet;
  void operator()(const QString& name, QVariant& value) const {
    const auto column = Table->Columns.constFind(name.toLower());
    value = column == Table->Columns.constEnd() ? QVariant() : Read(*column);
  }
  QVariant Read(int column) const {
    const int record = DataSet->RecNo();
    if (record < 0 || record >= static_cast<int>(Table->Rows.size())) return {};
    const auto& row = Table->Rows[static_cast<std::size_t>(record)];
    // A row shorter than the header reads as empty text in its missing columns, just like an empty
    // field.
    return column < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(column)]
                                                 : QVariant(QString());
  }
};

// A data set over a CSV table, read by column while its own OnGetValue is in place.
class CsvDataSet final : public TfrxEngineDataSet {
public:
  explicit CsvDataSet(std::shared_ptr<const CsvTable> table) {
    // The handler keeps the address of this object, so the data set must not be copied or moved
    // elsewhere.
    OnGetValue = CsvValue{std::move(table), this};
  }
  int ColumnOf(const QString& name) const override {
    const CsvValue* own = OnGetValue.target<CsvValue>();
    // target() gives null once another handler has been assigned; the table is then bypassed, so
    // the new handler's values are not overruled.
    if (!own) return -1;
    return own->Table->Columns.value(name.toLower(), -1);
  }
  QVariant ColumnValue(int column) const override {
    const CsvValue* own = OnGetValue.target<CsvValue>();
    return own ? own->Read(column) : QVariant();
  }
};

}  // namespace

std::unique_ptr<TfrxEngineDataSet> LoadCsvDataSet(const QString& fileName, const QString& userName,
                                                  QString& error) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("cannot read '%1': %2").arg(fileName, file.errorString());
    return nullptr;
  }
  QString text = QString::fromUtf8(file.readAll());
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  auto table = std::make_shared<CsvTable>();
  QStringList fields;
  bool header = true;
  const QChar separator = DetectSeparator(text);
  // Tab-separated files come from either convention, where "1,234" may be a thousand: only a
  // semicolon says the comma is decimal.
  const bool decimalComma = separator == u';';
  ParseCsv(text, separator, [&](const QStringList& row) {
    if (header) {
      header = false;
      for (int column = 0; column < row.size(); ++column) {
        const QString name = row[column].trimmed();
        fields.append(name);
        table->Columns.insert(name.toLower(), column);
      }
      return;
    }
    std::vector<QVariant> values;
    values.reserve(row.size());
    for (const QString& field : row) values.push_back(TypedValue(field, decimalComma));
    table->Rows.push_back(std::move(values));
  });
  text.clear();
  if (header) {
    error = QStringLiteral("'%1' has no header row").arg(fileName);
    return nullptr;
  }
  const auto count = static_cast<std::int32_t>(table->Rows.size());
  auto dataSet = std::make_unique<CsvDataSet>(std::move(table));
  dataSet->SetUserName(userName);
  for (const QString& name : fields) dataSet->Fields().Add(name);
  dataSet->SetRangeEnd(TfrxRangeEnd::reCount);
  dataSet->SetRangeEndCount(count);
  return dataSet;
}

}  // namespace zarvel
