/*
 * Swaps the placeholder texts in rule rows 1..n for the real line end and TAB, and swaps them
 * back, editing the caller's lists in place. Both passes leave row 0 alone and first cut n to what
 * the two text lists hold. The forward pass also compares each row before and after, to tell
 * whether the line-end alert is due.
 */
#include "rules/placeholders.h"

#include <algorithm>

#include "rules/rulecheck.h"

namespace Rules {
namespace {

void replaceAll(QString& text, const QString& before, const QString& after) {
    if (!before.isEmpty()) text.replace(before, after, Qt::CaseInsensitive);
}

// A list's last index is its size minus 1: n = 5 with lists of 4 and 6 entries gives 3. An empty
// list gives -1, so the callers' loops do not run.
int lastRow(int n, const QStringList& rech, const QStringList& repl) {
    return int(std::min<qsizetype>({qsizetype(n), rech.size() - 1, repl.size() - 1}));
}

}  // namespace

bool placeholdersForward(const QList<bool>& drap, QStringList& rech, QStringList& repl, int n,
                         const QString& eofPlaceholder, const QString& tabPlaceholder, const QString& lineEnd,
                         bool noConversion) {
    const QString tab(QLatin1Char('\t'));
    bool alert = false;
    n = lastRow(n, rech, repl);
    for (int i = 1; i <= n; ++i) {
        const QString s0 = rech[i];
        const QString r0 = repl[i];
        replaceAll(rech[i], eofPlaceholder, lineEnd);
        // Only a line end put into the search text calls for a line-end conversion: a TAB
        // placeholder alone must not switch the file's line endings.
        const bool lineEndSearched = rech[i].compare(s0, Qt::CaseInsensitive) != 0;
        replaceAll(rech[i], tabPlaceholder, tab);
        replaceAll(repl[i], eofPlaceholder, lineEnd);
        replaceAll(repl[i], tabPlaceholder, tab);
        // drap takes no part in the clamp of n, so its size is tested here; a row without a flag
        // raises no alert.
        if (noConversion && i < drap.size() && drap[i] && lineEndSearched &&
            repl[i].compare(r0, Qt::CaseInsensitive) == 0)
            alert = true;
    }
    return alert;
}

void placeholdersBackward(QStringList& rech, QStringList& repl, int n, const QString& eofPlaceholder,
                          const QString& tabPlaceholder, const QString& lineEnd) {
    const QString tab(QLatin1Char('\t'));
    n = lastRow(n, rech, repl);
    // QString::replace with an empty search text would insert the placeholder between all
    // characters, so no row is touched.
    if (lineEnd.isEmpty()) n = 0;
    for (int j = 1; j <= n; ++j) {
        if (!eofPlaceholder.isEmpty()) rech[j].replace(lineEnd, eofPlaceholder, Qt::CaseInsensitive);
        if (!tabPlaceholder.isEmpty()) rech[j].replace(tab, tabPlaceholder);
        if (!eofPlaceholder.isEmpty()) repl[j].replace(lineEnd, eofPlaceholder, Qt::CaseInsensitive);
        if (!tabPlaceholder.isEmpty()) repl[j].replace(tab, tabPlaceholder);
    }
}

bool placeholderRefused(const QString& text, const QString& otherPlaceholder) {
    return purgeRuleText(text) != text || text.isEmpty() ||
           text.compare(otherPlaceholder, Qt::CaseInsensitive) == 0;
}

}  // namespace Rules
