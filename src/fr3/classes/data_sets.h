#pragma once

#include "fr3/classes/report_component.h"
#include "fr3/classes/strings.h"

#include <QVariant>

#include <functional>

namespace zarvel {

// Base of non-visual components (data sets, databases, queries) kept on data and dialog pages.
class TfrxDialogComponent : public TfrxReportComponent {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxDialogComponent(const TfrxClassInfo& info = StaticClass())
      : TfrxReportComponent(info) {}
};

// Base of data sets: the name expressions use (UserName), the record range and a record cursor.
// Every data set is in the process-wide TfrxDataSetRegistry from its construction to its
// destruction, so a destroyed data set is never found there.
class TfrxDataSet : public TfrxDialogComponent {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxDataSet(const TfrxClassInfo& info = StaticClass());
  ~TfrxDataSet() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }
  TfrxRangeBegin RangeBegin() const { return FRangeBegin; }
  void SetRangeBegin(TfrxRangeBegin value) { FRangeBegin = value; }
  TfrxRangeEnd RangeEnd() const { return FRangeEnd; }
  void SetRangeEnd(TfrxRangeEnd value) { FRangeEnd = value; }
  std::int32_t RangeEndCount() const { return FRangeEndCount; }
  void SetRangeEndCount(std::int32_t value) { FRangeEndCount = value; }
  const QString& UserName() const { return FUserName; }
  void SetUserName(const QString& value) { FUserName = value; }

  // The record cursor: First goes to record 0 (with RangeBegin rbFirst), Next and Prior move by
  // one, Eof tells that the cursor passed the last record.
  virtual void First();
  virtual void Next() { ++FRecNo; }
  virtual void Prior() {
    if (FRecNo > 0) --FRecNo;
  }
  virtual bool Eof() const;
  std::int32_t RecNo() const { return FRecNo; }
  // The field names, and the value of one field in the current record (empty by default).
  virtual QStringList FieldNames() const { return {}; }
  virtual QVariant Value(const QString& fieldName) const;

protected:
  bool FEnabled = true;
  TfrxRangeBegin FRangeBegin = TfrxRangeBegin::rbFirst;
  TfrxRangeEnd FRangeEnd = TfrxRangeEnd::reLast;
  std::int32_t FRangeEndCount = 0;
  QString FUserName;
  std::int32_t FRecNo = 0;
};

// A data set whose fields are a list of names and whose rows and values come from the host
// program: with RangeEnd reCount it has RangeEndCount records, otherwise OnCheckEOF decides.
// Templates name script procedures for the same events (OnCheckEOF, OnFirst, OnGetValue,
// OnNext); the engine calls those where the host set no callback of its own.
class TfrxUserDataSet : public TfrxDataSet {
public:
  // Fills `value` with the value of field `varName` in the current record.
  using ValueEvent = std::function<void(const QString& varName, QVariant& value)>;
  // Answers whether the cursor passed the last record.
  using CheckEofEvent = std::function<bool(const TfrxUserDataSet& dataSet)>;

  static const TfrxClassInfo& StaticClass();
  explicit TfrxUserDataSet(const TfrxClassInfo& info = StaticClass()) : TfrxDataSet(info) {}

  TfrxStrings& Fields() { return FFields; }
  const TfrxStrings& Fields() const { return FFields; }
  QStringList FieldNames() const override { return FFields.Lines(); }
  bool Eof() const override;
  QVariant Value(const QString& fieldName) const override;

  ValueEvent OnGetValue;
  CheckEofEvent OnCheckEOF;

  // Names of the script procedures handling the data set's events (empty for none).
  const QString& OnCheckEOFHandler() const { return FOnCheckEOF; }
  void SetOnCheckEOFHandler(const QString& value) { FOnCheckEOF = value; }
  const QString& OnFirstHandler() const { return FOnFirst; }
  void SetOnFirstHandler(const QString& value) { FOnFirst = value; }
  const QString& OnGetValueHandler() const { return FOnGetValue; }
  void SetOnGetValueHandler(const QString& value) { FOnGetValue = value; }
  const QString& OnNextHandler() const { return FOnNext; }
  void SetOnNextHandler(const QString& value) { FOnNext = value; }

private:
  TfrxStrings FFields;
  QString FOnCheckEOF;
  QString FOnFirst;
  QString FOnGetValue;
  QString FOnNext;
};

// A data set bound to a database data set of the host program; the host's objects are never
// stored in templates.
class TfrxCustomDBDataSet : public TfrxDataSet {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxCustomDBDataSet(const TfrxClassInfo& info = StaticClass()) : TfrxDataSet(info) {}

  bool CloseDataSource() const { return FCloseDataSource; }
  TfrxStrings& FieldAliases() { return FFieldAliases; }
  bool OpenDataSource() const { return FOpenDataSource; }

protected:
  bool FCloseDataSource = false;
  TfrxStrings FFieldAliases;
  bool FOpenDataSource = true;
};

class TfrxDBDataset : public TfrxCustomDBDataSet {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxDBDataset(const TfrxClassInfo& info = StaticClass()) : TfrxCustomDBDataSet(info) {}

protected:
  TfrxRef<TfrxComponent> FDataSet;
  TfrxRef<TfrxComponent> FDataSource;
  bool FBCDToCurrency = false;
};

}  // namespace zarvel
