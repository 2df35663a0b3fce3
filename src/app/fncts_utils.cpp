// Text clean-up and small utilities.

#include <QStringView>
#include <QtGlobal>

#include "app/fncts.h"
#include "platform/seams.h"

namespace Fncts {

namespace {

// The characters of a text one by one, a character outside the basic plane included whole.
QStringList characters(const QString& text) {
    QStringList out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A pair of surrogates counts as one entry: "a😀" has size 3 but gives two entries. A lone
        // surrogate is kept as an entry of its own.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() &&
                                    text.at(i + 1).isLowSurrogate()
                                ? 2
                                : 1;
        out.append(text.mid(i, n));
        i += n - 1;
    }
    return out;
}

// On a hit, len receives the length to cut off; without one it is left untouched.
bool startsWithOneOf(const QString& text, const QStringList& chars, bool atEnd, qsizetype* len) {
    for (const QString& c : chars) {
        const bool hit = atEnd ? text.endsWith(c, Qt::CaseInsensitive)
                               : text.startsWith(c, Qt::CaseInsensitive);
        if (hit) {
            *len = c.size();
            return true;
        }
    }
    return false;
}

}  // namespace

// The order matters: removal comes before collapsing because it can bring repeats together. With
// "x" removed and spaces collapsed, "a x b" becomes "a  b", then "a b". The length limit comes
// last, so the cut can leave a collapse character at the end: "ab cd" limited to 3 gives "ab ".
QString PurgeTexte(const QString& text, int maxLength, const QString& removeChars,
                   const QString& collapseChars, bool trim, bool removeLineEndings) {
    QStringList removal;
    for (char16_t c = 1; c <= 31; ++c)
        if (c != u'\t' && c != u'\n' && c != u'\r') removal.append(QString(QChar(c)));
    removal += characters(removeChars);

    QString t = text;
    t.remove(QChar(u'\0'));
    if (removeLineEndings) {
        t.remove(QLatin1Char('\r'));
        t.remove(QLatin1Char('\n'));
    }
    for (const QString& c : removal) t.remove(c, Qt::CaseInsensitive);

    const QStringList collapse = characters(collapseChars);
    for (const QString& c : collapse) {
        // One pass halves a run at best: "aaaa" becomes "aa", then "a". Matching ignores case and
        // the survivor takes the case given in collapseChars, so "aA" becomes "a" for "a".
        const QString pair = c + c;
        // Each pass shortens the text, so the loop ends.
        while (t.contains(pair, Qt::CaseInsensitive)) t.replace(pair, c, Qt::CaseInsensitive);
    }

    if (trim && !collapse.isEmpty()) {
        qsizetype len = 0;
        while (!t.isEmpty() && startsWithOneOf(t, collapse, false, &len)) t.remove(0, len);
        while (!t.isEmpty() && startsWithOneOf(t, collapse, true, &len)) t.chop(len);
    }

    if (maxLength > 0) {
        // Counted in characters: a character outside the basic plane is never cut in two.
        qsizetype at = 0;
        for (int kept = 0; kept < maxLength && at < t.size(); ++kept)
            at += t.at(at).isHighSurrogate() && at + 1 < t.size() && t.at(at + 1).isLowSurrogate() ? 2 : 1;
        // For "a😀b" and a limit of 2, at goes 1, 3, and the emoji stays whole.
        t.truncate(at);
    }
    return t;
}

// Escape a caption once: "R&D" gives "R&&D", and a second call would give "R&&&&D". Unescaping
// leaves a single ampersand alone.
QString MenuLabEt(const QString& text, bool escape, int CeTypObj) {
    const QString one = QStringLiteral("&");
    const QString two = QStringLiteral("&&");
    QString t = text;
    switch (CeTypObj) {
        case 0:
        case 1:
        case 3:
            return escape ? t.replace(one, two) : t.replace(two, one);
        case 2:
            return escape ? t.replace(one, two) : t;
        default:
            InternalError(QStringLiteral("MenuLabEt, CeTypObj = ") + QString::number(CeTypObj));
            return t;
    }
}

QString S_NrmStgEnc(const QString& text, quint32) { return text; }

QString TypeCompil() {
#if defined(Q_OS_LINUX)
    const QString system = QStringLiteral("Linux");
#elif defined(Q_OS_WIN)
    const QString system = QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    const QString system = QStringLiteral("macOS");
#else
    const QString system = QStringLiteral("Unix");
#endif
    // The pointer size is in bytes, so 8 gives " 64-bit".
    const QString wordSize = QStringLiteral(" %1-bit").arg(QT_POINTER_SIZE * 8);
    return system + wordSize + QStringLiteral(" (Kalvo") + QStringLiteral("2024r1.1") +
           QStringLiteral(")");
}

bool KbAsyncShCutKey() { return Plat::ctrlKey(); }

}  // namespace Fncts
