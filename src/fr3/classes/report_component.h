#pragma once

#include "fr3/classes/frx_enums.h"
#include "fr3/model/component.h"

namespace zarvel {

// Base of everything placed on a page and of data components: a description, the designer's
// restrictions and the print events that bands and views publish.
class TfrxReportComponent : public TfrxComponent {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxReportComponent(const TfrxClassInfo& info = StaticClass()) : TfrxComponent(info) {}

  const QString& Description() const { return FDescription; }
  void SetDescription(const QString& value) { FDescription = value; }
  TfrxRestrictions Restrictions() const { return FRestrictions; }
  void SetRestrictions(TfrxRestrictions value) { FRestrictions = value; }
  std::int32_t GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(std::int32_t value) { FGroupIndex = value; }

protected:
  QString FDescription;
  TfrxRestrictions FRestrictions;
  std::int32_t FGroupIndex = 0;
  QString FHint;
  bool FShowHint = false;
  QString FOnAfterPrint;
  QString FOnBeforePrint;
};

}  // namespace zarvel
