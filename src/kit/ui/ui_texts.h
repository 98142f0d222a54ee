#pragma once

#include <QString>
#include <QStringView>

namespace zarvel {

// The user-facing texts of the kit's windows, by identifier ("clFP3files", "clPageOf"...). One
// table per language in ui_texts.cpp; the windows show Russian. An unknown identifier gives the
// identifier itself, so a missing text is visible instead of blank.
QString UiText(QStringView id);

}  // namespace zarvel
