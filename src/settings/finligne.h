#pragma once
// The line-ending type of a text, as the line-ending popup names it.

#include <QString>

namespace Settings {

// "Windows (CRLF 0D0A)" when the text holds a CR LF anywhere, else "MacOS-Unix (LF 0A)" when it
// holds an LF, else "Macintosh (CR 0D)" when it holds a CR, else
// "Chr(??), EndOfLine.???".
QString NomTypeFinLigne(const QString& text);

}  // namespace Settings
