/*
 * Finds and creates link entries by object address, accepting an entry only while its Self
 * reference still resolves to that object.
 */
#include "fp3/source_links.h"

#include "fr3/model/component.h"

namespace zarvel {

const TfrxSourceLinks::Link* TfrxSourceLinks::Find(const TfrxComponent* obj) const {
  const auto it = FEntries.find(obj);
  if (it == FEntries.end() || it->second.Self.Get() != obj) return nullptr;
  return &it->second.Value;
}

TfrxSourceLinks::Link& TfrxSourceLinks::Get(TfrxComponent* obj) {
  Entry& entry = FEntries[obj];
  // New and outdated entries both land here and start again with a blank Link.
  if (entry.Self.Get() != obj) entry = Entry{TfrxComponentRef(obj), Link{}};
  return entry.Value;
}

}  // namespace zarvel
