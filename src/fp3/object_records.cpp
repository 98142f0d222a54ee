/*
 * Turns a report object into the attribute text of its record. Diff picks a branch by the object's
 * class, and the branches build on shared helpers: AppendBaseDiff first, AppendViewDiff on top of
 * it, then the pieces of memos, shapes, dot-matrix lines or pictures, gathered in one Pieces
 * collector whose text is taken at the end. AllDiff starts from the serializer's text instead and
 * adds the base difference. Values come partly from typed getters and partly from the property
 * tables by name. Making a memo's difference also changes the memo, so calling Diff on it twice
 * can give two different records.
 */
#include "fp3/object_records.h"

#include "fp3/property_access.h"
#include "fr3/classes/views.h"
#include "fr3/io/text_convert.h"
#include "fr3/io/xml_serializer.h"
#include "fr3/model/class_registry.h"
#include "fr3/model/component.h"
#include "xml/xml_escape.h"

#include <cmath>

namespace zarvel {

namespace {

// The registered classes records look at, found once.
struct KnownClasses {
  const TfrxClassInfo* Find(const char* name) { return TfrxClassRegistry::Instance().Find(name); }

  // The pointers are filled by these initializers when the one instance is built and are not
  // looked up again, so the report classes have to be registered before the first call of
  // Classes().
  const TfrxClassInfo* View = Find("TfrxView");
  const TfrxClassInfo* Band = Find("TfrxBand");
  const TfrxClassInfo* NullBand = Find("TfrxNullBand");
  const TfrxClassInfo* GroupHeader = Find("TfrxGroupHeader");
  const TfrxClassInfo* CustomMemo = Find("TfrxCustomMemoView");
  const TfrxClassInfo* DMPMemo = Find("TfrxDMPMemoView");
  const TfrxClassInfo* CustomLine = Find("TfrxCustomLineView");
  const TfrxClassInfo* DMPLine = Find("TfrxDMPLineView");
  const TfrxClassInfo* Shape = Find("TfrxShapeView");
  const TfrxClassInfo* Picture = Find("TfrxPictureView");
  const TfrxClassInfo* Subreport = Find("TfrxSubreport");
  const TfrxClassInfo* CrossView = Find("TfrxCustomCrossView");
  const TfrxClassInfo* DialogComponent = Find("TfrxDialogComponent");
  const TfrxClassInfo* DialogControl = Find("TfrxDialogControl");
};

// The static local is built on the first call and shared by all later ones, which spares a lookup
// by name for every object written.
const KnownClasses& Classes() {
  static const KnownClasses classes;
  return classes;
}

// Descendants match too, so a chain of tests must ask for the special class before the general
// one. A null class pointer answers false, which makes an absent class behave as one that no
// object belongs to.
bool Is(const TfrxPersistent& obj, const TfrxClassInfo* cls) {
  return cls && obj.InheritsFrom(*cls);
}

// Collects the pieces of one record text.
class Pieces {
public:
  // The value goes in exactly as given, without escaping, which suits numbers and flags; Text is
  // the variant that escapes.
  void Add(QLatin1StringView name, const QString& value) { Add(name, {}, value); }
  // A piece whose name is made of two parts ("Frame.LeftLine" and ".Color").
  void Add(QLatin1StringView name, QLatin1StringView nameSuffix, const QString& value) {
    // Every piece brings its own leading blank, so pieces can be joined without a separator and a
    // record made of them starts with a blank: name "l" with value "10" gives a blank and then
    // l="10".
    FText += u' ';
    FText += name;
    FText += nameSuffix;
    FText += QLatin1StringView("=\"");
    FText += value;
    FText += u'"';
  }
  void Float(QLatin1StringView name, double value) { Add(name, FloatToText(value)); }
  void Int(QLatin1StringView name, std::int64_t value) {
    // Narrowing to 32 bits keeps the signed form of values that use the top bit: 4294967295 is
    // written as -1.
    Add(name, QString::number(static_cast<std::int32_t>(value)));
  }
  void Bool(QLatin1StringView name, bool value) {
    Add(name, value ? QStringLiteral("1") : QStringLiteral("0"));
  }
  void Text(QLatin1StringView name, const QString& value) { Add(name, EscapeXmlValue(value)); }

  // Each of these writes the piece only when the object's value differs from the source's.
  void FloatIfDiffers(QLatin1StringView name, double value, double source) {
    // The limit absorbs rounding noise: against a source of 10, a value of 10.00005 writes nothing
    // and 10.001 is written in full, not as the distance moved.
    if (std::abs(value - source) > 0.0001) Float(name, value);
  }
  void OrdIfDiffers(QLatin1StringView name, std::int64_t value, std::int64_t source) {
    // The comparison uses all 64 bits, before Int narrows the value.
    if (value != source) Int(name, value);
  }
  void BoolIfDiffers(QLatin1StringView name, bool value, bool source) {
    if (value != source) Bool(name, value);
  }
  void TextIfDiffers(QLatin1StringView name, const QString& value, const QString& source) {
    // The raw texts are compared; escaping happens only for the text that is written.
    if (value != source) Text(name, value);
  }

  // Property pieces read through the property tables.
  void OrdProp(QLatin1StringView name, const TfrxPersistent& obj, const TfrxPersistent& source) {
    // The zarvel:: prefix is needed because this method hides the free function of the same name.
    // The piece name doubles as the property name, so renaming one here changes both the record
    // and the property that is read.
    OrdIfDiffers(name, zarvel::OrdProp(obj, Utf8(name)), zarvel::OrdProp(source, Utf8(name)));
  }
  void BoolProp(QLatin1StringView name, const TfrxPersistent& obj, const TfrxPersistent& source) {
    // Both sides are reduced to zero or non-zero first, so two different non-zero ordinals count
    // as equal.
    BoolIfDiffers(name, zarvel::OrdProp(obj, Utf8(name)) != 0,
                  zarvel::OrdProp(source, Utf8(name)) != 0);
  }
  void FloatProp(QLatin1StringView name, const TfrxPersistent& obj, const TfrxPersistent& source) {
    FloatIfDiffers(name, zarvel::FloatProp(obj, Utf8(name)), zarvel::FloatProp(source, Utf8(name)));
  }
  void TextProp(QLatin1StringView name, const TfrxPersistent& obj, const TfrxPersistent& source) {
    TextIfDiffers(name, StrProp(obj, Utf8(name)), StrProp(source, Utf8(name)));
  }

  // Adds text as it stands, without a name, quotes or a blank.
  void Append(const QString& text) { FText += text; }
  // Moves the text out, so it is the last call on a collector.
  QString Take() { return std::move(FText); }

private:
  // Views the same bytes without copying them, so the name has to outlive the call; the names
  // passed in this code are literals.
  static std::string_view Utf8(QLatin1StringView name) {
    return {name.data(), static_cast<std::size_t>(name.size())};
  }
  QString FText;
};

// The order of the calls is the order of the pieces in the record, so a new piece changes the text
// of the record wherever it is inserted.
void AppendBaseDiff(Pieces& out, const TfrxComponent& obj, const TfrxComponent& source) {
  const KnownClasses& k = Classes();
  out.FloatIfDiffers(QLatin1StringView("l"), obj.Left(), source.Left());
  if (Is(obj, k.Band))
    out.Float(QLatin1StringView("t"), obj.Top());
  else
    out.FloatIfDiffers(QLatin1StringView("t"), obj.Top(), source.Top());
  // A memo that sizes itself gets no "w" piece, even when its width has moved away from the
  // source's.
  const bool autoWidthMemo = Is(obj, k.CustomMemo) && OrdProp(obj, "AutoWidth") != 0;
  if (!autoWidthMemo) out.FloatIfDiffers(QLatin1StringView("w"), obj.Width(), source.Width());
  out.FloatIfDiffers(QLatin1StringView("h"), obj.Height(), source.Height());
  out.BoolIfDiffers(QLatin1StringView("Visible"), obj.Visible(), source.Visible());
  // An object that takes its parent's font writes no font pieces, whatever its font holds; if the
  // source had its own font, ParentFont="1" is the only trace of the change.
  if (!obj.ParentFont()) {
    const TfrxFont& font = obj.Font();
    const TfrxFont& sourceFont = source.Font();
    out.TextIfDiffers(QLatin1StringView("Font.Name"), font.Name(), sourceFont.Name());
    out.OrdIfDiffers(QLatin1StringView("Font.Size"), font.Size(), sourceFont.Size());
    out.OrdIfDiffers(QLatin1StringView("Font.Color"), font.Color(), sourceFont.Color());
    out.OrdIfDiffers(QLatin1StringView("Font.Style"), font.Style().Mask(),
                     sourceFont.Style().Mask());
    out.OrdIfDiffers(QLatin1StringView("Font.Charset"), font.Charset(), sourceFont.Charset());
  }
  out.BoolIfDiffers(QLatin1StringView("ParentFont"), obj.ParentFont(), source.ParentFont());
  out.OrdIfDiffers(QLatin1StringView("Tag"), obj.Tag(), source.Tag());
}

// Frame pieces: the frame's own values, then each line's values that differ; a line is compared
// with its frame's value where the frame's value itself was written, else with the source line.
void AppendFrameDiff(Pieces& out, const TfrxFrame& frame, const TfrxFrame& source) {
  // Remembered for the four lines below. Example: the source has frame and left line in colour 0.
  // If the object's frame and left line are both 255, Frame.Color alone is written; if its left
  // line stayed 0, Frame.LeftLine.Color="0" is written as well, although it equals the source
  // line.
  const bool colorWritten = frame.Color() != source.Color();
  out.OrdIfDiffers(QLatin1StringView("Frame.Color"), frame.Color(), source.Color());
  out.BoolIfDiffers(QLatin1StringView("Frame.DropShadow"), frame.DropShadow(), source.DropShadow());
  out.OrdIfDiffers(QLatin1StringView("Frame.ShadowColor"), frame.ShadowColor(),
                   source.ShadowColor());
  out.FloatIfDiffers(QLatin1StringView("Frame.ShadowWidth"), frame.ShadowWidth(),
                     source.ShadowWidth());
  const bool styleWritten = frame.Style() != source.Style();
  out.OrdIfDiffers(QLatin1StringView("Frame.Style"), static_cast<int>(frame.Style()),
                   static_cast<int>(source.Style()));
  out.OrdIfDiffers(QLatin1StringView("Frame.Typ"), frame.Typ().Mask(), source.Typ().Mask());
  // The same limit as in FloatIfDiffers, spelled out because the result is needed again for the
  // lines; the two limits have to stay equal.
  const bool widthWritten = std::abs(frame.Width() - source.Width()) > 0.0001;
  if (widthWritten) out.Float(QLatin1StringView("Frame.Width"), frame.Width());

  // The table below needs non-const access to the lines; the casts provide it, and the loop only
  // reads through them.
  auto& f = const_cast<TfrxFrame&>(frame);
  auto& s = const_cast<TfrxFrame&>(source);
  // Holds references, so the lines are not copied. The order of the entries sets the order of the
  // line pieces in the record.
  const struct {
    const char* Prefix;
    TfrxFrameLine& Line;
    TfrxFrameLine& SourceLine;
  } lines[] = {{"Frame.LeftLine", f.LeftLine(), s.LeftLine()},
               {"Frame.TopLine", f.TopLine(), s.TopLine()},
               {"Frame.RightLine", f.RightLine(), s.RightLine()},
               {"Frame.BottomLine", f.BottomLine(), s.BottomLine()}};
  for (const auto& l : lines) {
    const QLatin1StringView prefix(l.Prefix);
    const bool color =
        colorWritten ? l.Line.Color() != frame.Color() : l.Line.Color() != l.SourceLine.Color();
    if (color) out.Add(prefix, QLatin1StringView(".Color"), QString::number(l.Line.Color()));
    const bool style =
        styleWritten ? l.Line.Style() != frame.Style() : l.Line.Style() != l.SourceLine.Style();
    if (style)
      out.Add(prefix, QLatin1StringView(".Style"),
              QString::number(static_cast<int>(l.Line.Style())));
    // With a written frame width of 2, a line of width 2 adds nothing and a line of width 1 is
    // written, even if the source line is 1 too.
    const double compared = widthWritten ? frame.Width() : l.SourceLine.Width();
    if (std::abs(l.Line.Width() - compared) > 0.0001)
      out.Add(prefix, QLatin1StringView(".Width"), FloatToText(l.Line.Width()));
  }
}

// The layer shared by all view branches of Diff. The properties read by name need no cast, so they
// are compared without a class test.
void AppendViewDiff(Pieces& out, const TfrxComponent& obj, const TfrxComponent& source) {
  AppendBaseDiff(out, obj, source);
  out.OrdProp(QLatin1StringView("BrushStyle"), obj, source);
  out.OrdProp(QLatin1StringView("Align"), obj, source);
  out.OrdProp(QLatin1StringView("Color"), obj, source);
  // Both casts need a real view behind them, so the frame is left out when either object is of
  // another class.
  if (Is(obj, Classes().View) && Is(source, Classes().View))
    AppendFrameDiff(out, static_cast<const TfrxView&>(obj).Frame(),
                    static_cast<const TfrxView&>(source).Frame());
  out.OrdProp(QLatin1StringView("Cursor"), obj, source);
  out.BoolProp(QLatin1StringView("Printable"), obj, source);
  out.TextProp(QLatin1StringView("TagStr"), obj, source);
  out.TextProp(QLatin1StringView("URL"), obj, source);
  out.TextProp(QLatin1StringView("Hint"), obj, source);
  out.BoolProp(QLatin1StringView("ShowHint"), obj, source);
}

// The memo's text as the "u" piece holds it: its lines without the final line break.
QString MemoRecordText(const QString& text) {
  // The two-character break is tested first, because such a text also ends in a line feed and
  // would otherwise keep its carriage return. One break at most is removed: a text ending in two
  // line feeds keeps the first.
  if (text.endsWith(QLatin1StringView("\r\n"))) return text.chopped(2);
  if (text.endsWith(u'\n') || text.endsWith(u'\r')) return text.chopped(1);
  return text;
}

// The casts are not checked: Diff has tested the object, while the source must be a memo by the
// caller's choice.
void AppendMemoDiff(Pieces& out, TfrxComponent& obj, const TfrxComponent& source) {
  auto& memo = static_cast<TfrxCustomMemoView&>(obj);
  auto& sourceMemo =
      const_cast<TfrxCustomMemoView&>(static_cast<const TfrxCustomMemoView&>(source));
  AppendViewDiff(out, obj, source);
  out.BoolProp(QLatin1StringView("AutoWidth"), obj, source);
  out.FloatProp(QLatin1StringView("CharSpacing"), obj, source);
  out.FloatProp(QLatin1StringView("GapX"), obj, source);
  out.FloatProp(QLatin1StringView("GapY"), obj, source);
  out.OrdProp(QLatin1StringView("HAlign"), obj, source);
  out.BoolIfDiffers(QLatin1StringView("Highlight.Active"), memo.Highlight().Active(),
                    sourceMemo.Highlight().Active());
  out.FloatProp(QLatin1StringView("LineSpacing"), obj, source);
  out.BoolProp(QLatin1StringView("UseDefaultCharset"), obj, source);
  // The text is written without comparing it with the source, so a memo's record has a "u" piece
  // even when the text is empty or unchanged.
  out.Text(QLatin1StringView("u"), MemoRecordText(memo.Text()));
  out.FloatProp(QLatin1StringView("ParagraphGap"), obj, source);
  out.OrdProp(QLatin1StringView("Rotation"), obj, source);
  out.BoolProp(QLatin1StringView("RTLReading"), obj, source);
  out.BoolProp(QLatin1StringView("Underlines"), obj, source);
  out.OrdProp(QLatin1StringView("VAlign"), obj, source);
  out.BoolProp(QLatin1StringView("WordWrap"), obj, source);
  const TfrxFormat& format = memo.DisplayFormat();
  const TfrxFormat& sourceFormat = sourceMemo.DisplayFormat();
  out.OrdIfDiffers(QLatin1StringView("DisplayFormat.Kind"), static_cast<int>(format.Kind()),
                   static_cast<int>(sourceFormat.Kind()));
  out.TextIfDiffers(QLatin1StringView("DisplayFormat.DecimalSeparator"), format.DecimalSeparator(),
                    sourceFormat.DecimalSeparator());
  out.TextIfDiffers(QLatin1StringView("DisplayFormat.ThousandSeparator"),
                    format.ThousandSeparator(), sourceFormat.ThousandSeparator());
  out.TextIfDiffers(QLatin1StringView("DisplayFormat.FormatStr"), format.FormatStr(),
                    sourceFormat.FormatStr());
  // Read before the flags are overwritten below. Both flags are written when set, whatever the
  // source holds.
  const bool lastParaBreak = OrdProp(obj, "LastParaBreak") != 0;
  if (OrdProp(obj, "FirstParaBreak") != 0)
    out.Add(QLatin1StringView("FirstParaBreak"), QStringLiteral("1"));
  if (lastParaBreak) out.Add(QLatin1StringView("LastParaBreak"), QStringLiteral("1"));
  // The next part of a memo split across pages starts where this one ended.
  SetOrdProp(obj, "FirstParaBreak", lastParaBreak);
  // Example: with only LastParaBreak set, this record gets LastParaBreak="1"; a second call, with
  // nothing set in between, writes FirstParaBreak="1" instead, and a third writes neither.
  SetOrdProp(obj, "LastParaBreak", 0);
}

// Only the low nine bits take part, so a change in higher bits is neither noticed nor written.
void AppendFontStyle(Pieces& out, const TfrxComponent& obj, const TfrxComponent& source) {
  out.OrdIfDiffers(QLatin1StringView("FontStyle"), OrdProp(obj, "FontStyle") & 0x1FF,
                   OrdProp(source, "FontStyle") & 0x1FF);
}

}  // namespace

// The flags are worked out from the class alone, so two objects of one class get the same result.
// A cross table gets csContainer and is kept out of csPreviewVisible.
unsigned ComponentStyle(const TfrxComponent& obj) {
  const KnownClasses& k = Classes();
  unsigned style = 0;
  const bool crossTab = Is(obj, k.CrossView);
  if (crossTab) style |= csContainer;
  if (!crossTab && !Is(obj, k.Subreport) && !Is(obj, k.DialogComponent) &&
      !Is(obj, k.DialogControl))
    style |= csPreviewVisible;
  // Shapes, memos, lines and pictures are excluded and so keep the difference form; other views
  // get the flag.
  if (Is(obj, k.View) && !Is(obj, k.Shape) && !Is(obj, k.CustomMemo) && !Is(obj, k.CustomLine) &&
      !Is(obj, k.Picture))
    style |= csDefaultDiff;
  return style;
}

// Leaves the object unchanged, unlike Diff. The result is empty when nothing differs, except for a
// band, whose top is written in any case.
QString BaseDiff(const TfrxComponent& obj, const TfrxComponent& source) {
  Pieces out;
  AppendBaseDiff(out, obj, source);
  return out.Take();
}

QString Diff(TfrxComponent& obj, const TfrxComponent& source,
             const std::function<void(TfrxComponent&)>& storePicture) {
  const KnownClasses& k = Classes();
  Pieces out;
  // The general view branch must stay behind the special ones, since a descendant of TfrxView
  // matches it too and would lose its own pieces.
  if (Is(obj, k.CustomMemo)) {
    AppendMemoDiff(out, obj, source);
    if (Is(obj, k.DMPMemo)) AppendFontStyle(out, obj, source);
  } else if (Is(obj, k.DMPLine)) {
    AppendViewDiff(out, obj, source);
    AppendFontStyle(out, obj, source);
  } else if (Is(obj, k.Shape)) {
    AppendViewDiff(out, obj, source);
    out.OrdProp(QLatin1StringView("Shape"), obj, source);
  } else if (Is(obj, k.Picture)) {
    // The function must be set whenever a picture can arrive, because calling an empty
    // std::function throws.
    storePicture(obj);
    auto& picture = static_cast<TfrxPictureView&>(obj);
    // With the blank that every piece starts with, a picture's record opens with two blanks.
    out.Append(QStringLiteral(" "));
    AppendViewDiff(out, obj, source);
    // Written even when it equals the source's index, so a picture's record always has it.
    out.Int(QLatin1StringView("ImageIndex"), picture.ImageIndex());
    if (OrdProp(obj, "Transparent") != 0)
      out.Add(QLatin1StringView("Transparent"), QStringLiteral("1"));
    // The colour is compared with white and not with the source: a white one is left out even if
    // the source has another.
    const std::int64_t transparentColor = OrdProp(obj, "TransparentColor", clWhite);
    if (transparentColor != clWhite)
      out.Int(QLatin1StringView("TransparentColor"), transparentColor);
  } else if (Is(obj, k.GroupHeader)) {
    AppendBaseDiff(out, obj, source);
    // The name is written only for a header with DrillDown set, and without comparing it with the
    // source.
    if (OrdProp(obj, "DrillDown") != 0)
      out.Add(QLatin1StringView("DrillName"), StrProp(obj, "DrillName"));
  } else if (Is(obj, k.View)) {
    AppendViewDiff(out, obj, source);
  } else {
    AppendBaseDiff(out, obj, source);
  }
  return out.Take();
}

QString AllDiff(TfrxXMLSerializer& serializer, TfrxComponent& obj, const TfrxComponent* source) {
  QString text = serializer.ObjToXML(&obj);
  // Removes one blank only; further ones would stay.
  if (text.startsWith(u' ')) text.remove(0, 1);
  if (source) {
    // The base difference starts with its own blank, so two blanks separate it from the
    // serializer's text, and an empty difference leaves one blank at the end.
    text += u' ';
    text += BaseDiff(obj, *source);
  }
  if (Is(obj, Classes().NullBand)) {
    // Both values are written without a comparison, so they are present even when no source is
    // given.
    Pieces position;
    position.Float(QLatin1StringView("l"), obj.Left());
    position.Float(QLatin1StringView("t"), obj.Top());
    text += position.Take();
  }
  return text;
}

}  // namespace zarvel
