#pragma once
// The check of a rule list: every text cleaned, rules with an empty search text removed,
// and, when questions are allowed, identical rules, texts searched twice, chains and loops
// put to the user one finding at a time. The questions themselves are asked by the caller.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace Rules {

// The text without any character U+0000..U+001F (controls, TAB, CR, LF); nothing else changes.
QString purgeRuleText(const QString& text);

// The caller's side of the questions. Each returns the button pressed: 1 action, 2 cancel,
// 3 alternate, 0 none.
struct CheckQuestions {
    // Dialog I: the rule searches and replaces the same text.
    std::function<int(const QString& search)> identical;
    // Dialog D: search is also the search of an earlier rule, whose replacement is a.
    std::function<int(const QString& search, const QString& a, const QString& b)> duplicate;
    // Dialog C: the earlier rule (rechI -> replI) feeds the examined one (-> repl).
    std::function<int(const QString& rechI, const QString& replI, const QString& repl, bool loop)> chain;
    // Alt held at this moment (read right after each answer).
    std::function<bool()> altHeld;
    // An answer that is none of the dialog's buttons.
    std::function<void()> unknownAnswer;
};

struct CheckOutcome {
    bool removedEmpty = false;  // a rule went because its cleaned search text was empty
    bool changed = false;       // the cleaning changed at least one text
};

// Checks rows 0..finNbre in place; rows after finNbre are left as they are. Row 0 is only
// cleaned. Earlier rules are found by hashing their case-folded texts, so a list without
// findings is checked in linear time.
CheckOutcome checkRuleList(QList<bool>& drap, QStringList& rech, QStringList& repl, int finNbre,
                           bool questions, const CheckQuestions& ask);

}  // namespace Rules
