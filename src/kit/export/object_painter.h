#pragma once

#include "fr3/classes/frx_enums.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace zarvel {

class TfrxComponent;

// How the drawing exports (PDF, pictures) put one object the export walk hands them onto a
// painter whose units are page pixels (96 per inch) with the paper's top-left corner at 0, 0.

// The object's rectangle on the paper: its own Left/Top plus those of its parents (the page's are
// its margins while the walk exports it).
QRectF PaperRect(const TfrxComponent& obj);

// A stored colour as a Qt colour; clNone is transparent, system colours take their usual light
// theme values.
QColor ToQColor(TColor color);

// Draws a view: fill, contents (text, picture, line, shape) and frame. Bands and objects that
// show nothing are left out. `linkTarget`, when given, receives the object's URL text.
void PaintExportedObject(QPainter& painter, TfrxComponent& obj, QString* linkTarget = nullptr);

}  // namespace zarvel
