#pragma once
// Fncts: reading the multi-part texts of the string table.

#include <QString>

namespace Fncts {

// Part `part` (counted from 1) of a text cut at its "¿%" markers, markers excluded; an empty
// part is a normal result. A part number outside the text's parts is an internal error: it is
// reported in a plain message box and the result is the empty text.
QString FracTexte(const QString& text, int part);

}  // namespace Fncts
