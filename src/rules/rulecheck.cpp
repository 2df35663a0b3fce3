/*
 * Cleans a rule list in place and, if asked to, puts conflicts between rules to the user. Rows are
 * taken top to bottom: each is cleaned, compared with the earlier rows through two hash indexes,
 * then added to those indexes itself. Removal only marks a row as dead, so row numbers in the
 * indexes stay valid until compact() closes the gaps in all three lists at the end.
 */
#include "rules/rulecheck.h"

#include <QHash>
#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

namespace Rules {

QString purgeRuleText(const QString& text) {
    const auto isControl = [](QChar c) { return c.unicode() < 0x20; };
    if (std::none_of(text.cbegin(), text.cend(), isControl)) return text;
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!isControl(c)) out.append(c);
    return out;
}

namespace {

// Rows are tracked by their index at entry; removed rows are dropped once, at the end.
class Checker {
public:
    // last must be at least 0 and inside all three lists; checkRuleList sees to both. alive_ has
    // one entry for each row 0..last.
    Checker(QList<bool>& drap, QStringList& rech, QStringList& repl, int last, const CheckQuestions& ask)
        : drap_(drap), rech_(rech), repl_(repl), last_(last), ask_(ask), alive_(size_t(last) + 1, true) {}

    CheckOutcome run(bool questions) {
        CheckOutcome out;
        {
            const QString s = purgeRuleText(rech_[0]);
            const QString r = purgeRuleText(repl_[0]);
            // Cleaning can only take characters out, so an equal size means an unchanged text.
            if (s.size() != rech_[0].size() || r.size() != repl_[0].size()) out.changed = true;
            rech_[0] = s;
            repl_[0] = r;
        }
        // Holding Alt after an answer turns this off for the remaining rows. They are still
        // cleaned, and still removed when their search text is empty.
        bool asking = questions;
        for (int j = 1; j <= last_; ++j) {
            const QString s = purgeRuleText(rech_[j]);
            const QString r = purgeRuleText(repl_[j]);
            if (s.size() != rech_[j].size() || r.size() != repl_[j].size()) out.changed = true;
            if (s.isEmpty()) {
                alive_[size_t(j)] = false;
                out.removedEmpty = true;
                continue;
            }
            bool removeJ = false;
            if (asking) removeJ = examine(s, r, asking);
            if (removeJ) {
                alive_[size_t(j)] = false;
                continue;
            }
            rech_[j] = s;
            repl_[j] = r;
            // Must follow the two assignments above, because index() builds its keys from the
            // stored texts.
            if (asking) index(j);
        }
        compact();
        return out;
    }

private:
    static QString key(const QString& t) { return t.toCaseFolded(); }

    void index(int i) {
        bySearch_[key(rech_[i])].insert(i);
        byRepl_[key(repl_[i])].insert(i);
    }
    void setRepl(int i, const QString& r) {
        // The old key has to be looked up before the text is overwritten, or the row would stay
        // listed under a replacement it no longer has.
        auto it = byRepl_.find(key(repl_[i]));
        if (it != byRepl_.end()) it->erase(i);
        repl_[i] = r;
        byRepl_[key(r)].insert(i);
    }
    void drop(int i) {
        alive_[size_t(i)] = false;
        auto a = bySearch_.find(key(rech_[i]));
        if (a != bySearch_.end()) a->erase(i);
        auto b = byRepl_.find(key(repl_[i]));
        if (b != byRepl_.end()) b->erase(i);
    }

    // The questions about the examined row; returns true when it is to go.
    bool examine(const QString& s, const QString& r, bool& asking) {
        // This test is case-sensitive: "a" to "A" is a real rule and goes on to the checks below.
        // For an identical pair the earlier rules are not consulted, whatever the answer.
        if (s == r) {
            const bool remove = ask_.identical(s) == 2;
            if (ask_.altHeld()) asking = false;
            return remove;
        }
        // Only the earlier rules whose search or replacement equals s can give a question;
        // they are visited in row order, as a scan of every earlier rule would meet them.
        const QString ks = key(s);
        std::vector<int> candidates;
        const auto a = bySearch_.constFind(ks);
        const auto b = byRepl_.constFind(ks);
        const std::set<int> none;
        const std::set<int>& sa = a != bySearch_.cend() ? *a : none;
        const std::set<int>& sb = b != byRepl_.cend() ? *b : none;
        // Both sets are sorted, so the union is in row order and holds a row once even if its
        // search and replacement both match.
        std::set_union(sa.begin(), sa.end(), sb.begin(), sb.end(), std::back_inserter(candidates));
        for (int i : candidates) {
            if (!alive_[size_t(i)]) continue;
            int answer = 0;
            // A match on the earlier search text takes precedence over one on its replacement.
            // Answer 2 removes the examined row; answer 3 first hands its replacement to the
            // earlier row.
            if (s.compare(rech_[i], Qt::CaseInsensitive) == 0) {
                answer = ask_.duplicate(s, repl_[i], r);
                if (answer == 2) return endVisit(true, asking);
                if (answer == 3) {
                    setRepl(i, r);
                    return endVisit(true, asking);
                }
            } else if (s.compare(repl_[i], Qt::CaseInsensitive) == 0) {
                // With an earlier rule a to b, the examined rule b to c is a chain: answer 2 makes
                // the earlier one a to c and removes the examined one. The examined rule b to a is
                // a loop: answer 2 removes both.
                const bool loop = rech_[i].compare(r, Qt::CaseInsensitive) == 0;
                answer = ask_.chain(rech_[i], repl_[i], r, loop);
                if (answer == 2) {
                    if (loop)
                        drop(i);
                    else
                        setRepl(i, r);
                    return endVisit(true, asking);
                }
            } else {
                continue;
            }
            // Reached with 1, with 0, and for a chain also with 3. Except when Alt is held, the
            // scan then goes on to the next candidate.
            if (answer != 1) ask_.unknownAnswer();
            if (ask_.altHeld()) {
                asking = false;
                return false;
            }
        }
        return false;
    }

    bool endVisit(bool removeJ, bool& asking) {
        if (ask_.altHeld()) asking = false;
        return removeJ;
    }

    // Shifts the surviving rows down in order. With last_ = 3, five entries and row 2 dead, row 3
    // moves to 2, row 4 to 3, and the size becomes 4. Testing from <= last_ first keeps rows past
    // the checked range and avoids reading beyond alive_.
    void compact() {
        const auto squeeze = [this](auto& list) {
            qsizetype to = 0;
            for (qsizetype from = 0; from < list.size(); ++from) {
                if (from <= last_ && !alive_[size_t(from)]) continue;
                if (to != from) list[to] = std::move(list[from]);
                ++to;
            }
            list.resize(to);
        };
        squeeze(drap_);
        squeeze(rech_);
        squeeze(repl_);
    }

    QList<bool>& drap_;
    QStringList& rech_;
    QStringList& repl_;
    const int last_;
    const CheckQuestions& ask_;
    std::vector<bool> alive_;
    QHash<QString, std::set<int>> bySearch_;
    QHash<QString, std::set<int>> byRepl_;
};

}  // namespace

CheckOutcome checkRuleList(QList<bool>& drap, QStringList& rech, QStringList& repl, int finNbre,
                           bool questions, const CheckQuestions& ask) {
    const qsizetype size = std::min({drap.size(), rech.size(), repl.size()});
    // An empty list or a negative finNbre makes last negative; the lists are then left untouched.
    const int last = int(std::min<qsizetype>(finNbre, size - 1));
    if (last < 0) return {};
    return Checker(drap, rech, repl, last, ask).run(questions);
}

}  // namespace Rules
