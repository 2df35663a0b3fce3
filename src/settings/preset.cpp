/*
 * Converts the settings on screen to the three tab-separated texts of a preset and back. The first
 * field of each text holds settings or a placeholder, and the rest runs parallel to the rule rows,
 * with the encoding row number standing at row 0 of both text sides. Loading starts from the
 * current screen, so what a preset lacks keeps its value, and it ends by making the three lists
 * equally long. Problems are collected as reports or a code for the caller, and nothing is shown
 * here.
 */
#include "settings/preset.h"

#include <algorithm>

#include "rules/rulefile.h"
#include "settings/flaglists.h"

namespace Presets {

namespace {

const QString kTab = QStringLiteral("\t");
constexpr int kLastEoFRow = 3;
// Field 1 and rule rows 0..kMaxLastIndex: a longer preset is cut like an over-long rule list.
constexpr int kMaxFields = Rules::kMaxLastIndex + 2;

bool chiffre(QChar c) { return c >= u'0' && c <= u'9'; }

// Position of character `chars` (counted in characters, not UTF-16 units) in text.
qsizetype apresCaracteres(QStringView text, int chars) {
    // A surrogate pair counts as one character and moves at by 2. A text shorter than asked for
    // gives its own length.
    qsizetype at = 0;
    for (int k = 0; k < chars && at < text.size(); ++k)
        at += text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
    return at;
}

// One more than the number of tabs, except that an empty text has no field at all.
qsizetype nombreChamps(const QString& text) { return text.isEmpty() ? 0 : text.count(QLatin1Char('\t')) + 1; }

// One side of the rules: the placeholder, the encoding row, the texts of rows 1..n.
void lireCote(const QString& text, QString& placeholder, int& row, QStringList& list, int lastEncodRow,
              const QString& detail, const QString& marker, QStringList& reports, bool& cut) {
    // Three cases follow. With two fields or more the first is the placeholder; a single field is
    // read as the encoding row and reported; an empty text keeps both the placeholder and the row.
    list = text.isEmpty() ? QStringList() : text.split(kTab);
    if (list.size() > kMaxFields) {
        list.resize(kMaxFields);
        cut = true;
    }
    if (list.size() >= 2) {
        placeholder = list.takeFirst();
    } else if (list.isEmpty()) {
        // The row on screen stays.
        list.append(QString::number(row));
    } else {
        reports.append(detail);
    }
    // Clamped to the rows the popup has; list has at least one element in all three cases.
    row = numberInRange(list.at(0), lastEncodRow);
    // The marker takes the place of the row number, so that index i of the list is still rule i.
    list[0] = marker;
}

QString cote(int row, const QStringList& texts, const QString& name, QStringList& reports) {
    QString out = QString::number(row);
    if (texts.isEmpty()) {
        reports.append(QStringLiteral("ChangeNoReglage, ") + name + QStringLiteral(".LastIndex = -1"));
        return out;
    }
    // Starts at 1, because the row number written above stands for row 0.
    for (qsizetype i = 1; i < texts.size(); ++i) {
        out += kTab;
        out += texts.at(i);
    }
    return out;
}

}  // namespace

// Reads the whole part of a decimal number at the start of t and clamps it to 0..max; text after
// the number is ignored, and no digits give 0. Digits are collected without their point, and the
// exponent then moves it. "12.5e1" gives the digits 125 with the point after the third one, so
// 125.
int numberInRange(QStringView t, int max) {
    if (max < 0) return 0;
    qsizetype i = 0;
    while (i < t.size() && t.at(i).isSpace()) ++i;
    bool negatif = false;
    if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-')) {
        negatif = t.at(i) == u'-';
        ++i;
    }
    QString chiffres;
    qsizetype entiers = 0;
    for (; i < t.size() && chiffre(t.at(i)); ++i, ++entiers) chiffres += t.at(i);
    if (i < t.size() && t.at(i) == u'.')
        for (++i; i < t.size() && chiffre(t.at(i)); ++i) chiffres += t.at(i);
    if (chiffres.isEmpty()) return 0;
    long long exposant = 0;
    if (i + 1 < t.size() && (t.at(i) == u'e' || t.at(i) == u'E')) {
        qsizetype j = i + 1;
        bool expNeg = false;
        if (t.at(j) == u'+' || t.at(j) == u'-') {
            expNeg = t.at(j) == u'-';
            ++j;
        }
        // Saturated: beyond this any mantissa is far outside every range asked for.
        for (; j < t.size() && chiffre(t.at(j)); ++j)
            exposant = std::min(exposant * 10 + (t.at(j).unicode() - u'0'), 1000000000LL);
        if (expNeg) exposant = -exposant;
    }
    // Below the lower bound, whatever the size; -0 as well.
    if (negatif) return 0;
    // The whole part is the digits before the decimal point, once the exponent has moved it.
    qsizetype z = 0;
    while (z < chiffres.size() && chiffres.at(z) == u'0') ++z;
    if (z == chiffres.size()) return 0;
    // Number of digits in the whole part, leading zeros left out. "0.05e3" has entiers 1, z 2 and
    // exponent 3, so point is 2 and the digits 5 and 0 give 50.
    const long long point = static_cast<long long>(entiers - z) + exposant;
    if (point <= 0) return 0;
    long long value = 0;
    for (long long p = 0; p < point; ++p) {
        const qsizetype at = z + qsizetype(p);
        // Past the last digit the exponent calls for zeros.
        value = value * 10 + (at < chiffres.size() ? chiffres.at(at).unicode() - u'0' : 0);
        // Leaving at max keeps value from overflowing and ends the loop after a few turns, even
        // with a huge exponent.
        if (value >= max) return max;
    }
    return int(value);
}

Stored formatPreset(const Screen& s) {
    Stored out;
    QList<bool> flags = s.drap;
    // There must be a flag for row 0, so an empty list is reported and written as a single False.
    if (flags.isEmpty()) {
        out.reports.append(QStringLiteral("ChangeNoReglage, ThLBoxDrap.LastIndex = -1"));
        flags = {false};
    }
    const QString flagsPart = Fncts::TransfTabDrapTxt(int(flags.size()) - 1, kTab, flags);
    const QString rechPart = cote(s.encodSrc, s.rech, QStringLiteral("ThLBoxRech"), out.reports);
    const QString replPart = cote(s.encodDest, s.repl, QStringLiteral("ThLBoxRepl"), out.reports);
    out.reglage.drap = (s.casseSbl ? QStringLiteral("CS-") : QStringLiteral("CI-")) + QString::number(s.popEoF) +
                       kTab + flagsPart;
    out.reglage.rech = s.txtEoF + kTab + rechPart;
    out.reglage.repl = s.txtTab + kTab + replPart;
    return out;
}

// Takes the preset apart, one text after the other. "CS-2", "True", "False" as the fields of drap
// give exact case, line-ending row 2 and the flags true and false.
Loaded parsePreset(const Reglage& r, const Screen& current, int lastEncodRow) {
    Loaded out;
    Screen& s = out.screen;
    s = current;
    // A popup left without a row (as filled, before any preset) takes its first row.
    s.popEoF = std::clamp(current.popEoF, 0, kLastEoFRow);
    bool cut = false;

    qsizetype c = nombreChamps(r.drap);
    if (c > kMaxFields) {
        c = kMaxFields;
        cut = true;
    }
    s.drap = Fncts::TransfTxtTabDrap(int(c), kTab, r.drap);
    if (s.drap.size() >= 2) {
        // Two fields or more mean that there is a tab, so indexOf cannot give -1 here.
        const QStringView f = QStringView(r.drap).left(r.drap.indexOf(QLatin1Char('\t')));
        const qsizetype trois = apresCaracteres(f, 3);
        s.casseSbl = f.left(trois).compare(QLatin1String("CS-"), Qt::CaseInsensitive) == 0;
        s.popEoF = numberInRange(f.mid(trois), kLastEoFRow);
        // The settings field was read as a flag too; without this step each flag would sit one row
        // too low.
        s.drap.removeFirst();
    } else if (s.drap.size() == 1) {
        out.reports.append(QStringLiteral("ChangeNoReglage, ThLBoxDrap.LastIndex = 0"));
    } else {
        // An empty text still needs row 0, to match the single row that lireCote makes of an empty
        // side.
        s.drap.append(false);
    }

    lireCote(r.rech, s.txtEoF, s.encodSrc, s.rech, lastEncodRow,
             QStringLiteral("ChangeNoReglage, ThLBoxRech.LastIndex = 0"), QStringLiteral("Encod Src"), out.reports,
             cut);
    lireCote(r.repl, s.txtTab, s.encodDest, s.repl, lastEncodRow,
             QStringLiteral("ChangeNoReglage, ThLBoxRepl.LastIndex = 0"), QStringLiteral("Encod Dest"), out.reports,
             cut);

    const qsizetype n = s.drap.size();
    // Flags and texts must match row by row, so all three are cut to the shortest: 5 flags, 4
    // search texts and 5 replacements leave 4 rows. A preset that was over the limit gets the code
    // even when the lengths agree.
    if (s.rech.size() != n || s.repl.size() != n || cut) {
        out.code = kCodeCut;
        const qsizetype rows = std::min({n, s.rech.size(), s.repl.size()});
        s.drap.resize(rows);
        s.rech.resize(rows);
        s.repl.resize(rows);
    }
    return out;
}

}  // namespace Presets
