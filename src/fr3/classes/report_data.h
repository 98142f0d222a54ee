#pragma once

#include "fr3/classes/sub_objects.h"
#include "fr3/model/persistent.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace zarvel {

// The report's variables with their categories and its named styles, kept in its binary property
// data ("Variables", "Style"; the data set list is TfrxReportDataSets). Items are persistent
// objects with published properties, so the serializer writes and reads them like any other
// object (each item as one attribute text inside the report's PropData).

// An ordered, owning list of items of one class.
template <class Item>
class TfrxCollection {
public:
  int Count() const { return static_cast<int>(FItems.size()); }
  Item& Items(int index) const { return *FItems[static_cast<std::size_t>(index)]; }
  Item& operator[](int index) const { return Items(index); }
  // Appends a new item with the values of a new object.
  Item& Add() {
    FItems.push_back(std::make_unique<Item>());
    return *FItems.back();
  }
  // Inserts a new item at `index` (0..Count()).
  Item& Insert(int index) {
    auto it = FItems.insert(FItems.begin() + index, std::make_unique<Item>());
    return **it;
  }
  void Delete(int index) { FItems.erase(FItems.begin() + index); }
  void Clear() { FItems.clear(); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

private:
  std::vector<std::unique_ptr<Item>> FItems;
};

// A report variable: an expression or value under a name. Entries whose names begin with a blank
// are categories; the variables after a category entry, up to the next one, belong to it.
class TfrxVariable : public TfrxPersistent {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxVariable(const TfrxClassInfo& info = StaticClass()) : TfrxPersistent(info) {}

  const QString& Name() const { return FName; }
  void SetName(const QString& value) { FName = value; }
  const QVariant& Value() const { return FValue; }
  void SetValue(const QVariant& value) { FValue = value; }
  bool IsCategory() const { return FName.startsWith(QLatin1Char(' ')); }

  QString FName;
  QVariant FValue;
};

class TfrxVariables : public TfrxCollection<TfrxVariable> {
public:
  // Index of the first entry whose name equals `name` ignoring case (categories included), or -1.
  int IndexOf(const QString& name) const;
  // The variable list rule: a variable `name` that exists anywhere in the list only gets the new
  // value; a new one is inserted at the end of the entries of `category` (given without its
  // leading blank), after a new category entry appended when the category is missing.
  void AddVariable(const QString& category, const QString& name, const QVariant& value);
  // Category names, without their leading blanks, in list order.
  QStringList Categories() const;
  // Names of the variables of a category (given without its leading blank), in list order;
  // an empty category means the variables before the first category entry.
  QStringList VariablesOf(const QString& category) const;
};

// A named style: colour, font and frame that text objects take by naming the style.
class TfrxStyleItem : public TfrxPersistent {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxStyleItem(const TfrxClassInfo& info = StaticClass()) : TfrxPersistent(info) {}

  const QString& Name() const { return FName; }
  void SetName(const QString& value) { FName = value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor value) { FColor = value; }
  TfrxFont& Font() { return FFont; }
  const TfrxFont& Font() const { return FFont; }
  TfrxFrame& Frame() { return FFrame; }
  const TfrxFrame& Frame() const { return FFrame; }

  QString FName;
  TColor FColor = clNone;
  TfrxFont FFont;
  TfrxFrame FFrame;
};

class TfrxStyleItems : public TfrxCollection<TfrxStyleItem> {
public:
  // The first style named `name` ignoring case, or none.
  TfrxStyleItem* Find(const QString& name) const;
};

class TfrxReport;

// The variables and styles of a report: TfrxReport::Variables() and Styles(), kept for callers
// written before those members existed.
TfrxVariables& ReportVariables(const TfrxReport& report);
TfrxStyleItems& ReportStyles(const TfrxReport& report);

}  // namespace zarvel
