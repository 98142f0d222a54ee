#pragma once

#include "fr3/model/persistent.h"

#include <QStringList>

namespace zarvel {

// The platform's list of strings as an owned sub-object: stored as one "<Name>.Text" attribute
// holding the lines joined by CR LF (one trailing line break removed).
class TfrxStrings : public TfrxPersistent {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxStrings(const TfrxClassInfo& info = StaticClass()) : TfrxPersistent(info) {}

  const QStringList& Lines() const { return FLines; }
  void SetLines(const QStringList& lines) { FLines = lines; }
  // Every line followed by CR LF.
  QString Text() const;
  // Splits at CR LF, CR or LF; a final line break ends the last line without adding an empty one.
  void SetText(const QString& text);
  int Count() const { return static_cast<int>(FLines.size()); }
  void Add(const QString& line) { FLines.append(line); }
  void Clear() { FLines.clear(); }

private:
  QStringList FLines;
};

// The wide string list: read from ".Text" like TfrxStrings but never written by the serializer.
class TfrxWideStrings : public TfrxStrings {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxWideStrings(const TfrxClassInfo& info = StaticClass()) : TfrxStrings(info) {}
};

}  // namespace zarvel
