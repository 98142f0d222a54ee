#include "fr3/model/component_name_index.h"

#include "fr3/model/component.h"

#include <QHashFunctions>

namespace zarvel {

namespace {

// Seeded per process like the toolkit's own hashes: names in a file cannot be chosen offline to
// fall into one run of entries.
std::size_t HashStart() { return 1469598103934665603ull ^ size_t(QHashSeed::globalSeed()); }

std::size_t HashStep(std::size_t h, char32_t foldedCodePoint) {
  return (h ^ foldedCodePoint) * 1099511628211ull;
}

// FNV's low bits, which pick the entry, mix little: the high bits are folded in.
std::size_t HashEnd(std::size_t h) { return h ^ (h >> 29); }

}  // namespace

std::size_t ComponentNameIndex::FoldedHash(const QString& name) noexcept {
  std::size_t h = HashStart();
  const qsizetype n = name.size();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t u = name[i].unicode();
    if (u < 128) {
      if (u >= 'A' && u <= 'Z') u += 32;
    } else {
      if (QChar::isHighSurrogate(u) && i + 1 < n && name[i + 1].isLowSurrogate())
        u = QChar::surrogateToUcs4(static_cast<char16_t>(u), name[++i].unicode());
      u = QChar::toCaseFolded(u);
    }
    h = HashStep(h, u);
  }
  return HashEnd(h);
}

void ComponentNameIndex::Prefetch(std::string_view name) const {
  if (FEntries.empty()) return;
  std::size_t h = HashStart();
  for (const char c : name) {
    const bool identifier = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (c >= 'A' && c <= 'Z')
      h = HashStep(h, static_cast<char32_t>(c + 32));
    else if (identifier)
      h = HashStep(h, static_cast<char32_t>(c));
    else
      return;
  }
  __builtin_prefetch(&FEntries[HashEnd(h) & (FEntries.size() - 1)]);
}

std::size_t ComponentNameIndex::Probe(const QString& name, std::size_t hash) const {
  const std::size_t mask = FEntries.size() - 1;
  std::size_t i = hash & mask;
  for (; FEntries[i].Holder; i = (i + 1) & mask) {
    const Entry& e = FEntries[i];
    if (e.Hash == hash && e.Holder->Name().compare(name, Qt::CaseInsensitive) == 0) break;
  }
  return i;
}

TfrxComponent* ComponentNameIndex::Find(const QString& name) const {
  if (FEntries.empty() || name.isEmpty()) return nullptr;
  return FEntries[Probe(name, FoldedHash(name))].Holder;
}

TfrxComponent* ComponentNameIndex::TryInsert(const QString& name, TfrxComponent* c) {
  Reserve(1);
  const std::size_t hash = FoldedHash(name);
  Entry& entry = FEntries[Probe(name, hash)];
  if (entry.Holder) return entry.Holder == c ? nullptr : entry.Holder;
  entry = {hash, c};
  ++FCount;
  return nullptr;
}

void ComponentNameIndex::Insert(TfrxComponent* c) {
  if (c->Name().isEmpty()) return;
  Reserve(1);
  const std::size_t hash = FoldedHash(c->Name());
  Entry& entry = FEntries[Probe(c->Name(), hash)];
  if (!entry.Holder) ++FCount;
  entry = {hash, c};
}

void ComponentNameIndex::Remove(TfrxComponent* c) {
  if (FEntries.empty() || c->Name().isEmpty()) return;
  const std::size_t hash = FoldedHash(c->Name());
  const std::size_t mask = FEntries.size() - 1;
  for (std::size_t i = hash & mask; FEntries[i].Holder; i = (i + 1) & mask)
    if (FEntries[i].Holder == c && FEntries[i].Hash == hash) {
      EraseAt(i);
      return;
    }
}

void ComponentNameIndex::InsertTree(TfrxComponent* c) {
  Insert(c);
  c->ForEachDescendant([this](TfrxComponent* d) { Insert(d); });
}

void ComponentNameIndex::RemoveTree(TfrxComponent* c) {
  Remove(c);
  c->ForEachDescendant([this](TfrxComponent* d) { Remove(d); });
}

void ComponentNameIndex::Reserve(std::size_t more) {
  std::size_t capacity = FEntries.empty() ? 16 : FEntries.size();
  while (2 * (FCount + more) > capacity) capacity *= 2;
  if (capacity != FEntries.size()) Grow(capacity);
}

void ComponentNameIndex::Grow(std::size_t capacity) {
  std::vector<Entry> old(capacity);
  old.swap(FEntries);
  const std::size_t mask = capacity - 1;
  for (const Entry& e : old) {
    if (!e.Holder) continue;
    std::size_t i = e.Hash & mask;
    while (FEntries[i].Holder) i = (i + 1) & mask;
    FEntries[i] = e;
  }
}

void ComponentNameIndex::EraseAt(std::size_t at) {
  // Entries behind the freed one move up unless that would put them before their own start, so
  // that no probe meets a gap before the entry it looks for.
  const std::size_t mask = FEntries.size() - 1;
  std::size_t hole = at;
  for (std::size_t i = (at + 1) & mask; FEntries[i].Holder; i = (i + 1) & mask) {
    const std::size_t home = FEntries[i].Hash & mask;
    // The entry may fill the hole when its home does not lie cyclically in (hole, i].
    const bool homeAfterHole = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
    if (homeAfterHole) continue;
    FEntries[hole] = FEntries[i];
    hole = i;
  }
  FEntries[hole] = {};
  --FCount;
}

}  // namespace zarvel
