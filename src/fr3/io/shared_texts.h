#pragma once

#include <QHashFunctions>
#include <QLatin1StringView>
#include <QString>

#include <string_view>
#include <unordered_map>

namespace zarvel {

// Texts read from one template, so that equal values share one storage: a template holds the
// same font names, formats and often the same texts thousands of times. Texts are found by a
// hash of their raw (escaped) bytes and shared only when equal to what the raw bytes convert to,
// so sharing never changes a value. Held only while a template is read.
class TfrxSharedTexts {
public:
  // What `convert(raw)` returns, or an equal text returned before. `convert` must turn bytes
  // that are ASCII without "&" into the same characters.
  template <class Convert>
  QString Text(std::string_view raw, Convert&& convert) {
    if (raw.empty()) return convert(raw);
    const std::size_t hash = qHashBits(raw.data(), raw.size());
    const auto [it, added] = FTexts.try_emplace(hash);
    if (added) return it->second = convert(raw);
    if (IsPlainAscii(raw) &&
        it->second == QLatin1StringView(raw.data(), static_cast<qsizetype>(raw.size())))
      return it->second;
    QString text = convert(raw);
    // Unequal texts with one hash are not shared.
    return text == it->second ? it->second : text;
  }

private:
  static bool IsPlainAscii(std::string_view raw) {
    for (const char c : raw)
      if (static_cast<unsigned char>(c) >= 0x80 || c == '&') return false;
    return true;
  }

  std::unordered_map<std::size_t, QString> FTexts;
};

}  // namespace zarvel
