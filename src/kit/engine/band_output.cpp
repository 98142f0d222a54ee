// Showing bands: filling their objects, stretching, page breaks and handing them to the store.

#include "kit/engine/engine_core.h"
#include "kit/engine/expression_forms.h"
#include "kit/engine/text_measure.h"

#include "base/exception.h"
#include "fp3/outline.h"
#include "fp3/preview_pages.h"
#include "fp3/property_access.h"
#include "fr3/classes/bands.h"
#include "fr3/classes/views.h"
#include "fr3/io/text_convert.h"
#include "kit/script/library/display_format.h"
#include "xml/xml_item.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zarvel {

namespace {

// Shows bands by filling their objects, measuring the growth, placing the band and passing it to
// FPages. PrepareBand changes the designed objects in place and RestoreBand undoes it from the
// saved list, so the two must be paired around each output. ShowBand handles bands in the page
// flow, with page breaks, splitting, sub-reports and children, while ShowBandAt and ShowFixed
// place bands without checking the free space. FCurY is the shared vertical position that showing
// a band moves down.
constexpr double kEpsilon = 0.01;

// Decides whether a highlight condition holds. Numbers count when they are not 0, and a string
// only when it reads "true" in any letter case, so "1" as a string is false. Null and other types
// are false.
bool Truthy(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: return value.toDouble() != 0;
    case QMetaType::QString:
      return value.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    default: return false;
  }
}

}  // namespace

// Reads a view's properties on first use and keeps them by address, so later changes to these
// properties are not picked up here. PrepareBand asks for the entry before it runs the view's
// OnBeforePrint.
ReportEngine::ViewInfo& ReportEngine::InfoOf(TfrxView& view) {
  auto found = FViewInfo.find(&view);
  if (found != FViewInfo.end()) return found->second;
  ViewInfo info;
  info.StretchMode = static_cast<int>(OrdProp(view, "StretchMode"));
  info.OnBeforePrint = StrProp(view, "OnBeforePrint");
  info.OnAfterData = StrProp(view, "OnAfterData");
  info.OnAfterPrint = StrProp(view, "OnAfterPrint");
  info.ShiftMode = static_cast<int>(OrdProp(view, "ShiftMode", 1));
  if (view.InheritsFrom(TfrxCustomMemoView::StaticClass())) {
    auto& memo = static_cast<TfrxCustomMemoView&>(view);
    info.AutoWidth = OrdProp(view, "AutoWidth") != 0;
    info.HideZeros = OrdProp(view, "HideZeros") != 0;
    info.SuppressRepeated = OrdProp(view, "SuppressRepeated") != 0;
    const QString delimiters = memo.ExpressionDelimiters();
    const qsizetype comma = delimiters.indexOf(u',');
    // Each half falls back on its own: "<%,%>" gives "<%" and "%>", "{," gives "{" and "]", and a
    // text without a comma gives "[" and "]".
    info.Open = comma > 0 ? delimiters.left(comma) : QStringLiteral("[");
    info.Close = comma > 0 && comma + 1 < delimiters.size() ? delimiters.mid(comma + 1)
                                                            : QStringLiteral("]");
    info.HasExpressions = memo.AllowExpressions() && memo.Text().contains(info.Open);
    info.Formatted = std::as_const(memo).DisplayFormat().Kind() != TfrxFormatKind::fkText;
  }
  return FViewInfo.emplace(&view, info).first->second;
}

// Turns a value into the text the memo shows, by its display format if it has one, else by the
// value's type. With HideZeros a numeric zero becomes empty text on both paths.
QString ReportEngine::ValueText(TfrxCustomMemoView& memo, const QVariant& value) {
  const ViewInfo& info = InfoOf(memo);
  if (info.Formatted) {
    // Strings are left out because QVariant also converts them to double, and a text that is no
    // number would come out as 0 and be hidden.
    if (info.HideZeros && value.canConvert<double>() && value.typeId() != QMetaType::QString &&
        value.toDouble() == 0)
      return {};
    const TfrxFormat& stored = std::as_const(memo).DisplayFormat();
    script::lib::DisplayFormat format;
    format.Kind = static_cast<script::lib::DisplayKind>(static_cast<int>(stored.Kind()));
    format.FormatStr = stored.FormatStr();
    format.DecimalSeparator = stored.DecimalSeparator();
    format.ThousandSeparator = stored.ThousandSeparator();
    // A value that cannot be formatted is reported through AddError and shown unformatted, so the
    // band still prints.
    try {
      return script::lib::FormatDisplayValue(value, format);
    } catch (const Exception& error) {
      AddError(&memo, error.Message(), format.FormatStr);
      return value.toString();
    }
  }
  switch (value.typeId()) {
    case QMetaType::UnknownType: return {};
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Int:
    case QMetaType::LongLong:
      if (info.HideZeros && value.toLongLong() == 0) return {};
      return QString::number(value.toLongLong());
    case QMetaType::Double: {
      const double number = value.toDouble();
      if (info.HideZeros && number == 0) return {};
      // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3. QString::number
      // writes a point whatever the locale, hence the replacement after it.
      QString text = QString::number(number, 'g', 15);
      const QString point = QLocale::system().decimalPoint();
      if (point != u".") text.replace(u'.', point);
      return text;
    }
    case QMetaType::QDate: return QLocale::system().toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime:
      return QLocale::system().toString(value.toDateTime(), QLocale::ShortFormat);
    case QMetaType::QTime: return QLocale::system().toString(value.toTime(), QLocale::LongFormat);
    default: return value.toString();
  }
}

// Replaces the expressions in a text by their values. The split into pieces is cached with the
// text it came from and redone only when a different text arrives. "Total: [Sum] pcs" becomes the
// literal "Total: " with expression "Sum", then the literal " pcs".
QString ReportEngine::ExpandText(TfrxCustomMemoView& memo, const QString& text) {
  ViewInfo& info = InfoOf(memo);
  if (!info.Pieces || info.PiecesText != text) {
    auto pieces = std::make_shared<std::vector<TextPiece>>();
    qsizetype pos = 0;
    for (const auto& [start, end] : FindExpressions(text, info.Open, info.Close)) {
      // An expression left open stays as it is written.
      if (end < 0) break;
      TextPiece& piece = pieces->emplace_back();
      piece.Literal = text.mid(pos, start - pos);
      piece.HasExpression = true;
      const qsizetype from = start + info.Open.size();
      piece.Expression = text.mid(from, end - from);
      piece.Plan = PlanOf(piece.Expression);
      pos = end + info.Close.size();
    }
    // The text after the last expression, which may be empty. If there was no expression, or an
    // unclosed one ended the loop, this is all the text from pos on.
    pieces->push_back({text.mid(pos), false, {}, nullptr});
    info.PiecesText = text;
    info.Pieces = std::move(pieces);
  }
  // This copy of the pointer keeps the pieces alive through the loop, even if evaluating an
  // expression leads to info.Pieces being replaced.
  const std::shared_ptr<const std::vector<TextPiece>> pieces = info.Pieces;
  QString result;
  for (const TextPiece& piece : *pieces) {
    result += piece.Literal;
    if (!piece.HasExpression) continue;
    const QVariant value = piece.Plan ? Calc(*piece.Plan, &memo) : Calc(piece.Expression, &memo);
    result += ValueText(memo, value);
  }
  return result;
}

// Puts the current data into the memo. A data field wins over expressions in the text, and a memo
// with neither keeps its text. PrepareBand must have saved the designed text first, since SetText
// overwrites it.
void ReportEngine::FillMemo(TfrxCustomMemoView& memo) {
  const ViewInfo& info = InfoOf(memo);
  // The name of the linked data set takes precedence over the name stored in the memo.
  const QString dataSetName = memo.DataSet() ? memo.DataSet()->UserName() : memo.DataSetName();
  if (!memo.DataField().isEmpty() && !dataSetName.isEmpty()) {
    memo.SetText(ValueText(memo, FieldValue(dataSetName, memo.DataField())));
  } else if (info.HasExpressions) {
    memo.SetText(ExpandText(memo, memo.Text()));
  }
  if (info.SuppressRepeated) {
    QString& last = FLastTexts[&memo];
    const QString text = memo.Text();
    if (text == last) memo.SetText(QString());
    // Keeps the text from before the blanking, so filling with A, A, A, B shows A, nothing,
    // nothing, B. Storing the blanked text would bring back the third A.
    last = text;
  }
}

// Gives the memo its highlight font and colour when the condition holds. It runs after the memo is
// filled, so the condition is evaluated against the new text.
void ReportEngine::ApplyHighlight(TfrxCustomMemoView& memo, SavedView& saved) {
  const TfrxHighlight& highlight = std::as_const(memo).Highlight();
  if (highlight.Condition().trimmed().isEmpty()) return;
  if (!Truthy(Calc(highlight.Condition(), &memo))) return;
  // The old font is copied before it is overwritten. A null saved.Font tells RestoreBand that the
  // font was not touched; the colour needs no copy here because PrepareBand has saved it.
  saved.Font = std::make_unique<TfrxFont>();
  saved.Font->Assign(memo.Font());
  memo.Font().Assign(highlight.Font());
  memo.SetColor(highlight.Color());
}

// Fills a band's views for the current record, stretches and shifts them, and returns the height
// the band needs. Each view gets one entry in `saved`, in object order; other objects are skipped.
// The changes stay in the designed views until RestoreBand is called with the same list.
double ReportEngine::PrepareBand(BandInfo& band, std::vector<SavedView>& saved) {
  saved.clear();
  struct Grown {
    // The view's bounds before it grew. Delta is negative when the text needs less than the
    // designed height.
    double OldTop, OldBottom, Left, Right, Delta;
  };
  std::vector<Grown> grown;
  for (TfrxComponent* object : band.Band->Objects()) {
    if (!object->InheritsFrom(TfrxView::StaticClass())) continue;
    auto& view = static_cast<TfrxView&>(*object);
    SavedView& state = saved.emplace_back();
    // The state is taken before OnBeforePrint runs, so what the script changes in these properties
    // is undone as well.
    state.View = &view;
    state.Left = view.Left();
    state.Top = view.Top();
    state.Width = view.Width();
    state.Height = view.Height();
    state.Visible = view.Visible();
    state.Color = view.Color();
    state.ParentFont = view.ParentFont();
    const ViewInfo& info = InfoOf(view);
    CallEvent(view, info.OnBeforePrint);
    if (!view.InheritsFrom(TfrxCustomMemoView::StaticClass())) {
      CallEvent(view, info.OnAfterData);
      continue;
    }
    auto& memo = static_cast<TfrxCustomMemoView&>(view);
    state.HasText = true;
    state.Text = memo.Text();
    FillMemo(memo);
    CallEvent(view, info.OnAfterData);
    // The highlight comes before the measuring because its font can change the size of the text.
    // The width is then settled before the height, which depends on where the lines wrap.
    ApplyHighlight(memo, state);
    if (info.AutoWidth) memo.SetWidth(MeasureTextWidth(memo));
    if (info.StretchMode == static_cast<int>(TfrxStretchMode::smActualHeight)) {
      const double height = MeasureTextHeight(memo);
      grown.push_back({state.Top, state.Top + state.Height, state.Left, state.Left + state.Width,
                       height - state.Height});
      memo.SetHeight(height);
    }
  }
  if (band.Band->Objects().empty()) return band.Band->Height();

  // Objects below a grown one move down by its growth: always, or only when they overlap it.
  if (!grown.empty()) {
    for (SavedView& state : saved) {
      TfrxView& view = *state.View;
      const int shiftMode = InfoOf(view).ShiftMode;
      if (shiftMode == static_cast<int>(TfrxShiftMode::smDontShift)) continue;
      double shift = 0;
      for (const Grown& g : grown) {
        // Only views that started at or below the old bottom move, with 0.01 of tolerance. If a
        // view from 0 to 20 grows to 35, one designed at 20 goes to 35 and one at 12 stays.
        if (g.OldBottom > state.Top + kEpsilon) continue;
        // Strict comparisons: views that merely touch at a side edge do not overlap.
        const bool overlaps = g.Left < state.Left + state.Width && state.Left < g.Right;
        if (shiftMode == static_cast<int>(TfrxShiftMode::smWhenOverlapped) && !overlaps) continue;
        // Growths are not added up; the largest one counts. Starting from 0 means that a shrunken
        // view pulls nothing up.
        shift = std::max(shift, g.Delta);
      }
      if (shift != 0) view.SetTop(state.Top + shift);
    }
  }

  double height = band.Band->Height();
  // A stretched band reaches down to its lowest visible view but never gets lower than designed:
  // with height 40 and a view ending at 55 it becomes 55.
  if (band.Stretched) {
    double bottom = 0;
    for (const SavedView& state : saved)
      if (state.View->Visible())
        bottom = std::max(bottom, state.View->Top() + state.View->Height());
    height = std::max(height, bottom);
  }
  // Has to wait for the final band height and the shifted tops. In a band 55 high a view at 5
  // becomes 50 high, unless it was designed higher.
  for (SavedView& state : saved)
    if (InfoOf(*state.View).StretchMode == static_cast<int>(TfrxStretchMode::smMaxHeight))
      state.View->SetHeight(std::max(state.Height, height - state.View->Top()));
  return height;
}

// Puts the designed values back after output, so that the next record starts from the original
// text and bounds. OnAfterPrint runs first, while the view still holds what was printed.
void ReportEngine::RestoreBand(BandInfo&, std::vector<SavedView>& saved) {
  for (SavedView& state : saved) {
    TfrxView& view = *state.View;
    CallEvent(view, InfoOf(view).OnAfterPrint);
    view.SetBounds(state.Left, state.Top, state.Width, state.Height);
    view.SetVisible(state.Visible);
    view.SetColor(state.Color);
    if (state.HasText) static_cast<TfrxCustomMemoView&>(view).SetText(state.Text);
    if (state.Font) {
      view.Font().Assign(*state.Font);
      // Set after the font is assigned, so that the saved flag has the last word.
      if (state.ParentFont) view.SetParentFont(true);
    }
  }
  saved.clear();
}

// Shows a band at a given place without looking at the free space. It returns the height used, or
// 0 if nothing was shown, and leaves FCurY for the caller to advance.
double ReportEngine::ShowBandAt(BandInfo* band, double top, double left) {
  if (!band || FStopped || !Step()) return 0;
  TfrxBand& object = *band->Band;
  CallEvent(object, band->OnBeforePrint);
  if (!object.Visible()) return 0;
  std::vector<SavedView> saved;
  const double height = PrepareBand(*band, saved);
  const double oldLeft = object.Left(), oldTop = object.Top(), oldHeight = object.Height();
  // The band carries its page position only while AddObject runs. The designed bounds must come
  // back afterwards because the same object is shown again for other records.
  object.SetLeft(left);
  object.SetTop(top);
  object.SetHeight(height);
  FPages.AddObject(&object);
  object.SetLeft(oldLeft);
  object.SetTop(oldTop);
  object.SetHeight(oldHeight);
  RestoreBand(*band, saved);
  CallEvent(object, band->OnAfterPrint);
  return height;
}

// Shows a band and its chain of children one below the other. An invisible band ends the chain
// unless its PrintChildIfInvisible is set; then only that band is left out.
void ReportEngine::ShowFixed(BandInfo* band) {
  for (BandInfo* b = band; b && !FStopped; b = b->Child) {
    if (!b->Band->Visible()) {
      if (!b->PrintChildIfInvisible) break;
      continue;
    }
    FCurY += ShowBandAt(b, FCurY, 0);
  }
}

// Shows a band at FCurY and moves FCurY past it, changing page or splitting the band if needed.
// The result says whether this band itself added an outline entry; what its child returns is not
// passed on.
bool ReportEngine::ShowBand(BandInfo* band, bool withChild) {
  if (!band || FStopped) return false;
  BandInfo& info = *band;
  CallEvent(*info.Band, info.OnBeforePrint);
  if (!info.Band->Visible()) {
    if (info.PrintChildIfInvisible && withChild) ShowBand(info.Child);
    return false;
  }
  // Bands of a sub-report printed on its parent band stay with that band: no page breaks.
  const bool mayBreak = FOnParent == 0;
  // At the top of a column the break is skipped, as it would only leave an empty page or column
  // behind.
  if (mayBreak && info.StartNewPage && FCurY > FColumnTop + kEpsilon) NewColumnOrPage();
  if (!Step()) return false;

  std::vector<SavedView> saved;
  double height = PrepareBand(info, saved);
  // A band with sub-reports is never split: its place holds where they start.
  const bool maySplit = mayBreak && info.AllowSplit && info.SubReports.empty();
  // A band already at the top of the column would gain nothing by moving. One of height 180 with
  // 100 free is then split if it may be, and otherwise put out whole.
  if (mayBreak && height > FreeSpace() + kEpsilon && FCurY > FColumnTop + kEpsilon) {
    // Bands kept with this one move first. A band that may split begins where it is, unless
    // those moved; else it goes to the next page. Values such as the page number belong to the
    // page the band lands on: it is filled again there.
    RestoreBand(info, saved);
    if (!MoveKeptToNewPage() && !maySplit) NewColumnOrPage();
    // RestoreBand has already run at this point, so returning leaves no view in its filled state.
    if (FStopped) return false;
    height = PrepareBand(info, saved);
  }
  TfrxBand& object = *info.Band;
  bool outline = false;
  // Tested with the height from the latest filling, which can differ from the first one.
  if (maySplit && height > FreeSpace() + kEpsilon) {
    outline = ShowSplit(info, saved, height);
    RestoreBand(info, saved);
  } else {
    const double oldLeft = object.Left(), oldTop = object.Top(), oldHeight = object.Height();
    // FCurY moves on below, but RunSubReports needs the place where the band began: at 100 with
    // height 40 it gets 100 while FCurY is 140.
    const double top = FCurY;
    // A band whose sub-reports print on it moves with them when they do not fit.
    const bool keepWithSubReports = info.SubReportOnParent && mayBreak;
    // Opened before AddObject so that the band belongs to what is kept. The PopKeep below must
    // match it.
    if (keepWithSubReports) PushKeep();
    object.SetLeft(ColumnLeft() + oldLeft);
    object.SetTop(FCurY);
    object.SetHeight(height);
    outline = AddOutline(info, FCurY);
    FPages.AddObject(&object);
    object.SetLeft(oldLeft);
    object.SetTop(oldTop);
    object.SetHeight(oldHeight);
    // The views are back to their design before the sub-reports run.
    RestoreBand(info, saved);
    FCurY += height;
    if (!info.SubReports.empty()) RunSubReports(info, top);
    if (keepWithSubReports) {
      // Whether all of it fits is known only after the sub-reports have run, so the move comes
      // last.
      if (FCurY > PageBottom() + kEpsilon) MoveKeptToNewPage();
      PopKeep();
    }
  }
  // Comes after the sub-reports but before the child band.
  CallEvent(object, info.OnAfterPrint);

  if (info.Child && withChild) {
    if (info.KeepChild) PushKeep();
    ShowBand(info.Child);
    if (info.KeepChild) PopKeep();
  }
  return outline;
}

// Adds an outline entry at `top`, rounded to a whole number. False means that the band has no
// outline expression; an expression that yields empty text still adds an entry.
bool ReportEngine::AddOutline(BandInfo& band, double top) {
  if (band.OutlineText.isEmpty()) return false;
  const QVariant text = Calc(band.OutlineText, band.Band);
  FPages.Outline().AddItem(text.toString(), static_cast<int>(std::lround(top)));
  return true;
}

// Shows the recorded headers again from FCurY down, each with the left offset it was recorded
// with. ShowBandAt does not test the free space, so the loop asks for no further page break.
void ReportEngine::ReprintHeaders() {
  const double offset = FLeftOffset;
  for (const Reprinted& header : FReprinted) {
    // Leaves the loop rather than the method, so that FLeftOffset is put back when the report is
    // stopped too.
    if (FStopped) break;
    FLeftOffset = header.Offset;
    FCurY += ShowBandAt(header.Band, FCurY, ColumnLeft() + header.Band->Band->Left());
  }
  FLeftOffset = offset;
}

}  // namespace zarvel
