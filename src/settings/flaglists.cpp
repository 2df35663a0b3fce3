/*
 * Writes flags as separated text and reads them back. The writer takes a last index and the reader
 * a count, so flags written with last = 2 are read with count = 3.
 */
#include "settings/flaglists.h"

#include <QStringView>

namespace Fncts {

QString TransfTabDrapTxt(int last, const QString& separator, const QList<bool>& flags) {
    if (last < 0) return QString();
    static const QString vrai = QStringLiteral("True");
    static const QString faux = QStringLiteral("False");
    QString out;
    out.reserve(qsizetype(last + 1) * (faux.size() + separator.size()));
    // The first flag stands before the loop because no separator precedes it.
    out += flags.value(0) ? vrai : faux;
    for (int i = 1; i <= last; ++i) {
        out += separator;
        out += flags.value(i) ? vrai : faux;
    }
    return out;
}

QList<bool> TransfTxtTabDrap(int count, const QString& separator, const QString& text) {
    QList<bool> out;
    if (count <= 0) return out;
    out.reserve(count);
    // One walk over the text: fetching field i afresh for each i would be quadratic.
    const QStringView all(text);
    qsizetype from = 0;
    // Turns false after the last field; the remaining flags are then False without another search.
    // "True|False" with count 3 and separator "|" gives true, false, false.
    bool reste = true;
    for (int i = 0; i < count; ++i) {
        if (!reste) {
            out.append(false);
            continue;
        }
        const qsizetype at = separator.isEmpty() ? -1 : all.indexOf(separator, from);
        const QStringView field = at < 0 ? all.mid(from) : all.mid(from, at - from);
        out.append(field.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);
        if (at < 0) reste = false;
        else from = at + separator.size();
    }
    return out;
}

}  // namespace Fncts
