#pragma once

#include "kit/script/library/format_settings.h"

#include <QString>
#include <QVariantList>

namespace zarvel::script::lib {

// Fills a pattern's "%" items with `args` in turn: "%" [index ":"] ["-"] [width] ["." precision]
// type, where index, width and precision may be "*" (taken from the next argument) and the type
// is one of (either case):
//   d  integer, precision = least digits    u  the same, unsigned
//   x  hexadecimal in capitals, precision = least digits
//   f  fixed, precision = decimals (2)      n  the same with thousand separators
//   e  scientific "d.dddE+ddd", precision = significant digits (15)
//   g  general: the shorter of fixed and scientific, precision = significant digits (15)
//   s  text, precision = most characters    %% a percent sign
// An index moves to that argument; width pads with spaces on the left ("-": on the right).
// Numbers use the locale's separators; texts that hold a number serve number items and numbers
// serve text items. Raises LibraryError "Format 'x' invalid or incompatible with argument" for a
// malformed item, a missing argument (an empty list included) or one of the wrong kind.
QString Format(const QString& pattern, const QVariantList& args,
               const FormatSettings& settings = FormatSettings::Default());

// The pieces Format and FormatFloat share: a number in fixed notation rounded to `decimals`, with
// or without thousand separators; "-" only where a digit other than 0 is shown.
QString FixedFloatText(double value, int decimals, bool thousands, const FormatSettings& settings);

}  // namespace zarvel::script::lib
