#include "fr3/classes/opaque_component.h"

#include "fr3/model/class_builder.h"
#include "xml/xml_item.h"

#include <utility>
#include <vector>

// Class tables read as the file lists them: one builder call per line, kept as written.
// clang-format off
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
  // Depth first with an explicit stack: the call stack does not grow with nesting.
  std::vector<std::pair<const TfrxXMLItem*, TfrxXMLItem*>> pending{{&source, &target}};
  while (!pending.empty()) {
    const auto [from, to] = pending.back();
    pending.pop_back();
    to->SetNameUtf8(from->NameUtf8());
    to->SetTextUtf8(from->TextUtf8());
    const QString value = from->Value();
    if (!value.isEmpty()) to->SetValue(value);
    const int count = from->Count();
    for (int i = 0; i < count; ++i) to->Add();
    for (int i = count - 1; i >= 0; --i) pending.emplace_back(from->GetItems(i), to->GetItems(i));
  }
}

// clang-format on
}  // namespace zarvel
