/*
 * Sorts rules so that longer search texts come first, and tells whether an earlier search text
 * occurs inside a later one. The sort moves flag, search and replacement together, through a list
 * of row numbers. The nesting test adds the case-folded texts to an automaton, links its states,
 * then scans the rows against it; add() calls must all come before build(), and build() before
 * holdsEarlier(). NestingCache repeats that work only for changed input.
 */
#include "rules/ruleorder.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace Rules {

int charLength(const QString& text) {
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair counts once: a letter followed by one pair has size 3 and length 2. An
        // unpaired surrogate counts as one character.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        ++n;
    }
    return n;
}

void sortRuleList(QList<bool>& drap, QStringList& rech, QStringList& repl, int n) {
    n = int(std::min<qsizetype>({qsizetype(n), drap.size() - 1, rech.size() - 1, repl.size() - 1}));
    if (n < 2) return;
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 1);
    std::vector<int> len(size_t(n) + 1, 0);
    for (int k = 1; k <= n; ++k) len[size_t(k)] = charLength(rech[k]);
    // Search lengths 2, 5, 2 in rows 1 to 3 give the order 2, 1, 3; the stable sort keeps row 1
    // ahead of row 3.
    std::stable_sort(order.begin(), order.end(),
                     [&len](int a, int b) { return len[size_t(a)] > len[size_t(b)]; });
    // The rows are read from these copies, since the loop overwrites rows that a later position
    // may still need.
    const QList<bool> d = drap;
    const QStringList s = rech;
    const QStringList r = repl;
    for (int p = 1; p <= n; ++p) {
        const int from = order[size_t(p - 1)];
        drap[p] = d[from];
        rech[p] = s[from];
        repl[p] = r[from];
    }
}

namespace {

// Aho-Corasick automaton over the case-folded search texts. Each state knows the lowest row
// whose text ends there (itself or through its suffixes), so scanning a later row's text
// tells at once whether an earlier row's text occurs in it.
class Automaton {
public:
    explicit Automaton(size_t expected) {
        next_.reserve(expected * 2);
        fail_.reserve(expected + 1);
        lowest_.reserve(expected + 1);
        fail_.push_back(0);
        lowest_.push_back(kNone);
    }

    void add(const QString& text, int row) {
        int s = 0;
        for (QChar c : text) {
            const auto k = keyOf(s, c);
            auto it = next_.find(k);
            if (it == next_.end()) {
                const int t = int(fail_.size());
                fail_.push_back(0);
                lowest_.push_back(kNone);
                children_.resize(fail_.size());
                children_[size_t(s)].push_back({c.unicode(), t});
                it = next_.emplace(k, t).first;
            }
            s = it->second;
        }
        // When several rows share a text, the lowest row number stays.
        lowest_[size_t(s)] = std::min(lowest_[size_t(s)], row);
    }

    // Works breadth first, so a state's fail link leads to a shorter text whose own link and
    // lowest row are already final. With "abc" and "b" added, the state for "ab" fails to "b" and
    // takes over its row number. States one character deep keep their link to the root, 0.
    void build() {
        children_.resize(fail_.size());
        std::vector<int> queue;
        queue.reserve(fail_.size());
        for (const Edge& e : children_[0]) queue.push_back(e.to);
        for (size_t h = 0; h < queue.size(); ++h) {
            const int s = queue[h];
            for (const Edge& e : children_[size_t(s)]) {
                int f = fail_[size_t(s)];
                int t = 0;
                for (;;) {
                    const auto it = next_.find(keyOf(f, QChar(e.c)));
                    if (it != next_.end()) {
                        t = it->second;
                        break;
                    }
                    if (f == 0) break;
                    f = fail_[size_t(f)];
                }
                fail_[size_t(e.to)] = t;
                lowest_[size_t(e.to)] = std::min(lowest_[size_t(e.to)], lowest_[size_t(t)]);
                queue.push_back(e.to);
            }
        }
    }

    // True when the text holds the text of a row below `row`.
    bool holdsEarlier(const QString& text, int row) const {
        int s = 0;
        for (QChar c : text) {
            for (;;) {
                const auto it = next_.find(keyOf(s, c));
                if (it != next_.end()) {
                    s = it->second;
                    break;
                }
                if (s == 0) break;
                s = fail_[size_t(s)];
            }
            // The comparison is strict because a row's text also finds itself; only a lower row
            // number counts. An equal text in an earlier row does count, as add() kept the lower
            // number.
            if (lowest_[size_t(s)] < row) return true;
        }
        return false;
    }

private:
    // Larger than any row index, so std::min replaces it and the test against row fails for it.
    static constexpr int kNone = 1 << 30;
    struct Edge {
        char16_t c;
        int to;
    };
    // The state sits above the 16 bits of the UTF-16 unit, so pairs cannot collide: state 3 with
    // "a" (0x61) gives 0x30061.
    static quint64 keyOf(int state, QChar c) { return (quint64(quint32(state)) << 16) | c.unicode(); }

    std::unordered_map<quint64, int> next_;
    std::vector<int> fail_;
    std::vector<int> lowest_;
    std::vector<std::vector<Edge>> children_;
};

}  // namespace

bool hasNesting(const QStringList& rech, int n) {
    n = int(std::min<qsizetype>(n, rech.size() - 1));
    if (n <= 0) return false;
    QStringList folded;
    folded.reserve(n + 1);
    size_t chars = 0;
    for (int i = 0; i <= n; ++i) {
        folded.append(rech[i].toCaseFolded());
        chars += size_t(folded.back().size());
    }
    Automaton a(chars);
    // Row n is left out because no later row could contain it; it is only scanned.
    for (int i = 0; i < n; ++i)
        if (!folded[i].isEmpty()) a.add(folded[i], i);
    a.build();
    for (int k = 1; k <= n; ++k)
        if (a.holdsEarlier(folded[k], k)) return true;
    return false;
}

bool NestingCache::value(const QStringList& rech, int n) {
    // A negative length would make mid() return the whole list, hence the lower bound of 0. Only
    // rows 0..n are kept, so changes after row n do not trigger a new test.
    const QStringList rows = rech.mid(0, qMax(0, n + 1));
    if (n != n_ || rows != rech_) {
        rech_ = rows;
        n_ = n;
        value_ = hasNesting(rech_, n);
    }
    return value_;
}

}  // namespace Rules
