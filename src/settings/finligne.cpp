/*
 * Names the line ending of a text, testing CR LF first because such a text also contains LF and
 * CR.
 */
#include "settings/finligne.h"

namespace Settings {

QString NomTypeFinLigne(const QString& text) {
    if (text.contains(QLatin1String("\r\n"))) return QStringLiteral("Windows (CRLF 0D0A)");
    if (text.contains(QLatin1Char('\n'))) return QStringLiteral("MacOS-Unix (LF 0A)");
    if (text.contains(QLatin1Char('\r'))) return QStringLiteral("Macintosh (CR 0D)");
    // The escapes keep the question marks from forming a trigraph.
    return QStringLiteral("Chr(?\?), EndOfLine.?\?\?");
}

}  // namespace Settings
