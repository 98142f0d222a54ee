#include "kit/engine/csv_data.h"

#include "kit/engine/engine_data_set.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QVariant>

#include <vector>

namespace zarvel {

namespace {

// Splits CSV text into rows of fields.
std::vector<QStringList> ParseCsv(const QString& text) {
  std::vector<QStringList> rows;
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
      rows.push_back(row);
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
    } else if (c == u',') {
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
  return rows;
}

bool IsDigits(QStringView text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

QVariant TypedValue(const QString& text) {
  QStringView body(text);
  if (body.startsWith(u'-')) body = body.mid(1);
  if (IsDigits(body)) {
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (ok) return value;
  }
  const qsizetype dot = body.indexOf(u'.');
  if (dot > 0 && IsDigits(body.left(dot)) && IsDigits(body.mid(dot + 1))) return text.toDouble();
  if (text.size() == 10 && text[4] == u'-' && text[7] == u'-') {
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid()) return date;
  }
  return text;
}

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
  std::vector<QStringList> rows = ParseCsv(text);
  if (rows.empty()) {
    error = QStringLiteral("'%1' has no header row").arg(fileName);
    return nullptr;
  }

  struct Table {
    QHash<QString, int> Columns;  // field name in lower case -> column
    std::vector<std::vector<QVariant>> Rows;
  };
  auto table = std::make_shared<Table>();
  auto dataSet = std::make_unique<TfrxEngineDataSet>();
  dataSet->SetUserName(userName);
  const QStringList& header = rows.front();
  for (int column = 0; column < header.size(); ++column) {
    const QString name = header[column].trimmed();
    dataSet->Fields().Add(name);
    table->Columns.insert(name.toLower(), column);
  }
  for (std::size_t r = 1; r < rows.size(); ++r) {
    std::vector<QVariant> values;
    values.reserve(rows[r].size());
    for (const QString& field : rows[r]) values.push_back(TypedValue(field));
    table->Rows.push_back(std::move(values));
  }
  dataSet->SetRangeEnd(TfrxRangeEnd::reCount);
  dataSet->SetRangeEndCount(static_cast<std::int32_t>(table->Rows.size()));
  TfrxEngineDataSet* self = dataSet.get();
  dataSet->OnGetValue = [table, self](const QString& name, QVariant& value) {
    const int record = self->RecNo();
    const auto column = table->Columns.constFind(name.toLower());
    if (column == table->Columns.constEnd() || record < 0 ||
        record >= static_cast<int>(table->Rows.size())) {
      value = QVariant();
      return;
    }
    const auto& row = table->Rows[static_cast<std::size_t>(record)];
    value = *column < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(*column)]
                                                   : QVariant(QString());
  };
  return dataSet;
}

}  // namespace zarvel
