#pragma once

#include <QStringView>

namespace zarvel {

// Name rules of the template scan.

// True for a non-empty text whose first character is a letter of any alphabet or an underscore and
// whose other characters are letters, digits or underscores (so no dots and no blanks). Characters
// are UTF-16 code units, as component names are checked: a letter outside the Basic Multilingual
// Plane, written as a surrogate pair, is no letter here.
bool IsIdentifier(QStringView text);

// Equality that ignores the case of the Latin letters a to z only; every other character, Cyrillic
// letters included, must match exactly ("Orders" = "ORDERS", "Заказы" != "заказы").
bool SameTextLatinCase(QStringView a, QStringView b);

// Equality that ignores letter case in any alphabet, by Unicode case folding ("Сумма" = "сумма").
bool SameTextAnyCase(QStringView a, QStringView b);

}  // namespace zarvel
