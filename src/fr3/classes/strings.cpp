/*
 * Publishes the string list classes and converts a list to one text and back. A line that itself
 * contains a break comes back from Text() and SetText() as several lines.
 */
#include "fr3/classes/strings.h"

#include "fr3/model/class_builder.h"

namespace zarvel {

const TfrxClassInfo& TfrxStrings::StaticClass() {
  static const TfrxClassInfo info =
      TfrxClassBuilder<TfrxStrings>("TStrings", nullptr).Flags(frxStringListClass).Build();
  return info;
}

const TfrxClassInfo& TfrxWideStrings::StaticClass() {
  static const TfrxClassInfo info =
      TfrxClassBuilder<TfrxWideStrings>("TfrxWideStrings", TfrxStrings::StaticClass()).Flags(frxWideStringsClass).Build();
  return info;
}

QString TfrxStrings::Text() const {
  QString text;
  for (const QString& line : FLines) {
    text += line;
    text += QLatin1StringView("\r\n");
  }
  return text;
}

void TfrxStrings::SetText(const QString& text) {
  FLines.clear();
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    FLines.append(text.mid(start, i - start));
    // Skips the LF of a CR LF pair, which would otherwise add an empty line.
    if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // After "a\r\n" start equals n and nothing is added; "a\r\nb" still has "b" left.
  if (start < n) FLines.append(text.mid(start));
}

}  // namespace zarvel
