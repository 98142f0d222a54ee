#pragma once

#include <QString>
#include <QStringView>

namespace zarvel {

// What the walk over a template's objects and the walk over a script's syntax tree report to. The
// template scan implements it with the fake data sets and the script scanner; tests record calls.
class ScanActions {
public:
  virtual ~ScanActions() = default;

  // A use of field `field` of the data set named `dataSetName` with user name `userName` (views
  // valid for the call). True ("recorded") when a fake data set or field was added, or the user
  // name is a native data set's.
  virtual bool NoteFieldUse(QStringView field, QStringView dataSetName, QStringView userName) = 0;
  // Scans an expression of the template's script language for field references.
  virtual bool CheckExpressionReferences(const QString& expression) = 0;
  // Notes the user name of one of the template's own database data set objects.
  virtual void AddNativeDataSetName(const QString& userName) = 0;
};

}  // namespace zarvel
