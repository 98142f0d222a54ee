/*
 * Publishes variables and styles as class tables and implements the searches over their lists.
 * Variables form one flat list in which position alone decides the category, so AddVariable must
 * insert at the right place for VariablesOf to find the entry again. Name searches ignore case.
 */
#include "fr3/classes/report_data.h"

#include "fr3/classes/report.h"
#include "fr3/model/class_builder.h"

// Class tables read as the file lists them: one builder call per line, kept as written.
// clang-format off
namespace zarvel {

const TfrxClassInfo& TfrxVariable::StaticClass() {
  static const TfrxClassInfo info = TfrxClassBuilder<TfrxVariable>("TfrxVariable", nullptr)
                                        .Prop<&TfrxVariable::FName>("Name")
                                        .Prop<&TfrxVariable::FValue>("Value")
                                        .Build();
  return info;
}

const TfrxClassInfo& TfrxStyleItem::StaticClass() {
  static const TfrxClassInfo info = TfrxClassBuilder<TfrxStyleItem>("TfrxStyleItem", nullptr)
                                        .Prop<&TfrxStyleItem::FName>("Name")
                                        .Prop<&TfrxStyleItem::FColor>("Color")
                                        .Default(clNone)
                                        .Prop<&TfrxStyleItem::FFont>("Font")
                                        .Prop<&TfrxStyleItem::FFrame>("Frame")
                                        .Build();
  return info;
}

int TfrxVariables::IndexOf(const QString& name) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i).Name().compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void TfrxVariables::AddVariable(const QString& category, const QString& name, const QVariant& value) {
  const int existing = IndexOf(name);
  if (existing >= 0) {
    Items(existing).SetValue(value);
    return;
  }
  // The leading blank keeps a category apart from a variable of the same name: " Totals" and
  // "Totals" do not match in IndexOf.
  const QString categoryEntry = QLatin1Char(' ') + category;
  int position = IndexOf(categoryEntry);
  if (position < 0) {
    Add().SetName(categoryEntry);
    position = Count() - 1;
  }
  // Steps over the category entry and then its variables. With " A", "x", " B", "y" and category
  // "A", position goes 0, 1, 2 and stops at " B", so the new variable lands at index 2. For the
  // last category it reaches Count(), where Insert appends.
  ++position;
  while (position < Count() && !Items(position).IsCategory()) ++position;
  TfrxVariable& variable = Insert(position);
  variable.SetName(name);
  variable.SetValue(value);
}

QStringList TfrxVariables::Categories() const {
  QStringList names;
  for (const auto& item : *this)
    if (item->IsCategory()) names.append(item->Name().trimmed());
  return names;
}

QStringList TfrxVariables::VariablesOf(const QString& category) const {
  QStringList names;
  // Each category entry sets the flag anew, so a category listed twice contributes both of its
  // runs.
  bool inCategory = category.isEmpty();
  for (const auto& item : *this) {
    if (item->IsCategory())
      inCategory = item->Name().trimmed().compare(category, Qt::CaseInsensitive) == 0;
    else if (inCategory)
      names.append(item->Name());
  }
  return names;
}

// The list keeps ownership: the pointer survives later additions but not deletion of the item or
// Clear().
TfrxStyleItem* TfrxStyleItems::Find(const QString& name) const {
  for (const auto& item : *this)
    if (item->Name().compare(name, Qt::CaseInsensitive) == 0) return item.get();
  return nullptr;
}

// Forwards for callers outside this library that predate the members.
TfrxVariables& ReportVariables(const TfrxReport& report) { return const_cast<TfrxReport&>(report).Variables(); }

// The cast lets a caller holding a const report change its styles.
TfrxStyleItems& ReportStyles(const TfrxReport& report) { return const_cast<TfrxReport&>(report).Styles(); }

// clang-format on
}  // namespace zarvel
