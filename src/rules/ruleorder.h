#pragma once
// The order of the rules: the sort by search length and the nesting test.

#include <QList>
#include <QString>
#include <QStringList>

namespace Rules {

// Length in characters (code points), as the sort counts it.
int charLength(const QString& text);

// Rows 1..n by decreasing search length, rules of equal length in their order; row 0 and
// rows after n stay where they are.
void sortRuleList(QList<bool>& drap, QStringList& rech, QStringList& repl, int n);

// True when the search text of a row 0..n-1 occurs, letter case ignored, inside the search
// text of a later row up to n. Empty search texts replace nothing, so they nest nothing.
// One pass over all the texts (an automaton of the search texts), not a test of every pair.
bool hasNesting(const QStringList& rech, int n);

// The nesting test of the last list seen, recomputed only when the search texts change.
class NestingCache {
public:
    bool value(const QStringList& rech, int n);

private:
    QStringList rech_;
    int n_ = -2;
    bool value_ = false;
};

}  // namespace Rules
