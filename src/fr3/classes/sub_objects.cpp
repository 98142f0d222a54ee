/*
 * Publishes the font, frame, highlight, format and picture sub-objects and keeps their dependent
 * values in step. Font setters store a value and then notify the owner, frame setters pass a value
 * on to the four lines, and setting one format string can replace the other. Because of these
 * effects, the order in which properties are assigned matters for frames and formats.
 */
#include "fr3/classes/sub_objects.h"

#include "fr3/model/class_builder.h"
#include "fr3/model/component.h"

#include <cmath>

namespace zarvel {

// ---- TfrxFont

const TfrxClassInfo& TfrxFont::StaticClass() {
  using T = TfrxFont;
  // Size is a view of Height in points, so only Height is stored and the two cannot disagree.
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TFont", nullptr)
      .Prop<&T::FCharset, &T::SetCharset>("Charset")
      .Prop<&T::FColor, &T::SetColor>("Color")
      .Prop<&T::FHeight, &T::SetHeight>("Height")
      .Prop<&T::FName, &T::SetName>("Name")
      .Prop<&T::FOrientation, &T::SetOrientation>("Orientation").Default(0)
      .Prop<&T::FPitch, &T::SetPitch>("Pitch").Default(TFontPitch::fpDefault)
      .Prop<&T::Size, &T::SetSize>("Size").Never()
      .Prop<&T::FStyle, &T::SetStyle>("Style")
      .Prop<&T::FQuality, &T::SetQuality>("Quality").Default(TFontQuality::fqDefault)
      .Build();
  return info;
}

TfrxFont::TfrxFont(const TfrxClassInfo& info) : TfrxPersistent(info) {}

// Copies the fields directly rather than through the setters, so the owner is notified once
// instead of eight times. FOwner is left alone: this font keeps reporting to its own owner.
void TfrxFont::Assign(const TfrxFont& source) {
  FCharset = source.FCharset;
  FColor = source.FColor;
  FHeight = source.FHeight;
  FName = source.FName;
  FOrientation = source.FOrientation;
  FPitch = source.FPitch;
  FStyle = source.FStyle;
  FQuality = source.FQuality;
  Changed();
}

bool TfrxFont::operator==(const TfrxFont& o) const {
  return FCharset == o.FCharset && FColor == o.FColor && FHeight == o.FHeight && FName == o.FName &&
         FOrientation == o.FOrientation && FPitch == o.FPitch && FStyle == o.FStyle && FQuality == o.FQuality;
}

void TfrxFont::Changed() {
  if (FOwner) FOwner->FontChanged();
}

// In these setters the value is stored before the owner is notified, so FontChanged() already sees
// the new one. The notification is sent even when the value is the same as before.
void TfrxFont::SetCharset(std::int32_t value) { FCharset = value, Changed(); }
void TfrxFont::SetColor(TColor value) { FColor = value, Changed(); }
void TfrxFont::SetHeight(std::int32_t value) { FHeight = value, Changed(); }
void TfrxFont::SetName(const QString& value) { FName = value, Changed(); }
void TfrxFont::SetOrientation(std::int32_t value) { FOrientation = value, Changed(); }
void TfrxFont::SetPitch(TFontPitch value) { FPitch = value, Changed(); }
void TfrxFont::SetStyle(TFontStyles value) { FStyle = value, Changed(); }
void TfrxFont::SetQuality(TFontQuality value) { FQuality = value, Changed(); }

std::int32_t TfrxFont::Size() const {
  // Converts pixels at 96 per inch to points at 72 per inch with the sign reversed: a height of
  // -13 gives 9.75, rounded to 10. A positive height gives a negative size.
  return static_cast<std::int32_t>(std::lround(-static_cast<double>(FHeight) * 72.0 / 96.0));
}

void TfrxFont::SetSize(std::int32_t points) {
  // Rounds to whole pixels: 10 points are 13.33 pixels, stored as -13, which Size() reads back as
  // 10. Going through SetHeight also notifies the owner.
  SetHeight(-static_cast<std::int32_t>(std::lround(static_cast<double>(points) * 96.0 / 72.0)));
}

// ---- TfrxFrameLine and TfrxFrame

const TfrxClassInfo& TfrxFrameLine::StaticClass() {
  using T = TfrxFrameLine;
  // A line stores only what differs from its frame; a line without a frame is compared with black,
  // solid and 1.0. With a frame width of 2, a left line of width 3 stores its width and a line of
  // width 2 does not.
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxFrameLine", nullptr)
      .Prop<&T::FColor>("Color")
          .StoredIf([](const T& l) { return l.FColor != (l.FFrame ? l.FFrame->Color() : clBlack); })
      .Prop<&T::FStyle>("Style")
          .StoredIf([](const T& l) { return l.FStyle != (l.FFrame ? l.FFrame->Style() : TfrxFrameStyle::fsSolid); })
      .Prop<&T::FWidth>("Width")
          .StoredIf([](const T& l) { return l.FWidth != (l.FFrame ? l.FFrame->Width() : 1.0); })
      .Build();
  return info;
}

const TfrxClassInfo& TfrxFrame::StaticClass() {
  using T = TfrxFrame;
  // Color, Style and Width stand before the lines because their setters overwrite the lines; a
  // line's own value has to be assigned after them or it is lost.
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxFrame", nullptr)
      .Prop<&T::FColor, &T::SetColor>("Color").Default(clBlack)
      .Prop<&T::FDropShadow>("DropShadow").Default(false)
      .Prop<&T::FShadowColor>("ShadowColor").Default(clBlack)
      .Prop<&T::FShadowWidth>("ShadowWidth").StoredUnless(4.0)
      .Prop<&T::FStyle, &T::SetStyle>("Style").Default(TfrxFrameStyle::fsSolid)
      .Prop<&T::FTyp>("Typ").Default(0)
      .Prop<&T::FWidth, &T::SetWidth>("Width").StoredUnless(1.0)
      .Prop<&T::FLeftLine>("LeftLine")
      .Prop<&T::FTopLine>("TopLine")
      .Prop<&T::FRightLine>("RightLine")
      .Prop<&T::FBottomLine>("BottomLine")
      .Build();
  return info;
}

TfrxFrame::TfrxFrame(const TfrxClassInfo& info) : TfrxPersistent(info) {}

// Replaces the colour of all four lines, including one that had been given its own.
void TfrxFrame::SetColor(TColor value) {
  FColor = value;
  for (TfrxFrameLine* line : {&FLeftLine, &FTopLine, &FRightLine, &FBottomLine}) line->SetColor(value);
}

void TfrxFrame::SetStyle(TfrxFrameStyle value) {
  FStyle = value;
  for (TfrxFrameLine* line : {&FLeftLine, &FTopLine, &FRightLine, &FBottomLine}) line->SetStyle(value);
}

void TfrxFrame::SetWidth(double value) {
  FWidth = value;
  for (TfrxFrameLine* line : {&FLeftLine, &FTopLine, &FRightLine, &FBottomLine}) line->SetWidth(value);
}

// ---- TfrxHighlight

const TfrxClassInfo& TfrxHighlight::StaticClass() {
  using T = TfrxHighlight;
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxHighlight", nullptr)
      .Prop<&T::FActive>("Active").Default(false)
      .Prop<&T::FFont>("Font")
      .Prop<&T::FColor>("Color").Default(clNone)
      .Prop<&T::FCondition>("Condition")
      .Build();
  return info;
}

TfrxHighlight::TfrxHighlight(const TfrxClassInfo& info) : TfrxPersistent(info) {
  // Red is only the starting colour of a new highlight's font; a later assignment replaces it.
  FFont.SetColor(clRed);
}

// ---- TfrxFormat

const TfrxClassInfo& TfrxFormat::StaticClass() {
  using T = TfrxFormat;
  // When both format strings are assigned in this order, a non-empty KorvaneFormatStr wins and
  // FormatStr ends up as "%g".
  static const TfrxClassInfo info = TfrxClassBuilder<T>("TfrxFormat", nullptr)
      .Prop<&T::FDecimalSeparator>("DecimalSeparator")
      .Prop<&T::FThousandSeparator>("ThousandSeparator")
      .Prop<&T::FFormatStr, &T::SetFormatStr>("FormatStr")
      .Prop<&T::FKind>("Kind").Default(TfrxFormatKind::fkText)
      .Prop<&T::FKorvaneFormatStr, &T::SetKorvaneFormatStr>("KorvaneFormatStr")
      .Build();
  return info;
}

void TfrxFormat::Assign(const TfrxFormat& source) {
  FDecimalSeparator = source.FDecimalSeparator;
  FThousandSeparator = source.FThousandSeparator;
  FFormatStr = source.FFormatStr;
  FKind = source.FKind;
}

void TfrxFormat::SetFormatStr(const QString& value) {
  FFormatStr = value;
  // An empty value leaves the other string alone, so clearing FormatStr does not discard a
  // KorvaneFormatStr.
  if (!value.isEmpty()) FKorvaneFormatStr.clear();
}

void TfrxFormat::SetKorvaneFormatStr(const QString& value) {
  FKorvaneFormatStr = value;
  // Writes the field directly: SetFormatStr would get a non-empty value and clear the string just
  // stored.
  if (!value.isEmpty()) FFormatStr = QStringLiteral("%g");
}

// ---- TfrxPicture

const TfrxClassInfo& TfrxPicture::StaticClass() {
  // The table has no properties, so it gives no named access to the picture's content.
  static const TfrxClassInfo info = TfrxClassBuilder<TfrxPicture>("TPicture", nullptr).Build();
  return info;
}

}  // namespace zarvel
