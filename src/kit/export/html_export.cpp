// HTML: one file with the pages in order, each object placed where the page shows it; pictures
// in a "name.files" folder beside the file, or embedded as data.

#include "base/exception.h"
#include "base/file_save.h"
#include "fp3/export_filter.h"
#include "fp3/preview_pages.h"
#include "fr3/classes/pages.h"
#include "fr3/classes/views.h"
#include "kit/export/export_output.h"
#include "kit/export/grid/object_cells.h"
#include "kit/export/xml_text.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QUrl>

#include <memory>

namespace zarvel {

namespace {

// 96 pixels per inch over 25.4 mm. Paper sizes come in millimetres while object positions are
// already pixels; a 210 mm page becomes 793.7px.
constexpr double kPixelsPerMm = 3.77953;

// Drops the alpha byte and pads to six digits, so blue stays "#0000ff".
QString Css(QRgb c) { return QStringLiteral("#%1").arg(c & 0xffffff, 6, 16, QLatin1Char('0')); }

QString Px(double v) {
  // Two decimals are always produced first, so there is a point to stop at and the zeros of a
  // whole number survive: "100.00" becomes "100", "12.50" becomes "12.5".
  return QString::number(v, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))) +
         QStringLiteral("px");
}

QString BorderCss(const char* side, const grid::BorderLine& b) {
  if (b.style == grid::LineStyle::None) return {};
  const char* style = "solid";
  switch (b.style) {
    case grid::LineStyle::Dash:
    case grid::LineStyle::DashDot:
    case grid::LineStyle::DashDotDot: style = "dashed"; break;
    case grid::LineStyle::Dot: style = "dotted"; break;
    case grid::LineStyle::Double: style = "double"; break;
    default: break;
  }
  // A double border needs room for two lines and the gap between them, so a width of 1 is raised
  // to 3px.
  const double width = b.style == grid::LineStyle::Double ? std::max(3.0, b.width) : b.width;
  return QStringLiteral("border-%1:%2 %3 %4;")
      .arg(QLatin1String(side), Px(width), QLatin1String(style), Css(b.color));
}

// Control characters a document may not hold are left out, as in XML.
QString Escaped(const QString& text) { return XmlText(text); }

// Start writes the document head, and each page is then built up in strings and written in one
// piece by FinishPage. The page cannot be written object by object, because its opening tag holds
// the background colour, which is known only when the background object has come by. Finish closes
// the document and commits it.
class TfrxHTMLExport final : public TfrxCustomExportFilter {
public:
  TfrxHTMLExport() {
    AddOption(
        QStringLiteral("EmbedPictures"),
        QStringLiteral("pictures inside the file as data instead of in the \"name.files\" folder"),
        FEmbed);
    AddOption(QStringLiteral("Title"), QStringLiteral("document title (default: the file's name)"),
              FTitle);
  }
  QString ClassName() const override { return QStringLiteral("TfrxHTMLExport"); }
  QString DefaultExt() const override { return QStringLiteral(".html"); }
  QString Description() const override { return QStringLiteral("Документ HTML"); }

  bool Start() override {
    FOutput = std::make_unique<ExportOutput>(*this);
    FPictureCount = 0;
    // Without a file name, or when writing to a stream, there is no place for a folder beside the
    // document, so pictures are embedded whatever the option says. The option itself is not
    // changed.
    FEmbedNow = FEmbed || Stream() || FileName().isEmpty();
    const QFileInfo info(FileName());
    // "report.html" gets the folder "report.files" in the same directory.
    FPictureFolderName = info.completeBaseName() + QStringLiteral(".files");
    FPictureFolder = info.dir().filePath(FPictureFolderName);
    QString title = FTitle.isEmpty() ? info.completeBaseName() : FTitle;
    Write(QStringLiteral(
              "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
              "<meta name=\"viewport\" content=\"width=device-width, "
              "initial-scale=1\">\n<title>%1</title>\n"
              "<style>\n"
              "body{margin:0;padding:16px 0;background:#e8e8e8}\n"
              ".page{position:relative;margin:0 auto 16px auto;background:#fff;overflow:hidden;"
              "box-shadow:0 1px 4px rgba(0,0,0,.3)}\n"
              ".page>div,.page>img,.page>a{position:absolute;box-sizing:border-box;overflow:hidden;"
              "white-space:pre-wrap;overflow-wrap:break-word;margin:0}\n"
              "@media print{body{background:none;padding:0}.page{box-shadow:none;margin:0;"
              "break-after:page}}\n"
              "</style>\n</head>\n<body>\n")
              .arg(Escaped(title.isEmpty() ? QStringLiteral("Report") : title)));
    return true;
  }

  void StartPage(TfrxReportPage& page, int index) override {
    TfrxCustomExportFilter::StartPage(page, index);
    // Added to every object's position, so that coordinates count from the corner of the page
    // element.
    FOrigin = QPointF(page.Left(), page.Top());
    const double w = page.PaperWidth() * kPixelsPerMm, h = page.PaperHeight() * kPixelsPerMm;
    // The two arg calls fill places 1 to 3 and leave %4 open for the background, which FinishPage
    // puts in. The id counts from 1, and the "#pageN" links made by LinkTarget depend on that.
    FPageOpen =
        QStringLiteral("<div class=\"page\" id=\"page%1\" style=\"width:%2;height:%3;%4\">\n")
            .arg(index + 1)
            .arg(Px(w), Px(h));
    FPageBackground.clear();
    FPageBody.clear();
  }

  void ExportObject(TfrxComponent& obj) override {
    // This object colours the page element itself and gets no element of its own. If its colour
    // has no RGB value, the white of the style sheet remains.
    if (obj.Name() == QStringLiteral("_pagebackground")) {
      if (auto* view = dynamic_cast<TfrxView*>(&obj))
        if (std::optional<QRgb> c = grid::ColorToRgb(view->Color()))
          FPageBackground = QStringLiteral("background:") + Css(*c) + QStringLiteral(";");
      return;
    }
    std::optional<grid::GridObject> cell = grid::CellOfObject(obj);
    if (!cell || cell->rect.width() <= 0 || cell->rect.height() <= 0) return;
    const grid::GridObject& o = *cell;
    const grid::CellStyle& s = o.style;
    QString style = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                        .arg(Px(o.rect.left() + FOrigin.x()), Px(o.rect.top() + FOrigin.y()),
                             Px(o.rect.width()), Px(o.rect.height()));
    if (!o.picture.isEmpty()) {
      // PictureSource is called exactly once per picture: unless pictures are embedded, each call
      // saves a file and uses up a number.
      FPageBody += QStringLiteral("<img src=\"%1\" alt=\"\" style=\"%2\">\n")
                       .arg(Escaped(PictureSource(o.picture)), style);
      return;
    }
    if (s.fill) style += QStringLiteral("background:") + Css(*s.fill) + QStringLiteral(";");
    style += BorderCss("left", s.left) + BorderCss("top", s.top) + BorderCss("right", s.right) +
             BorderCss("bottom", s.bottom);
    if (!o.text.isEmpty()) {
      style +=
          QStringLiteral("font:%1%2%3 \"%4\";color:%5;")
              .arg(QLatin1String(s.italic ? "italic " : ""), QLatin1String(s.bold ? "bold " : ""),
                   QString::number(s.fontSize) + QStringLiteral("pt"), Escaped(s.fontName),
                   Css(s.fontColor));
      if (s.underline || s.strikeOut)
        style += QStringLiteral("text-decoration:%1%2;")
                     .arg(QLatin1String(s.underline ? "underline " : ""),
                          QLatin1String(s.strikeOut ? "line-through" : ""));
      // Indexed by the value of hAlign, so the order here must follow that enumeration.
      const char* align[] = {"left", "right", "center", "justify"};
      style +=
          QStringLiteral("text-align:%1;padding:1px 2px;").arg(QLatin1String(align[int(s.hAlign)]));
      // Overrides the pre-wrap of the style sheet, so the text breaks only at its own line ends.
      if (!s.wrap) style += QStringLiteral("white-space:pre;");
      // In a flex column the main axis is vertical, so justify-content moves the text down or to
      // the middle. Top alignment needs none of this.
      if (s.vAlign != grid::VAlign::Top)
        style += QStringLiteral("display:flex;flex-direction:column;justify-content:%1;")
                     .arg(QLatin1String(s.vAlign == grid::VAlign::Bottom ? "flex-end" : "center"));
    }
    QString body = Escaped(o.text);
    if (s.vAlign != grid::VAlign::Top && !body.isEmpty())
      body = QStringLiteral("<span>") + body + QStringLiteral("</span>");
    // An empty target turns the object into a plain div with the same style and text.
    const QString href = LinkTarget(o.url);
    if (!href.isEmpty())
      FPageBody +=
          QStringLiteral("<a href=\"%1\" style=\"%2\">%3</a>\n").arg(Escaped(href), style, body);
    else
      FPageBody += QStringLiteral("<div style=\"%1\">%2</div>\n").arg(style, body);
  }

  void FinishPage(TfrxReportPage& page, int index) override {
    TfrxCustomExportFilter::FinishPage(page, index);
    if (!FOutput) return;
    // Only the opening tag goes through arg. The body is appended afterwards because its text may
    // itself contain something like "%1", which arg would replace.
    Write(FPageOpen.arg(FPageBackground) + FPageBody + QStringLiteral("</div>\n"));
    FPageBody.clear();
  }

  // Commit is reached only after an export without errors. In every case the output is released
  // here, also when the last write or the commit throws.
  void Finish() override {
    if (FOutput && !Failed()) {
      try {
        Write(QStringLiteral("</body>\n</html>\n"));
        FOutput->Commit();
      } catch (...) {
        FOutput.reset();
        throw;
      }
    }
    FOutput.reset();
  }

private:
  void Write(const QString& text) {
    QIODevice& device = FOutput->Device();
    // The count is compared in bytes, not characters, since Cyrillic text takes more bytes than
    // characters in UTF-8. A short write counts as a failure.
    const QByteArray bytes = text.toUtf8();
    if (device.write(bytes) != bytes.size())
      throw Exception(QStringLiteral("Cannot write the file: %1").arg(device.errorString()));
  }

  // Where a link leads in the file: "@N" to page N, "#name" to the page of the report's anchor,
  // web and mail addresses as they are; empty for no link. Script and data links are not made
  // followable from a report.
  QString LinkTarget(const QString& url) const {
    const QString u = url.trimmed();
    if (u.isEmpty()) return {};
    if (u.startsWith(QLatin1Char('@'))) {
      bool ok = false;
      // "@3" leads to "#page3"; "@0" and "@x" give no link.
      const int page = u.mid(1).toInt(&ok);
      return ok && page > 0 ? QStringLiteral("#page%1").arg(page) : QString();
    }
    if (u.startsWith(QLatin1Char('#')))
      return PreviewPages() ? QStringLiteral("#page%1").arg(PreviewPages()->GetAnchorPage(u.mid(1)))
                            : QString();
    const QString scheme = QUrl(u).scheme().toLower();
    const bool safe = scheme.isEmpty() || scheme == QStringLiteral("http") ||
                      scheme == QStringLiteral("https") || scheme == QStringLiteral("mailto") ||
                      scheme == QStringLiteral("ftp");
    return safe ? u : QString();
  }

  // The picture as data, or saved in the pictures folder and referred to by its relative path.
  QString PictureSource(const QByteArray& png) {
    if (FEmbedNow)
      return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    // The folder is created with the first picture, so a document without pictures leaves no empty
    // folder behind.
    if (FPictureCount == 0 && !QDir().mkpath(FPictureFolder))
      throw Exception(QStringLiteral("Cannot create the folder %1").arg(FPictureFolder));
    const QString name = QStringLiteral("img%1.png").arg(++FPictureCount);
    const QString fileName = QDir(FPictureFolder).filePath(name);
    AtomicFileSave file(fileName);
    if (file.Device().write(png) != png.size())
      throw Exception(QStringLiteral("Cannot write the picture %1").arg(fileName));
    file.Commit();
    // The folder name is part of a URL here and needs encoding, while the path on disk uses it as
    // it is: "my report.files" is referred to as "my%20report.files/img1.png".
    return QString::fromUtf8(QUrl::toPercentEncoding(FPictureFolderName)) + QStringLiteral("/") +
           name;
  }

  bool FEmbed = false;
  QString FTitle;
  std::unique_ptr<ExportOutput> FOutput;
  // Decided anew by each Start from the option and the kind of output.
  bool FEmbedNow = false;
  QString FPictureFolder;
  QString FPictureFolderName;
  int FPictureCount = 0;
  QPointF FOrigin;
  // The page's opening tag with its background place still open, kept until FinishPage.
  QString FPageOpen;
  QString FPageBackground;
  QString FPageBody;
};

}  // namespace

std::unique_ptr<TfrxCustomExportFilter> NewTfrxHTMLExport() {
  return std::make_unique<TfrxHTMLExport>();
}

}  // namespace zarvel
