#pragma once

#include "fr3/model/component.h"

#include <memory>

namespace zarvel {

class TfrxXMLItem;

// An element whose class is not registered, kept with its whole subtree exactly as it was read
// and written back unchanged in its place, so that a template read and saved again loses nothing.
// It holds the element's Name (when that is free) so no new object takes it.
class TfrxOpaqueComponent : public TfrxComponent {
public:
  static const TfrxClassInfo& StaticClass();
  // Copies `element` with its subtree.
  explicit TfrxOpaqueComponent(const TfrxXMLItem& element);
  ~TfrxOpaqueComponent() override;

  const TfrxXMLItem& Element() const { return *FElement; }
  // Copies the kept element's name, text, value and subtree into `target`.
  void WriteTo(TfrxXMLItem& target) const;

private:
  std::unique_ptr<TfrxXMLItem> FElement;
};

// Copies an element's name, attribute text, value and children into `target` (byte for byte).
void CopyXmlItem(const TfrxXMLItem& source, TfrxXMLItem& target);

}  // namespace zarvel
