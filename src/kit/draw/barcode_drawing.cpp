// Barcodes: the stored barcode types encoded by libzint and drawn as vector shapes, so PDF output
// stays sharp at any zoom.

#include "fp3/property_access.h"
#include "fr3/classes/views.h"
#include "kit/draw/text_layout.h"
#include "kit/draw/view_painting.h"

#include <zint.h>

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zarvel {

namespace {

// One row of the table: the identifier as stored, and the zint symbology and input mode that go
// with it. UNICODE_MODE matches the UTF-8 bytes PaintBarcode passes; the GS1 rows read application
// identifiers in parentheses.
struct BarcodeType {
  const char16_t* Stored;
  int Symbology;
  int InputMode;
};

// Stored barcode types and the symbologies that encode them.
constexpr BarcodeType kBarcodeTypes[] = {
    {u"bcCode_2_5_interleaved", BARCODE_C25INTER, UNICODE_MODE},
    {u"bcCode_2_5_industrial", BARCODE_C25IND, UNICODE_MODE},
    {u"bcCode_2_5_matrix", BARCODE_C25STANDARD, UNICODE_MODE},
    {u"bcCode39", BARCODE_CODE39, UNICODE_MODE},
    {u"bcCode39Extended", BARCODE_EXCODE39, UNICODE_MODE},
    {u"bcCode128", BARCODE_CODE128, UNICODE_MODE},
    {u"bcCode128A", BARCODE_CODE128, UNICODE_MODE},
    {u"bcCode128B", BARCODE_CODE128B, UNICODE_MODE},
    {u"bcCode128C", BARCODE_CODE128, UNICODE_MODE},
    {u"bcCode93", BARCODE_CODE93, UNICODE_MODE},
    {u"bcCode93Extended", BARCODE_CODE93, UNICODE_MODE},
    {u"bcCodeMSI", BARCODE_MSI_PLESSEY, UNICODE_MODE},
    {u"bcCodePostNet", BARCODE_POSTNET, UNICODE_MODE},
    {u"bcCodeCodabar", BARCODE_CODABAR, UNICODE_MODE},
    {u"bcCodeEAN8", BARCODE_EANX, UNICODE_MODE},
    {u"bcCodeEAN13", BARCODE_EANX, UNICODE_MODE},
    {u"bcCodeUPC_A", BARCODE_UPCA, UNICODE_MODE},
    {u"bcCodeUPC_E0", BARCODE_UPCE, UNICODE_MODE},
    {u"bcCodeUPC_E1", BARCODE_UPCE, UNICODE_MODE},
    {u"bcCodeUPC_Supp2", BARCODE_EANX, UNICODE_MODE},
    {u"bcCodeUPC_Supp5", BARCODE_EANX, UNICODE_MODE},
    {u"bcCodeEAN128", BARCODE_GS1_128, GS1_MODE | GS1PARENS_MODE},
    {u"bcCodeEAN128A", BARCODE_GS1_128, GS1_MODE | GS1PARENS_MODE},
    {u"bcCodeEAN128B", BARCODE_GS1_128, GS1_MODE | GS1PARENS_MODE},
    {u"bcCodeEAN128C", BARCODE_GS1_128, GS1_MODE | GS1PARENS_MODE},
    {u"bcCodeITF14", BARCODE_ITF14, UNICODE_MODE},
    {u"bcCodeIntelligentMail", BARCODE_USPS_IMAIL, UNICODE_MODE},
    {u"bcCodeUSPSIntelligentMail", BARCODE_USPS_IMAIL, UNICODE_MODE},
    {u"bcCodePharmacode", BARCODE_PHARMA, UNICODE_MODE},
    {u"bcCodeTelepen", BARCODE_TELEPEN, UNICODE_MODE},
    {u"bcCodePlessey", BARCODE_PLESSEY, UNICODE_MODE},
    {u"bcCodeCode11", BARCODE_CODE11, UNICODE_MODE},
    {u"bcCodeISBN", BARCODE_ISBNX, UNICODE_MODE},
    {u"bcCodePDF417", BARCODE_PDF417, UNICODE_MODE},
    {u"bcCodeMicroPDF417", BARCODE_MICROPDF417, UNICODE_MODE},
    {u"bcCodeDataMatrix", BARCODE_DATAMATRIX, UNICODE_MODE},
    {u"bcCodeQR", BARCODE_QRCODE, UNICODE_MODE},
    {u"bcCodeMicroQR", BARCODE_MICROQR, UNICODE_MODE},
    {u"bcCodeAztec", BARCODE_AZTEC, UNICODE_MODE},
    {u"bcCodeMaxiCode", BARCODE_MAXICODE, UNICODE_MODE},
    {u"bcCodeCodablockF", BARCODE_CODABLOCKF, UNICODE_MODE},
    {u"bcCodeDotCode", BARCODE_DOTCODE, UNICODE_MODE},
    {u"bcCodeHanXin", BARCODE_HANXIN, UNICODE_MODE},
    {u"bcGS1DataBar", BARCODE_DBAR_OMN, UNICODE_MODE},
};

// Compares without regard to case. Only an empty name falls back to a default, picked by
// `twoDimensional`; a name that matches no row gives null, which PaintBarcode reports as an
// unknown type.
const BarcodeType* FindBarcodeType(const QString& stored, bool twoDimensional) {
  for (const BarcodeType& type : kBarcodeTypes)
    if (stored.compare(QStringView(type.Stored), Qt::CaseInsensitive) == 0) return &type;
  // An unknown or empty type: the usual default of each kind.
  static constexpr BarcodeType kDefault1D{u"", BARCODE_CODE39, UNICODE_MODE};
  static constexpr BarcodeType kDefault2D{u"", BARCODE_QRCODE, UNICODE_MODE};
  return stored.isEmpty() ? (twoDimensional ? &kDefault2D : &kDefault1D) : nullptr;
}

// A symbol comes from the C library and must go back through ZBarcode_Delete, which also frees its
// vector; pointers into the vector are valid only while the Symbol lives.
struct SymbolDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

// Encodes `text` into vectors; returns null and sets `error` when the data cannot be encoded.
Symbol Encode(const BarcodeType& type, const QByteArray& text, bool showText, float height,
              QString& error) {
  Symbol symbol(ZBarcode_Create());
  symbol->symbology = type.Symbology;
  symbol->input_mode = type.InputMode;
  symbol->show_hrt = showText ? 1 : 0;
  // With 0 the field is left alone and zint picks its own height for the symbology.
  if (height > 0) symbol->height = height;
  const int result = ZBarcode_Encode_and_Buffer_Vector(
      symbol.get(), reinterpret_cast<const unsigned char*>(text.constData()), int(text.size()), 0);
  // Results below ZINT_ERROR are warnings, and the symbol is still drawn. The message is copied
  // before the return destroys the symbol that holds it.
  if (result >= ZINT_ERROR || !symbol->vector) {
    error = QString::fromUtf8(symbol->errtxt);
    return nullptr;
  }
  return symbol;
}

// Paints the vectors of a symbol scaled by `scale` with its top-left at the origin.
void PaintVectors(QPainter& p, const zint_vector& vector, double scale, const QFont& textFont,
                  const QColor& ink, const QColor& textColor) {
  // All bars and hexagons go into one path and are filled in a single call, rather than shape by
  // shape.
  QPainterPath bars;
  for (const zint_vector_rect* r = vector.rectangles; r; r = r->next)
    if (r->colour != 8)  // white rectangles are the background
      bars.addRect(QRectF(r->x * scale, r->y * scale, r->width * scale, r->height * scale));
  for (const zint_vector_hexagon* h = vector.hexagons; h; h = h->next) {
    const double radius = h->diameter * scale / 2;
    QPolygonF hexagon;
    for (int i = 0; i < 6; ++i) {
      // Corners lie 60 degrees apart starting at 30, so an unrotated hexagon has corners at 90 and
      // 270 degrees, pointing down and up.
      const double angle = (60.0 * i + 30.0 + h->rotation) * M_PI / 180.0;
      hexagon << QPointF(h->x * scale + radius * std::cos(angle),
                         h->y * scale + radius * std::sin(angle));
    }
    bars.addPolygon(hexagon);
    bars.closeSubpath();
  }
  // With the default odd-even rule, areas where two shapes overlap would become holes.
  bars.setFillRule(Qt::WindingFill);
  p.fillPath(bars, ink);
  // Circles are painted one by one in list order because a white one may have to cover part of an
  // ink one before it. A width above 0 means a ring, otherwise a filled disc.
  for (const zint_vector_circle* c = vector.circles; c; c = c->next) {
    const QPointF centre(c->x * scale, c->y * scale);
    const double radius = c->diameter * scale / 2;
    if (c->width > 0) {
      p.setPen(QPen(c->colour ? QColor(Qt::white) : ink, c->width * scale));
      p.setBrush(Qt::NoBrush);
    } else {
      p.setPen(Qt::NoPen);
      p.setBrush(c->colour ? QColor(Qt::white) : ink);
    }
    p.drawEllipse(centre, radius, radius);
  }
  for (const zint_vector_string* s = vector.strings; s; s = s->next) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
    // The object's own font, made smaller only where the symbol leaves less room for the text.
    QFont font = textFont;
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    // `textFont` is in layout units, kLayoutScale times larger than the painter's, so the room is
    // enlarged to match. A text 200 wide with room for 150 takes a 40 pixel font down to 30. The
    // font must be sized in pixels, as pixelSize() is -1 for one sized in points.
    const double room = (s->width > 0 ? s->width : vector.width) * scale * kLayoutScale;
    if (natural > room && natural > 0)
      font.setPixelSize(std::max(1, int(font.pixelSize() * room / natural)));
    // The scaling back from layout units must not reach the next string, so each one is drawn in
    // its own saved state.
    p.save();
    p.translate(s->x * scale, s->y * scale);
    p.scale(1 / kLayoutScale, 1 / kLayoutScale);
    p.setFont(font);
    p.setPen(textColor);
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    // The origin is the string's anchor on its baseline: 1 starts the text there, 2 ends it there,
    // anything else centres it. The width is measured anew since the font may have shrunk.
    const double x = s->halign == 1 ? 0 : s->halign == 2 ? -width : -width / 2;
    p.drawText(QPointF(x, 0), text);
    p.restore();
  }
}

}  // namespace

// Paints from back to front: shadow, fill, symbol or placeholder, then the frame. The symbol is
// laid out in an unrotated box in report pixels, and the painter's transform turns and scales it
// into place.
void PaintBarcode(const ViewPaint& paint, TfrxView& view, bool twoDimensional) {
  PaintShadow(paint, view.Frame());
  PaintViewFill(paint, view);
  const QString stored = StrProp(view, "BarType");
  const BarcodeType* type = FindBarcodeType(stored, twoDimensional);
  const QByteArray text = StrProp(view, "Text").toUtf8();
  const bool showText = OrdProp(view, "ShowText", 1) != 0;
  // Rounds to the nearest quarter turn. The remainder keeps its sign in C++, so -90 first becomes
  // 270; then 30 gives 0, 45 gives 90, and 320 gives 360, which the last remainder turns into 0.
  int angle = int(OrdProp(view, "Rotation", 0)) % 360;
  if (angle < 0) angle += 360;
  angle = (angle + 45) / 90 * 90 % 360;
  const bool sideways = angle == 90 || angle == 270;
  // The box the symbol fills, in report pixels, before rotation.
  const double boxWidth = sideways ? view.Height() : view.Width();
  // A quarter turn swaps the sides: a view 100 wide and 40 high at 90 degrees offers the symbol a
  // box 40 wide and 100 high.
  const double boxHeight = sideways ? view.Width() : view.Height();

  QString error;
  Symbol symbol;
  if (!type)
    error = QStringLiteral("unknown barcode type %1").arg(stored);
  else if (text.isEmpty())
    error = QStringLiteral("no data");
  else
    symbol = Encode(*type, text, showText && !twoDimensional, 0, error);
  if (symbol && !twoDimensional && boxWidth > 0) {
    // A linear symbol fills the width; its bars are made as tall as the box allows.
    const zint_vector& first = *symbol->vector;
    // `first` belongs to the symbol that may be replaced below, so it must not be read after the
    // move.
    const double scale = boxWidth / first.width;
    const double textHeight = first.height - symbol->height;
    const float barHeight = float(boxHeight / scale - textHeight);
    // Bar height is an input of the encoder, so a change needs a second encoding. If that fails,
    // its message is dropped and the first symbol is drawn.
    if (barHeight > 1) {
      QString again;
      if (Symbol taller = Encode(*type, text, showText, barHeight, again))
        symbol = std::move(taller);
    }
  }
  if (!symbol) {
    // The view's own ErrorText takes precedence over the reason found here.
    const QString message = StrProp(view, "ErrorText");
    PaintPlaceholder(paint, message.isEmpty() ? error : message);
    PaintFrame(paint, view.Frame());
    return;
  }

  const zint_vector& vector = *symbol->vector;
  QFont font = LayoutFont(view.Font());
  const QColor textColor =
      ToQColor(view.Font().Color()).isValid() ? ToQColor(view.Font().Color()) : Qt::black;
  // Room under a two-dimensional symbol for its text.
  const QString caption = twoDimensional && showText ? QString::fromUtf8(text) : QString();
  // Font metrics are in layout units; the division brings the height to report pixels, the unit of
  // the box.
  const double captionHeight = caption.isEmpty() ? 0 : QFontMetricsF(font).height() / kLayoutScale;
  double scale = boxWidth / vector.width;
  // The symbol keeps its proportions and must fit both ways: a 40 by 40 symbol in a 100 by 80 box
  // with a caption 10 high gets min(2.5, 1.75) = 1.75 and is 70 wide.
  if (twoDimensional) scale = std::min(scale, (boxHeight - captionHeight) / vector.height);
  // Reached when the box has no width or the caption takes up its whole height.
  if (scale <= 0) return;
  const double symbolWidth = vector.width * scale;
  double x = 0;
  // Matters for two-dimensional symbols only, as a linear one already has the box's width. A 70
  // wide symbol in a box of 100 moves by 30 for 1 and by 15 for 2.
  const int hAlign = int(OrdProp(view, "HAlign", 0));
  if (hAlign == 1)
    x = boxWidth - symbolWidth;
  else if (hAlign == 2)
    x = (boxWidth - symbolWidth) / 2;

  QPainter& p = paint.Painter;
  p.save();
  p.setClipRect(paint.Rect, Qt::IntersectClip);
  // The order matters: turning about the centre of the target keeps the box in place, and scaling
  // before the rotation keeps ScaleX and ScaleY on the page's axes. Qt turns clockwise for
  // positive angles, so the minus makes Rotation counter-clockwise. The last shifts move the
  // origin to the symbol's top-left corner, where PaintVectors expects it.
  p.translate(paint.Rect.center());
  p.scale(paint.ScaleX, paint.ScaleY);
  p.rotate(-angle);
  p.translate(-boxWidth / 2, -boxHeight / 2);
  p.translate(x, 0);
  PaintVectors(p, vector, scale, font, Qt::black, textColor);
  if (!caption.isEmpty()) {
    p.translate(0, vector.height * scale);
    p.scale(1 / kLayoutScale, 1 / kLayoutScale);
    p.setFont(font);
    p.setPen(textColor);
    // The caption is centred under the symbol and may use the object's whole width.
    const double left = symbolWidth / 2 - boxWidth / 2;
    // The origin is now the symbol's lower left corner, so a 70 wide symbol in a box of 100 has
    // its caption area start 15 to the left.
    p.drawText(
        QRectF(left * kLayoutScale, 0, boxWidth * kLayoutScale, captionHeight * kLayoutScale),
        Qt::AlignHCenter | Qt::AlignTop, caption);
  }
  // Drops the clip and rotation first, since the frame follows the view's own rectangle.
  p.restore();
  PaintFrame(paint, view.Frame());
}

}  // namespace zarvel
