/*
 * Keeps aliases in a vector sorted without regard to case, each pointing by index into a second
 * vector that holds the sources in the order they were added. Lookups and insertions share one
 * binary search, so its comparison and the stored order must stay in step. Sources are only
 * appended until both vectors are cleared together, which keeps the stored indexes valid.
 */
#include "fp3/preview_dictionary.h"

#include <algorithm>

namespace zarvel {

std::size_t TfrxDictionary::LowerBound(const QString& name) const {
  const auto it = std::lower_bound(FNames.begin(), FNames.end(), name,
                                   [](const Alias& alias, const QString& key) {
                                     return alias.Name.compare(key, Qt::CaseInsensitive) < 0;
                                   });
  return static_cast<std::size_t>(it - FNames.begin());
}

int TfrxDictionary::IndexOf(const QString& name) const {
  const std::size_t at = LowerBound(name);
  if (at < FNames.size() && FNames[at].Name.compare(name, Qt::CaseInsensitive) == 0)
    return static_cast<int>(at);
  return -1;
}

void TfrxDictionary::Add(const QString& name, const QString& sourceName, TfrxComponent* obj) {
  FSourceNames.push_back({sourceName, obj});
  const std::size_t at = LowerBound(name);
  // The source appended above stays in its list even when the alias is taken, and the alias keeps
  // its first source.
  if (at < FNames.size() && FNames[at].Name.compare(name, Qt::CaseInsensitive) == 0) return;
  FNames.insert(FNames.begin() + static_cast<std::ptrdiff_t>(at),
                Alias{name, static_cast<int>(FSourceNames.size() - 1)});
}

QString TfrxDictionary::AddUnique(const QString& base, const QString& sourceName,
                                  TfrxComponent* obj) {
  const QString name = CreateUniqueName(base);
  Add(name, sourceName, obj);
  return name;
}

TfrxComponent* TfrxDictionary::GetObject(const QString& name) const {
  const int at = IndexOf(name);
  return at < 0 ? nullptr : FSourceNames[FNames[at].SourceIndex].Object;
}

QString TfrxDictionary::GetSourceName(const QString& name) const {
  const int at = IndexOf(name);
  return at < 0 ? QString() : FSourceNames[FNames[at].SourceIndex].Name;
}

void TfrxDictionary::Clear() {
  FNames.clear();
  FSourceNames.clear();
}

QString TfrxDictionary::CreateUniqueName(const QString& base) const {
  // With m1 to m12 present and base m, halving stops at 9, the first probe that exists, and the
  // upward walk ends at m13.
  int i = 10000;
  while (i >= 2 && !Exists(base + QString::number(i))) i /= 2;
  if (i < 2) i = 1;
  while (Exists(base + QString::number(i))) ++i;
  return base + QString::number(i);
}

}  // namespace zarvel
