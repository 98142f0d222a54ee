#pragma once

#include "kit/script/library/format_settings.h"

#include <QString>

namespace zarvel::script::lib {

// A number by a picture pattern of up to three sections "positive;negative;zero":
//   0   a digit, 0 where the number has none      #   a digit where the number has one
//   .   the decimal separator (left out when no decimal digit follows)
//   ,   anywhere before the decimal point: thousand separators every three digits
//   E+0 e+0 E-0 e-0   scientific; "+" always shows the exponent's sign, "-" only a minus; the
//       zeros after it are the exponent's least digits
//   'x' "x"   literal text; every other character stands for itself.
// The negative section shows the number without its minus; where it is missing or empty the
// first section shows it with a minus in front. A number that rounds to zero by its section's
// decimals counts as zero (no "-0,00"), shown by the zero section where there is one. Rounding
// takes halves away from zero on the digits the number reads as (2.675 to "0.00" is 2.68). An
// empty pattern gives FloatToStr's text; NaN and infinities give "NAN", "INF", "-INF".
QString FormatFloat(const QString& pattern, double value,
                    const FormatSettings& settings = FormatSettings::Default());

}  // namespace zarvel::script::lib
