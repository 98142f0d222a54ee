#pragma once

#include "fr3/io/graphic_data.h"

#include <QByteArray>
#include <QByteArrayView>

namespace zarvel {

// The bytes a graphic writes when saved on its own: a bitmap, PNG or JPEG file, or the data of
// another graphic class as it holds it. The picture cache stores these.
QByteArray GraphicFileBytes(const TfrxGraphic& graphic);

// A graphic recognised from the leading bytes of such a file (bitmap, PNG, JPEG, GIF, metafile,
// icon). Bytes that are recognised by no format, or that do not decode, give an empty graphic.
TfrxGraphic GraphicFromFileBytes(QByteArrayView bytes);

}  // namespace zarvel
