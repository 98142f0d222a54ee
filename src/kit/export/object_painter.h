#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace zarvel {

class TfrxComponent;

// How the drawing exports (PDF, pictures) put the objects the export walk hands them onto a
// device: through the page drawing's DrawView, so exports look like the preview.

// The object's rectangle on the paper in report pixels (96 per inch) from the paper's top-left
// corner: its own Left/Top plus those of its parents up to the page (whose Left/Top are its
// margins while the walk exports it).
QRectF PaperRect(const TfrxComponent& obj);

// Draws a visible view at its place, `scale` device pixels per report pixel, onto a painter
// without a transform; bands and other non-views draw nothing. `vector` marks devices such as PDF
// (nothing is skipped as invisible). `totalPages` is what page-total texts show. Returns the
// view's URL text (empty when it has none or is not drawn).
QString PaintExportedObject(QPainter& painter, TfrxComponent& obj, double scale, bool vector,
                            int totalPages);

}  // namespace zarvel
