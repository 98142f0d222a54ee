#pragma once

#include "kit/draw/page_drawing.h"

#include <QImage>
#include <QString>

#include <memory>

namespace zarvel {
class TfrxPreviewPages;
class TfrxReport;
}

namespace zarvel::test {

// The folder of the drawing fixtures (prepared reports and reference pictures).
QString DrawFixture(const QString& name);

// A report with its prepared pages loaded from a file or from bytes.
struct LoadedReport {
  std::unique_ptr<TfrxReport> Report;
  std::unique_ptr<TfrxPreviewPages> Pages;
};
LoadedReport LoadPrepared(const QString& fileName);
LoadedReport LoadPreparedBytes(const QByteArray& bytes);

// Page `index` drawn on white paper at `dpi`, as zarvel-cli render draws it.
QImage RenderPage(TfrxPreviewPages& pages, int index, int dpi, const DrawPageOptions& base = {});

// How far a picture is from another one: the share of pixels where some colour channel differs
// by more than `channelTolerance`.
double DifferingShare(const QImage& actual, const QImage& expected, int channelTolerance);

// Reference comparisons: a pixel counts as different when a channel differs by more than 64 of
// 255 (anti-aliasing and hinting of another FreeType build stay inside), and a picture matches
// when at most 0.5% of its pixels differ. With ZARVEL_UPDATE_REFERENCES=1 in the environment the
// reference is written instead (look at it before committing it).
inline constexpr int kChannelTolerance = 64;
inline constexpr double kAllowedShare = 0.005;
// Empty when the picture matches the reference `name` (a PNG in the fixture folder's
// "reference" folder); otherwise why not, with the actual picture and a difference map written
// beside the test binary.
QString MatchReference(const QImage& actual, const QString& name);

// The bounding rectangle of pixels that are not white.
QRect InkBounds(const QImage& image);

}  // namespace zarvel::test
