#pragma once
// The text form of a preset: three texts of TAB-separated fields, as the preferences file
// keeps them, and the settings on screen they stand for.
//
//   flags:       "CS-" or "CI-" + line-ending row, then "True"/"False" for rule rows 0..n
//   search side: line-end placeholder, source encoding row, search texts of rows 1..n
//   replacement: TAB placeholder, destination encoding row, replacements of rows 1..n
//
// Reading takes any text, as a damaged or edited preferences file may hold it.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace Presets {

inline constexpr int kCount = 8;  // presets 0..7, shown as "1".."8"

// One preset: entry k of WinMain::TabListDrap, TabListRech and TabListRepl.
struct Reglage {
    QString drap;
    QString rech;
    QString repl;
};

// What a preset holds of the screen. Rule row 0 is the encoding row: its texts are never
// stored, and reading gives it the markers "Encod Src" and "Encod Dest".
struct Screen {
    bool casseSbl = false;  // the rules respect letter case
    int popEoF = 0;         // line-ending row, 0..3
    QString txtEoF;         // the two placeholders
    QString txtTab;
    int encodSrc = 0;       // encoding popup rows
    int encodDest = 0;
    QList<bool> drap;       // rule rows 0..n
    QStringList rech;
    QStringList repl;
};

// What the load code adds up: the lists were cut, rules with an empty search text went.
inline constexpr int kCodeCut = 1;
inline constexpr int kCodeEmptyRemoved = 2;

struct Stored {
    Reglage reglage;
    QStringList reports;  // details of internal error reports, in the order they arise
};
// Empty rule arrays are an internal error: they are reported and stored as the encoding row
// alone, disabled. Each text covers all the rows of its own array.
Stored formatPreset(const Screen& screen);

struct Loaded {
    Screen screen;  // placeholders as read, not yet cleaned
    int code = 0;   // kCodeCut when the three lists were cut to the same length
    QStringList reports;
};
// current supplies what a missing part leaves as it is (an empty text keeps the case option,
// line ending, placeholders and encodings on screen). Rows read are clamped to 0..3 and
// 0..lastEncodRow; lists are cut to the shortest and to the rule-row limit.
Loaded parsePreset(const Reglage& reglage, const Screen& current, int lastEncodRow);

// The number that text spells from its start (leading blanks, a sign, digits, a fraction, an
// exponent; 0 when it spells none), limited to max, then to at least 0, then cut toward
// zero. Read without the locale; any length of digits is safe.
int numberInRange(QStringView text, int max);

}  // namespace Presets
