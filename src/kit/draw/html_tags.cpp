/*
 * Turns text with simple tags into plain text and the format ranges that lie over it. A single
 * pass runs from left to right: a recognised tag changes the open state and is dropped, an entity
 * becomes one character, and the rest is copied. At each tag the run before it is closed with the
 * format noted when that run began. Range positions count characters of the plain text, not of the
 * input.
 */
#include "kit/draw/html_tags.h"

#include "kit/draw/view_painting.h"

#include <QColor>
#include <QTextCharFormat>

#include <vector>

namespace zarvel {

namespace {

enum class Tag { Bold, Italic, Underline, Strike, Sub, Sup, Font };

// Holds a nesting depth for each tag rather than a flag, so in "<b><b>x</b>y</b>" the y is still
// bold. The counters stay at 0 or above, because a negative one would count as set.
struct OpenState {
  int Bold = 0, Italic = 0, Underline = 0, Strike = 0, Sub = 0, Sup = 0;
  std::vector<QColor> Colors;  // <font color> nesting

  bool Plain() const {
    return !Bold && !Italic && !Underline && !Strike && !Sub && !Sup && Colors.empty();
  }
  QTextCharFormat Format() const {
    QTextCharFormat f;
    if (Bold) f.setFontWeight(QFont::Bold);
    if (Italic) f.setFontItalic(true);
    if (Underline) f.setFontUnderline(true);
    if (Strike) f.setFontStrikeOut(true);
    if (Sub)
      f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    else if (Sup)
      f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (!Colors.empty() && Colors.back().isValid()) f.setForeground(Colors.back());
    return f;
  }
};

// A decimal stored colour is tried first; its low byte is red, so "255" becomes pure red through
// ToQColor. Text such as "#FF0000" or "red" is no number and goes to QColor, which gives an
// invalid colour for an unknown name.
QColor ParseColor(QString value) {
  value = value.trimmed();
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
      value.back() == value.front())
    value = value.mid(1, value.size() - 2);
  bool isNumber = false;
  const qlonglong number = value.toLongLong(&isNumber);
  if (isNumber) return ToQColor(static_cast<TColor>(number));
  return QColor::fromString(value);
}

// Reads the tag starting at `text[pos]` ("<"); returns its length (0 when it is no tag we know),
// and applies it to `state`.
int ApplyTag(const QString& text, int pos, OpenState& state) {
  const int end = int(text.indexOf(u'>', pos));
  if (end < 0) return 0;
  const QString inner = text.mid(pos + 1, end - pos - 1);
  const bool closing = inner.startsWith(u'/');
  const QString body = (closing ? inner.mid(1) : inner).trimmed();
  const QString name = body.section(u' ', 0, 0).toLower();
  const auto step = [closing](int& counter) {
    if (closing) {
      if (counter > 0) --counter;
    } else {
      ++counter;
    }
  };
  if (name == u"b")
    step(state.Bold);
  else if (name == u"i")
    step(state.Italic);
  else if (name == u"u")
    step(state.Underline);
  else if (name == u"s" || name == u"strike")
    step(state.Strike);
  else if (name == u"sub")
    step(state.Sub);
  else if (name == u"sup")
    step(state.Sup);
  else if (name == u"font") {
    if (closing) {
      if (!state.Colors.empty()) state.Colors.pop_back();
    } else {
      QColor color;
      const int at = int(body.indexOf(QStringLiteral("color"), 0, Qt::CaseInsensitive));
      if (at >= 0) {
        const int eq = int(body.indexOf(u'=', at));
        if (eq >= 0) color = ParseColor(body.mid(eq + 1).section(u' ', 0, 0));
      }
      // A font tag without a colour keeps the colour in effect.
      if (!color.isValid() && !state.Colors.empty()) color = state.Colors.back();
      // Pushed even when invalid, so that "</font>" has one entry to pop for each "<font>"; Format
      // passes over an invalid colour.
      state.Colors.push_back(color);
    }
  } else {
    return 0;
  }
  // A name followed by anything but blanks and attributes ("<bx>") was taken above only when it
  // matched exactly, so the tag is ours.
  return end - pos + 1;
}

struct Entity {
  const char16_t* Name;
  char16_t Char;
};
constexpr Entity kEntities[] = {
    {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&amp;", u'&'}, {u"&quot;", u'"'}, {u"&nbsp;", u'\u00A0'}};

}  // namespace

TaggedText ParseHtmlTags(const QString& text) {
  TaggedText result;
  result.Plain.reserve(text.size());
  OpenState state;
  int runStart = 0;
  QTextCharFormat runFormat;
  bool runPlain = true;
  const auto closeRun = [&]() {
    const int length = int(result.Plain.size()) - runStart;
    if (!runPlain && length > 0) result.Formats.append({runStart, length, runFormat});
    runStart = int(result.Plain.size());
    runPlain = state.Plain();
    runFormat = state.Format();
  };
  for (int i = 0; i < text.size();) {
    const QChar c = text[i];
    if (c == u'<') {
      const int length = ApplyTag(text, i, state);
      if (length > 0) {
        // Comes after ApplyTag has changed the state, as the finished run still has its old format
        // in runFormat. In "a<b>bc</b>d" the first call appends nothing, since "a" is plain, and
        // the second appends {1, 2, bold}.
        closeRun();
        i += length;
        continue;
      }
    } else if (c == u'&') {
      bool replaced = false;
      for (const Entity& e : kEntities) {
        const QStringView name(e.Name);
        if (QStringView(text).mid(i).startsWith(name, Qt::CaseInsensitive)) {
          result.Plain.append(QChar(e.Char));
          i += int(name.size());
          replaced = true;
          break;
        }
      }
      if (replaced) continue;
    }
    // A "<" or "&" that starts nothing known is copied alone and the scan goes on right behind it,
    // so in "1<2 <b>x" the "<b>" still works.
    result.Plain.append(c);
    ++i;
  }
  closeRun();
  return result;
}

}  // namespace zarvel
