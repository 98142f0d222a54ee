#pragma once

#include "fr3/classes/frx_enums.h"
#include "fr3/model/persistent.h"

#include <QString>

namespace zarvel {

class TfrxComponent;

// A font (platform font class): stored as "Font.…" attributes; Size is derived from Height
// (pixels at 96 dots per inch) and never written.
class TfrxFont : public TfrxPersistent {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxFont(const TfrxClassInfo& info = StaticClass());

  // Copies every attribute and notifies the owner once.
  void Assign(const TfrxFont& source);
  bool operator==(const TfrxFont& other) const;

  std::int32_t Charset() const { return FCharset; }
  void SetCharset(std::int32_t value);
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  std::int32_t Height() const { return FHeight; }
  void SetHeight(std::int32_t value);
  const QString& Name() const { return FName; }
  void SetName(const QString& value);
  std::int32_t Orientation() const { return FOrientation; }
  void SetOrientation(std::int32_t value);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles value);
  TFontQuality Quality() const { return FQuality; }
  void SetQuality(TFontQuality value);
  // Points: -Height * 72 / 96, rounded.
  std::int32_t Size() const;
  void SetSize(std::int32_t points);

  // The component told about every change (it then stops taking its parent's font).
  void SetOwnerComponent(TfrxComponent* owner) { FOwner = owner; }

private:
  void Changed();

  TfrxComponent* FOwner = nullptr;
  std::int32_t FCharset = 1;
  TColor FColor = clBlack;
  std::int32_t FHeight = -13;
  QString FName = QStringLiteral("Arial");
  std::int32_t FOrientation = 0;
  TFontPitch FPitch = TFontPitch::fpDefault;
  TFontStyles FStyle;
  TFontQuality FQuality = TFontQuality::fqDefault;
};

class TfrxFrame;

// One of a frame's four lines: stores its colour, style and width only where they differ from the
// frame's own.
class TfrxFrameLine : public TfrxPersistent {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxFrameLine(const TfrxClassInfo& info = StaticClass()) : TfrxPersistent(info) {}
  explicit TfrxFrameLine(const TfrxFrame* frame) : TfrxPersistent(StaticClass()), FFrame(frame) {}

  TColor Color() const { return FColor; }
  void SetColor(TColor value) { FColor = value; }
  TfrxFrameStyle Style() const { return FStyle; }
  void SetStyle(TfrxFrameStyle value) { FStyle = value; }
  double Width() const { return FWidth; }
  void SetWidth(double value) { FWidth = value; }

private:
  const TfrxFrame* FFrame = nullptr;
  TColor FColor = clBlack;
  TfrxFrameStyle FStyle = TfrxFrameStyle::fsSolid;
  double FWidth = 1;
};

// A frame: which lines are drawn (Typ), their common colour, style and width, a shadow, and the
// four lines. Setting the common colour, style or width sets all four lines as well.
class TfrxFrame : public TfrxPersistent {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxFrame(const TfrxClassInfo& info = StaticClass());

  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  bool DropShadow() const { return FDropShadow; }
  void SetDropShadow(bool value) { FDropShadow = value; }
  TColor ShadowColor() const { return FShadowColor; }
  void SetShadowColor(TColor value) { FShadowColor = value; }
  double ShadowWidth() const { return FShadowWidth; }
  void SetShadowWidth(double value) { FShadowWidth = value; }
  TfrxFrameStyle Style() const { return FStyle; }
  void SetStyle(TfrxFrameStyle value);
  TfrxFrameTypes Typ() const { return FTyp; }
  void SetTyp(TfrxFrameTypes value) { FTyp = value; }
  double Width() const { return FWidth; }
  void SetWidth(double value);
  TfrxFrameLine& LeftLine() { return FLeftLine; }
  TfrxFrameLine& TopLine() { return FTopLine; }
  TfrxFrameLine& RightLine() { return FRightLine; }
  TfrxFrameLine& BottomLine() { return FBottomLine; }
  const TfrxFrameLine& LeftLine() const { return FLeftLine; }
  const TfrxFrameLine& TopLine() const { return FTopLine; }
  const TfrxFrameLine& RightLine() const { return FRightLine; }
  const TfrxFrameLine& BottomLine() const { return FBottomLine; }

private:
  TColor FColor = clBlack;
  bool FDropShadow = false;
  TColor FShadowColor = clBlack;
  double FShadowWidth = 4;
  TfrxFrameStyle FStyle = TfrxFrameStyle::fsSolid;
  TfrxFrameTypes FTyp;
  double FWidth = 1;
  TfrxFrameLine FLeftLine{this};
  TfrxFrameLine FTopLine{this};
  TfrxFrameLine FRightLine{this};
  TfrxFrameLine FBottomLine{this};
};

// A conditional highlight of a text object: stored as a group only while Condition is not blank.
class TfrxHighlight : public TfrxPersistent {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxHighlight(const TfrxClassInfo& info = StaticClass());

  bool Active() const { return FActive; }
  void SetActive(bool value) { FActive = value; }
  TfrxFont& Font() { return FFont; }
  const TfrxFont& Font() const { return FFont; }
  TColor Color() const { return FColor; }
  void SetColor(TColor value) { FColor = value; }
  const QString& Condition() const { return FCondition; }
  void SetCondition(const QString& value) { FCondition = value; }

private:
  bool FActive = false;
  TfrxFont FFont;
  TColor FColor = clNone;
  QString FCondition;
};

// A display format. KorvaneFormatStr is a second format string in the host system's notation:
// setting it to a non-empty value sets FormatStr to "%g", and setting FormatStr to a non-empty
// value empties it.
class TfrxFormat : public TfrxPersistent {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxFormat(const TfrxClassInfo& info = StaticClass()) : TfrxPersistent(info) {}

  // Copies the separators, FormatStr and Kind; KorvaneFormatStr stays.
  void Assign(const TfrxFormat& source);

  const QString& DecimalSeparator() const { return FDecimalSeparator; }
  void SetDecimalSeparator(const QString& value) { FDecimalSeparator = value; }
  const QString& ThousandSeparator() const { return FThousandSeparator; }
  void SetThousandSeparator(const QString& value) { FThousandSeparator = value; }
  const QString& FormatStr() const { return FFormatStr; }
  void SetFormatStr(const QString& value);
  TfrxFormatKind Kind() const { return FKind; }
  void SetKind(TfrxFormatKind value) { FKind = value; }
  const QString& KorvaneFormatStr() const { return FKorvaneFormatStr; }
  void SetKorvaneFormatStr(const QString& value);

private:
  QString FDecimalSeparator;
  QString FThousandSeparator;
  QString FFormatStr;
  TfrxFormatKind FKind = TfrxFormatKind::fkText;
  QString FKorvaneFormatStr;
};

// A picture: nothing published; its graphic travels in its property data ("Picture.PropData").
class TfrxPicture : public TfrxPersistent {
public:
  static const TfrxClassInfo& StaticClass();
  explicit TfrxPicture(const TfrxClassInfo& info = StaticClass()) : TfrxPersistent(info) {}
};

}  // namespace zarvel
