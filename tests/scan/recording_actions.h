#pragma once

#include "scan/scan_actions.h"
#include "support/qt_printers.h"

#include <QStringList>

#include <functional>

namespace zarvel::testing {

// Records every call of the template and script walks as one line, in order:
// "use FIELD|NAME|USERNAME", "expr TEXT", "native NAME". NoteFieldUse answers with `Recorded`.
class RecordingActions : public ScanActions {
public:
  bool NoteFieldUse(QStringView field, QStringView dataSetName, QStringView userName) override {
    Calls << QStringLiteral("use %1|%2|%3").arg(field, dataSetName, userName);
    return Recorded(field.toString(), dataSetName.toString(), userName.toString());
  }
  bool CheckExpressionReferences(const QString& expression) override {
    Calls << QStringLiteral("expr ") + expression;
    return false;
  }
  void AddNativeDataSetName(const QString& userName) override {
    Calls << QStringLiteral("native ") + userName;
  }

  QStringList Calls;
  std::function<bool(const QString&, const QString&, const QString&)> Recorded =
      [](const QString&, const QString&, const QString&) { return true; };
};

}  // namespace zarvel::testing
