// Attribute access by search: an attribute is the first place in the element's text where a blank
// (or the start of the text), the name in any case, an equals sign and a double quote stand; its
// value runs to the next double quote. The text is never parsed as a whole, so whatever else it
// holds is kept byte for byte.

#include "base/ascii_text.h"
#include "xml/xml_escape.h"
#include "xml/xml_item.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>

namespace zarvel {
namespace {

// Where a pair stands in a text: [nameStart, pairEnd) is the whole pair, [valueStart, valueEnd)
// the still-escaped value. A value without a closing quote runs to the end of the text.
struct PairPlace {
  std::size_t nameStart;
  std::size_t valueStart;
  std::size_t valueEnd;
  std::size_t pairEnd;
};

// Generic over the text's code units: UTF-8 bytes for ASCII names (case folding of ASCII letters
// is all that can match them), UTF-16 with per-unit upper-casing for any other name.
template <typename Text, typename Upper>
std::optional<PairPlace> FindPair(const Text& text, const Text& name, Upper upper) {
  const std::size_t n = name.size();
  const std::size_t size = text.size();
  for (std::size_t eq = text.find('=', n); eq != Text::npos; eq = text.find('=', eq + 1)) {
    if (eq + 1 >= size || text[eq + 1] != '"') continue;
    const std::size_t start = eq - n;
    if (start > 0 && text[start - 1] != ' ') continue;
    bool same = true;
    for (std::size_t k = 0; k < n && same; ++k) same = upper(text[start + k]) == upper(name[k]);
    if (!same) continue;
    const std::size_t valueStart = eq + 2;
    const std::size_t quote = text.find('"', valueStart);
    const std::size_t valueEnd = quote == Text::npos ? size : quote;
    return PairPlace{start, valueStart, valueEnd, quote == Text::npos ? size : quote + 1};
  }
  return std::nullopt;
}

std::optional<PairPlace> FindPair(std::string_view text, std::string_view name) {
  return FindPair(text, name, AsciiUpper);
}

std::optional<PairPlace> FindPair(std::u16string_view text, std::u16string_view name) {
  return FindPair(text, name, [](char16_t c) { return QChar::toUpper(c); });
}

std::u16string_view View(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.constData()),
          static_cast<std::size_t>(text.size())};
}

// Puts `pair` in place of [from, to) of `text`, with a blank in front when the character before
// the place is not one (and the place is not the start).
template <typename String, typename View>
String Splice(View text, std::size_t from, std::size_t to, const String& pair) {
  String result;
  result.reserve(text.size() - (to - from) + pair.size() + 1);
  result.append(text.substr(0, from));
  if (from > 0 && text[from - 1] != ' ') result.push_back(' ');
  result.append(pair);
  result.append(text.substr(to));
  return result;
}

}  // namespace

QString TfrxXMLItem::GetProp(const QString& index) const {
  const QByteArray name = index.toUtf8();
  const std::string_view nameView(name.constData(), static_cast<std::size_t>(name.size()));
  QString value;
  if (IsAscii(nameView)) {
    const std::string_view text = TextUtf8();
    const auto place = FindPair(text, nameView);
    if (!place) return QString();
    return UnescapedPropValue(text.substr(place->valueStart, place->valueEnd - place->valueStart));
  } else {
    const QString text = Text();
    const auto place = FindPair(View(text), View(index));
    if (!place) return QString();
    value = text.mid(static_cast<qsizetype>(place->valueStart),
                     static_cast<qsizetype>(place->valueEnd - place->valueStart));
  }
  return UnescapeXmlValue(value);
}

void TfrxXMLItem::FindPropsUtf8(std::span<const std::string_view> names,
                                std::span<std::optional<std::string_view>> values) const {
  Q_ASSERT(names.size() == values.size() && names.size() <= 64);
  std::fill(values.begin(), values.end(), std::nullopt);
  // FindPair for every name at once, at each "=\"" in text order. A name that stands there is
  // preceded by a blank or the text's start and holds no blank itself, so only the names as long
  // as the word in front of the "=" can match.
  constexpr std::size_t kLongestName = 32;
  std::uint64_t byLength[kLongestName + 1] = {};
  std::size_t longest = 0;
  for (std::size_t k = 0; k < names.size(); ++k) {
    const std::size_t n = names[k].size();
    Q_ASSERT(n <= kLongestName && names[k].find(' ') == std::string_view::npos);
    byLength[n] |= std::uint64_t{1} << k;
    longest = std::max(longest, n);
  }
  const std::string_view text = TextUtf8();
  const char* const begin = text.data();
  std::uint64_t missing =
      names.size() == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << names.size()) - 1;
  for (std::size_t eq = text.find('='); eq != std::string_view::npos && missing;
       eq = text.find('=', eq + 1)) {
    if (eq + 1 >= text.size() || text[eq + 1] != '"') continue;
    // Back to the blank in front of the word, no further than the longest name allows.
    const char* start = begin + eq;
    const char* const limit = eq > longest ? start - longest - 1 : begin;
    while (start > limit && start[-1] != ' ') --start;
    if (start > begin && start[-1] != ' ') continue;
    const std::size_t n = static_cast<std::size_t>(begin + eq - start);
    if (n > longest) continue;
    std::uint64_t candidates = byLength[n] & missing;
    while (candidates) {
      const int k = std::countr_zero(candidates);
      candidates &= candidates - 1;
      const std::string_view name = names[static_cast<std::size_t>(k)];
      bool same = true;
      for (std::size_t i = 0; i < n && same; ++i)
        same = AsciiUpper(start[i]) == AsciiUpper(name[i]);
      if (!same) continue;
      const std::size_t valueStart = eq + 2;
      const std::size_t quote = text.find('"', valueStart);
      values[static_cast<std::size_t>(k)] = text.substr(
          valueStart, (quote == std::string_view::npos ? text.size() : quote) - valueStart);
      missing &= ~(std::uint64_t{1} << k);
    }
  }
}

QString TfrxXMLItem::UnescapedPropValue(std::optional<std::string_view> value) {
  if (!value) return QString();
  return UnescapeXmlValue(QString::fromUtf8(value->data(), static_cast<qsizetype>(value->size())));
}

bool TfrxXMLItem::PropExists(const QString& index) const {
  const QByteArray name = index.toUtf8();
  const std::string_view nameView(name.constData(), static_cast<std::size_t>(name.size()));
  if (IsAscii(nameView)) return FindPair(TextUtf8(), nameView).has_value();
  return FindPair(View(Text()), View(index)).has_value();
}

void TfrxXMLItem::SetProp(const QString& index, const QString& value) {
  const QByteArray name = index.toUtf8();
  const std::string_view nameView(name.constData(), static_cast<std::size_t>(name.size()));
  const QString escaped = EscapeXmlValue(value);
  if (IsAscii(nameView)) {
    const std::string_view text = TextUtf8();
    std::string pair(nameView);
    pair += "=\"";
    pair += escaped.toStdString();
    pair += '"';
    const auto place = FindPair(text, nameView);
    const std::size_t from = place ? place->nameStart : text.size();
    const std::size_t to = place ? place->pairEnd : text.size();
    const std::string result = Splice<std::string>(text, from, to, pair);
    SetTextUtf8(result);
  } else {
    const QString text = Text();
    const std::u16string pair = (index + QStringLiteral("=\"") + escaped + u'"').toStdU16String();
    const std::u16string_view view = View(text);
    const auto place = FindPair(view, View(index));
    const std::size_t from = place ? place->nameStart : view.size();
    const std::size_t to = place ? place->pairEnd : view.size();
    SetText(QString::fromStdU16String(Splice<std::u16string>(view, from, to, pair)));
  }
}

void TfrxXMLItem::DeleteProp(const QString& index) {
  if (!PropExists(index)) return;
  SetProp(index, QString());
  // The pair is now the name as spelled here followed by ="" and stands where the old one stood.
  const QByteArray name = index.toUtf8();
  const std::string_view nameView(name.constData(), static_cast<std::size_t>(name.size()));
  if (IsAscii(nameView)) {
    const std::string_view text = TextUtf8();
    const auto place = FindPair(text, nameView);
    const std::size_t end = std::min(place->pairEnd + 1, text.size());
    std::string result(text.substr(0, place->nameStart));
    result.append(text.substr(end));
    SetTextUtf8(result);
  } else {
    QString text = Text();
    const auto place = FindPair(View(text), View(index));
    const std::size_t end = std::min(place->pairEnd + 1, static_cast<std::size_t>(text.size()));
    text.remove(static_cast<qsizetype>(place->nameStart),
                static_cast<qsizetype>(end - place->nameStart));
    SetText(text);
  }
}

}  // namespace zarvel
