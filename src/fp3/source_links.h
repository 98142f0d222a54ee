#pragma once

#include "fr3/io/graphic_data.h"
#include "fr3/model/persistent.h"

#include <QString>

#include <optional>
#include <unordered_map>

namespace zarvel {

class TfrxComponent;

// The run-time links of report objects that prepared pages need and templates never store: a
// template object and its source object point at each other and share an alias, a source page
// points at its template page, and a source object keeps its complete serialized text. Entries
// are keyed by object and hold a reference to it, so an entry of an object that was destroyed
// (and whose address was reused) is never taken for the new object's.
class TfrxSourceLinks {
public:
  struct Link {
    TfrxComponentRef Original;  // FOriginalComponent
    QString AliasName;          // FAliasName
    QString KeptText;           // FBaseName: class name, blank, attributes
    // The graphic a picture object last stored in the picture cache, and its number there: a
    // picture whose graphic has not changed since is not stored again.
    std::optional<TfrxGraphic> StoredGraphic;
    int StoredImageIndex = 0;
  };

  // The object's links, or nullptr when it has none.
  const Link* Find(const TfrxComponent* obj) const;
  // The object's links, created empty when missing.
  Link& Get(TfrxComponent* obj);

  TfrxComponent* OriginalComponent(const TfrxComponent* obj) const {
    const Link* link = Find(obj);
    return link ? link->Original.Get() : nullptr;
  }
  QString AliasName(const TfrxComponent* obj) const {
    const Link* link = Find(obj);
    return link ? link->AliasName : QString();
  }
  void Clear() { FEntries.clear(); }

private:
  struct Entry {
    TfrxComponentRef Self;
    Link Value;
  };
  std::unordered_map<const TfrxComponent*, Entry> FEntries;
};

}  // namespace zarvel
