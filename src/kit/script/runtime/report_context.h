#pragma once

#include "kit/script/runtime/value.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <span>

namespace zarvel {
class TfrxComponent;
}

namespace zarvel::script {

class CompiledExpression;
class Runtime;

// One aggregate call site in a compiled expression, e.g. SUM(<Items."Price">, MasterData1, 1).
// The site stays the same object for as long as its expression is compiled, so an engine may key
// its accumulators by Id() (or by the address). The engine asks the site to evaluate the inner
// expression on each data row it aggregates.
class AggregateSite {
public:
  // "SUM", "AVG", "MIN", "MAX" or "COUNT" (upper case).
  const QString& Function() const { return FFunction; }
  // The band argument's name (an identifier naming a band), empty when not given.
  const QString& BandName() const { return FBandName; }
  // The flags argument (1: count invisible bands, 2: running total, as the engine defines), 0 when
  // not given.
  int Flags() const { return FFlags; }
  // Unique within the process for the lifetime of the compiled expression.
  std::uint64_t Id() const { return FId; }
  // Whether the aggregated expression was given (COUNT(band) has none).
  bool HasArgument() const { return FArgument != nullptr; }
  // The aggregated expression's value now (on the current data row); throws ScriptError on a
  // runtime error in it. COUNT without argument returns Empty.
  Value EvaluateArgument() const;
  // The expression's source text as written (for the engine's messages).
  const QString& ArgumentText() const { return FArgumentText; }

private:
  friend class Compiler;
  QString FFunction;
  QString FBandName;
  QString FArgumentText;
  int FFlags = 0;
  std::uint64_t FId = 0;
  Runtime* FRuntime = nullptr;
  const void* FArgument = nullptr;  // the compiled inner expression (runtime-internal)
};

// What only a running report knows, as the runtime asks for it. The engine implements this; tests
// implement it with fixed values. Every call may throw ScriptError (or any zarvel::Exception) to
// stop the script with a message; the runtime adds the language and position.
//
// Names are given as written in the script; matching rules (case) are the engine's (templates
// compare data set, field and variable names without regard to case).
class ReportContext {
public:
  virtual ~ReportContext() = default;

  // --- data sets
  // A field of a data set as a number for fast repeated reads, or nothing when the data set or
  // field is unknown (the runtime then raises an error naming "DataSet."Field"").
  // `dataSet` is the user name of the data set (as in <DataSet."Field">).
  virtual std::optional<int> FindField(QStringView dataSet, QStringView field) = 0;
  // The current value of a field FindField returned. Null when the record has none; the runtime
  // applies ConvertNulls to it.
  virtual Value FieldValue(int field) = 0;
  // Navigation of a data set by user name; an unknown data set throws.
  virtual void DataSetFirst(QStringView dataSet) = 0;
  virtual void DataSetNext(QStringView dataSet) = 0;
  virtual bool DataSetEof(QStringView dataSet) = 0;
  // The current record's 0-based number.
  virtual int DataSetRecNo(QStringView dataSet) = 0;

  // --- variables
  // A report variable ([Name] in texts, Report.Variables['Name'], Get('Name')) or system variable
  // (Page, Page#, TotalPages#, Line#, CopyName#, Date, Time) by name; nothing when no such
  // variable exists (the runtime then raises "Undeclared identifier" naming it). Report variables'
  // expressions are the engine's to evaluate (it may use the runtime for that).
  virtual std::optional<Value> Variable(QStringView name) = 0;
  // Report.Variables['Name'] := value and Set('Name', value): stores a value as the variable's
  // expression value (the engine decides how it is kept).
  virtual void SetVariable(QStringView name, const Value& value) = 0;

  // --- aggregates
  // SUM/AVG/MIN/MAX/COUNT(expr[, band[, flags]]) at `site`: the aggregate's current value.
  virtual Value Aggregate(const AggregateSite& site) = 0;

  // --- the engine object ("Engine" in scripts)
  virtual double CurY() = 0;
  virtual void SetCurY(double value) = 0;
  virtual double FreeSpace() = 0;
  virtual int PageNo() = 0;
  virtual int TotalPages() = 0;
  virtual void NewPage() = 0;
  // Shows a band (given as its object) now, as the engine's ShowBand does.
  virtual void ShowBand(TfrxComponent& band) = 0;
  virtual void AddAnchor(const QString& text) = 0;
};

}  // namespace zarvel::script
