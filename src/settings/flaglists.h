#pragma once
// A list of Boolean flags in text form: "True" or "False" per element, joined by a separator.

#include <QList>
#include <QString>

namespace Fncts {

// Elements 0..last of flags; the empty text when last is below 0. An element that flags
// does not hold is written "False".
QString TransfTabDrapTxt(int last, const QString& separator, const QList<bool>& flags);

// count elements read from the fields of text cut at separator: True exactly where the field
// is "True", letter case ignored. A field the text does not have reads False; a count of 0 or
// less gives the empty list. An empty separator leaves the whole text as field 1.
QList<bool> TransfTxtTabDrap(int count, const QString& separator, const QString& text);

}  // namespace Fncts
