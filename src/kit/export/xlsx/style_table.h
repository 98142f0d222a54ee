#pragma once

#include "kit/export/grid/grid_object.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <unordered_map>
#include <vector>

namespace zarvel::xlsx {

// The cell formats of a workbook (styles.xml): fonts, fills, borders, number formats (custom
// codes numbered from 164) and the cell formats combining them, each stored once by value. A
// report has few distinct looks, so the table stays in memory.
class StyleTable {
public:
  StyleTable();

  // The cell format index (`s` of a cell) for an object's look, number format and kind.
  int CellFormat(const grid::GridObject& object);
  // The whole styles part.
  QByteArray Xml() const;

private:
  // What decides a cell's format: its style, number format and kind, and whether its text has
  // line breaks (which wrap it even when its object does not wrap).
  struct Key {
    grid::CellStyle style;
    QString numberFormat;
    grid::CellKind kind;
    bool multiLine;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept;
  };
  // A part's element, numbered in order of first use.
  struct Elements {
    int Index(const QByteArray& xml);
    QHash<QByteArray, int> index;
    std::vector<QByteArray> xml;
  };

  QByteArray CellFormatXml(const Key& key);

  std::unordered_map<Key, int, KeyHash> FCellFormats;
  Elements FFonts, FFills, FBorders, FXfs;
  Elements FNumberFormats;  // custom codes (escaped), id 164 first
};

}  // namespace zarvel::xlsx
