#pragma once

#include <QLatin1StringView>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarvel {

// Texts read from one template, so that equal values share one storage: a template holds the
// same font names, formats and often the same texts thousands of times. Texts are found by a
// hash of their raw (escaped) bytes and shared only when equal to what the raw bytes convert to,
// so sharing never changes a value. Held only while a template is read.
class SharedTexts {
public:
  // What `convert(raw)` returns, or an equal text returned before. Raw bytes convert by one of
  // several conversions, told apart by `conversion`; every conversion must turn bytes that are
  // ASCII without "&" into the same characters.
  template <class Convert>
  QString Text(std::string_view raw, std::uint8_t conversion, Convert&& convert) {
    if (raw.empty()) return convert(raw);
    // The standard library's byte hash takes eight bytes a step: long texts hash fast.
    const std::size_t hash = std::hash<std::string_view>{}(raw);
    Entry& entry = Find(hash);
    if (!entry.used) {
      entry.text = convert(raw);
      entry.hash = hash;
      entry.used = true;
      entry.conversion = conversion;
      ++FCount;
      return entry.text;
    }
    // Cheap checks first: bytes that stand for themselves, or the bytes of a repeated text.
    if (IsPlainAscii(raw) &&
        entry.text == QLatin1StringView(raw.data(), static_cast<qsizetype>(raw.size())))
      return entry.text;
    if (entry.repeated && entry.conversion == conversion && entry.raw == raw) return entry.text;
    QString text = convert(raw);
    // Unequal texts with one hash are not shared.
    if (text != entry.text) return text;
    // A text met twice is likely to come again: its bytes are kept (once) to skip converting it.
    if (!entry.repeated) {
      entry.raw = raw;
      entry.conversion = conversion;
      entry.repeated = true;
    }
    return entry.text;
  }

private:
  static bool IsPlainAscii(std::string_view raw) {
    for (const char c : raw)
      if (static_cast<unsigned char>(c) >= 0x80 || c == '&') return false;
    return true;
  }

  struct Entry {
    std::size_t hash = 0;
    QString text;
    std::string raw;  // the raw bytes, kept for texts met more than once
    std::uint8_t conversion = 0;
    bool used = false;
    bool repeated = false;
  };

  // The entry of `hash`, or the free entry where it goes. Open addressing with linear probing in
  // a power-of-two table kept at most half full: one heap block for all entries, however many
  // texts a template has.
  Entry& Find(std::size_t hash) {
    if (2 * (FCount + 1) > FEntries.size()) Grow();
    const std::size_t mask = FEntries.size() - 1;
    std::size_t i = hash & mask;
    while (FEntries[i].used && FEntries[i].hash != hash) i = (i + 1) & mask;
    return FEntries[i];
  }

  void Grow() {
    std::vector<Entry> old(FEntries.empty() ? 1024 : 2 * FEntries.size());
    old.swap(FEntries);
    const std::size_t mask = FEntries.size() - 1;
    for (Entry& entry : old) {
      if (!entry.used) continue;
      std::size_t i = entry.hash & mask;
      while (FEntries[i].used) i = (i + 1) & mask;
      FEntries[i] = std::move(entry);
    }
  }

  std::vector<Entry> FEntries;
  std::size_t FCount = 0;
};

}  // namespace zarvel
