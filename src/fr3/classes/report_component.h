#pragma once

#include "fr3/classes/frx_enums.h"
#include "fr3/model/component.h"
#include "fr3/model/on_demand.h"

namespace zarvel {

// Base of everything placed on a page and of data components: a description, the designer's
// restrictions and the print events that bands and views publish.
class TfrxReportComponent : public TfrxComponent {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxReportComponent(const TfrxClassInfo& info = StaticClass()) : TfrxComponent(info) {}

  const QString& Description() const { return FTexts.Get().Description; }
  void SetDescription(const QString& value) { FTexts.Set(&Texts::Description, value); }
  const QString& Hint() const { return FTexts.Get().Hint; }
  void SetHint(const QString& value) { FTexts.Set(&Texts::Hint, value); }
  const QString& OnAfterPrint() const { return FTexts.Get().OnAfterPrint; }
  void SetOnAfterPrint(const QString& value) { FTexts.Set(&Texts::OnAfterPrint, value); }
  const QString& OnBeforePrint() const { return FTexts.Get().OnBeforePrint; }
  void SetOnBeforePrint(const QString& value) { FTexts.Set(&Texts::OnBeforePrint, value); }
  TfrxRestrictions Restrictions() const { return FRestrictions; }
  void SetRestrictions(TfrxRestrictions value) { FRestrictions = value; }
  std::int32_t GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(std::int32_t value) { FGroupIndex = value; }

protected:
  TfrxRestrictions FRestrictions;
  std::int32_t FGroupIndex = 0;
  bool FShowHint = false;

private:
  // Texts that most objects leave empty: made on the first one set.
  struct Texts {
    QString Description;
    QString Hint;
    QString OnAfterPrint;
    QString OnBeforePrint;
  };
  OnDemand<Texts> FTexts;
};

}  // namespace zarvel
