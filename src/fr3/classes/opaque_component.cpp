/*
 * Keeps an XML element inside a component as a deep copy of its own and copies it out again in
 * WriteTo, with CopyXmlItem serving both directions.
 */
#include "fr3/classes/opaque_component.h"

#include "fr3/model/class_builder.h"
#include "xml/xml_item.h"

namespace zarvel {

const TfrxClassInfo& TfrxOpaqueComponent::StaticClass() {
  // Not registered: only the reader makes these, never a class name in a file.
  static const TfrxClassInfo info =
      TfrxClassBuilder<TfrxOpaqueComponent>("TfrxOpaqueComponent", TfrxComponent::StaticClass()).Abstract().Build();
  return info;
}

TfrxOpaqueComponent::TfrxOpaqueComponent(const TfrxXMLItem& element)
    : TfrxComponent(StaticClass()), FElement(std::make_unique<TfrxXMLItem>()) {
  CopyXmlItem(element, *FElement);
}

TfrxOpaqueComponent::~TfrxOpaqueComponent() = default;

void TfrxOpaqueComponent::WriteTo(TfrxXMLItem& target) const { CopyXmlItem(*FElement, target); }

void CopyXmlItem(const TfrxXMLItem& source, TfrxXMLItem& target) {
  target.SetNameUtf8(source.NameUtf8());
  target.SetTextUtf8(source.TextUtf8());
  const QString value = source.Value();
  // An empty value is not passed on, so the target keeps any value it had.
  if (!value.isEmpty()) target.SetValue(value);
  // Children are appended after existing ones; source and target must be different items, because
  // Count() is read again on each round.
  for (int i = 0; i < source.Count(); ++i) CopyXmlItem(*source.GetItems(i), *target.Add());
}

}  // namespace zarvel
