// The check, the sort, the nesting test and the status dot of the rule list.
#include <QCheckBox>
#include <QPainter>
#include <QPixmap>
#include <memory>

#include "app/fncts.h"
#include "app/fncts_text.h"
#include "app/localisation.h"
#include "mainwindow/canvas.h"
#include "mainwindow/winmain.h"
#include "platform/seams.h"
#include "rules/rulecheck.h"
#include "rules/ruleorder.h"
#include "rules/rules_glue.h"

using RulesGlue::eol;

// Defined here, so the window's header can do with a declaration of the type.
struct WinMain::ImbricCache {
    Rules::NestingCache cache;
};

// Checks the arrays in place and may shorten them, so callers must fetch the last index again
// afterwards. The result tells only whether empty rows were removed; other changes are signalled
// by a beep. A finNbre of -1 is reported and leaves the arrays untouched.
bool WinMain::VerifListeRR(int finNbre, bool alertes) {
    // Settled once at the start: Alt held at this moment silences the questions for the whole
    // check, while altHeld below gives the state of the key at the time it is called.
    const bool questions = alertes && !Plat::altKey();
    if (finNbre == -1) {
        RulesGlue::internalError(QStringLiteral("Error ! Please contact the authors.") + eol() +
                                 QStringLiteral("VerifListeRR, problem !") + eol() +
                                 QStringLiteral("Fin_Nbre = -1"));
        return false;
    }
    const auto part = [](const QString& tpl, int k) { return Fncts::FracTexte(tpl, k); };
    const auto ask = [this](const QString& message, const QString& action, const QString& cancel,
                            const QString& alternate) {
        Fncts::BeepNbT(1);
        return Fncts::MyDialogBox(message, Localisation::Txt_PasAlertVrifDoubl(), action, cancel, alternate,
                                  0, this, true);
    };
    // The callbacks hold references to locals of this method, so q must not be kept beyond the
    // checkRuleList call.
    Rules::CheckQuestions q;
    // The translated sentence is cut into numbered parts and the rule text goes between them, so
    // the wording stays with the localisation.
    q.identical = [&](const QString& s) {
        const QString t = Localisation::Txt_TextRpIdent();
        return ask(part(t, 1) + s + part(t, 2), Localisation::Btn_Cont(), Localisation::Btn_Supp(),
                   QString());
    };
    // The three answers are to keep both rules, keep A alone or keep B alone, in the order of the
    // dialog's buttons.
    q.duplicate = [&](const QString& s, const QString& a, const QString& b) {
        const QString t = Localisation::Txt_TextChDeuxF();
        const QString ta = Localisation::Txt_ChoixA();
        const QString tb = Localisation::Txt_ChoixB();
        return ask(part(t, 1) + s + part(t, 2) + eol() + part(ta, 1) + a + part(ta, 2) + eol() + part(tb, 1) +
                       b + part(tb, 2),
                   Localisation::Btn_GardDeux(), Localisation::Btn_GarderA(), Localisation::Btn_GarderB());
    };
    // loop changes only the label of the second button; the message is the same.
    q.chain = [&](const QString& rechI, const QString& replI, const QString& r, bool loop) {
        const QString t = Localisation::Txt_TextRpDeuxF();
        return ask(part(t, 1) + rechI + part(t, 2) + replI + part(t, 3) + r + part(t, 4),
                   Localisation::Btn_GardDeux(),
                   loop ? Localisation::Btn_SuppDeux() : Localisation::Btn_JumDeux(), QString());
    };
    q.altHeld = [] { return Plat::altKey(); };
    q.unknownAnswer = [] {
        RulesGlue::internalError(QStringLiteral("Error ! Please contact the authors.") + eol() +
                                 QStringLiteral("VerifListeRR, which Case ?"));
    };
    const Rules::CheckOutcome out =
        Rules::checkRuleList(ThLBoxDrap, ThLBoxRech, ThLBoxRepl, finNbre, questions, q);
    if (out.changed) Fncts::BeepNbT(1);
    return out.removedEmpty;
}

void WinMain::TrierListeRR(int n) {
    Rules::sortRuleList(ThLBoxDrap, ThLBoxRech, ThLBoxRepl, n);
}

// The answer depends on the search texts and n alone, so ticking a rule on or off does not change
// it. The cache is created at the first call.
bool WinMain::VerifImbric(int n) {
    if (!ImbricCache_) ImbricCache_ = std::make_shared<ImbricCache>();
    return ImbricCache_->cache.value(ThLBoxRech, n);
}

// Picks the dot and its tooltip together, so each repaint keeps them in step. The nesting test is
// skipped while the rule list is switched off, and the grey dot is shown.
void WinMain::CanvPtitRond_Paint(QPainter& g) {
    if (!Fncts::AinitProg) return;
    QPixmap dot;
    QString tag;
    if (!CheckBoxRechRempl->isChecked()) {
        dot = x_PtitPointGris::PtitPointGris();
        tag = Localisation::PtitRond_HT();
    } else if (VerifImbric(RetNbEltsList())) {
        dot = x_PtitPointJaune::PtitPointJaune();
        tag = Localisation::Txt_YaImbric();
    } else {
        dot = x_PtitPointVert::PtitPointVert();
        tag = Localisation::Txt_YaPasImbric();
    }
    g.drawPixmap(0, 0, dot);
    // The remark about the ignored first line follows all three texts.
    CanvPtitRond->setToolTip(tag + Localisation::Txt_PremLignIgnor());
}
