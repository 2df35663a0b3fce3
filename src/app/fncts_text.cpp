/*
 * Cuts one part out of a template by walking from marker to marker, without building a list of
 * parts.
 */
#include "app/fncts_text.h"

#include "platform/seams.h"

namespace Fncts {

QString FracTexte(const QString& text, int part) {
    static const QString marker = QStringLiteral("\u00BF%");
    if (part >= 1) {
        // Walk to the start of the part instead of splitting: templates are fetched part by part.
        qsizetype from = 0;
        // Part n starts at from. For "a¿%b¿%" and part 3, from goes 0, 3, 6 and the result is
        // empty.
        int n = 1;
        while (n < part) {
            const qsizetype at = text.indexOf(marker, from);
            if (at < 0) break;
            from = at + marker.size();
            ++n;
        }
        if (n == part) {
            const qsizetype to = text.indexOf(marker, from);
            return text.mid(from, to < 0 ? -1 : to - from);
        }
    }
    // Reached for a part below 1 or past the last.
    const QString eol = QStringLiteral("\r\n");
    Plat::messageBox(QStringLiteral("Error ! Please contact the authors.") + eol +
                     QStringLiteral("FracTexte. Partie = ") + QString::number(part) + eol +
                     QStringLiteral(" ") + eol + text);
    return QString();
}

}  // namespace Fncts
