#pragma once
// The pruning of the table of offered encodings at the first popup fill: entries without an
// internet name go, and so does every entry that repeats an earlier one by code, internet
// name or display name (letter case ignored), except behind the windows-1252 entry that
// the program names itself. Generic over the entry type so that tables the registry never
// produces (duplicate codes, names differing in case) can be tried.

#include <QList>
#include <QString>
#include <QStringList>

namespace EncodTable {

// The entry that keeps its later duplicates: code 1280 named "windows-1252" and "WindowsANSI".
bool keepsDuplicates(quint32 code, const QString& internetName, const QString& displayName);

// Prunes table[0..n] and names[0..n] together (n: the last row to consider, within both);
// returns the lowered n. code(e) and internetName(e) read an entry.
template <class Entry, class CodeFn, class NameFn>
int prune(QList<Entry>& table, QStringList& names, int n, CodeFn code, NameFn internetName) {
    auto same = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    int j = 0;
    while (j <= n) {
        if (internetName(table.at(j)).isEmpty()) {
            table.removeAt(j);
            names.removeAt(j);
            --n;
            continue;
        }
        const bool keeps = keepsDuplicates(code(table.at(j)), internetName(table.at(j)), names.at(j));
        int k = j + 1;
        while (k <= n) {
            const bool duplicate = code(table.at(k)) == code(table.at(j)) ||
                                   same(internetName(table.at(k)), internetName(table.at(j))) ||
                                   same(names.at(k), names.at(j));
            if (duplicate && !keeps) {
                table.removeAt(k);
                names.removeAt(k);
                --n;
            } else {
                ++k;
            }
        }
        ++j;
    }
    return n;
}

}  // namespace EncodTable

namespace AppEncodings {
// The display names of the table, index for index with App::EncodFich: kept by
// App::CreerEncodPopup from one call to the next for the whole run (tests may empty it).
QStringList& TampTab();
}  // namespace AppEncodings
