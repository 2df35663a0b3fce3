// Editing the rule list as a whole: the rules box, the case box and "+", "-", "✓", "⇄".
#include <QTableWidget>
#include <algorithm>
#include <vector>

#include "app/fncts.h"
#include "mainwindow/canvas.h"
#include "app/app.h"
#include "mainwindow/winmain.h"
#include "platform/seams.h"
#include "rules/listboxcells.h"
#include "rules/rulefile.h"
#include "rules/rules_glue.h"

using RulesGlue::eol;

namespace {

// The program changes the list box: its own cell events are not the user's.
struct Busy {
    explicit Busy(WinMain& w) : w(w) { w.EncodEnCours = true; }
    ~Busy() { w.EncodEnCours = false; }
    WinMain& w;
};

// The target rows of "✓" and "⇄": with Shift every row is deselected and all are targets;
// otherwise the selected rows, or all when none is selected.
struct Targets {
    Targets(QTableWidget* box, bool shift) : box(box) {
        if (shift)
            box->clearSelection();
        else
            for (int j = 0; j < box->rowCount(); ++j)
                if (RuleCells::rowSelected(box, j)) ++selected;
    }
    bool has(int row) const { return selected == 0 || RuleCells::rowSelected(box, row); }
    QTableWidget* box;
    int selected = 0;
};

}  // namespace

void WinMain::CheckBoxRechRempl_ValueChanged() {
    if (!Fncts::AinitProg) return;
    ChangeConfig(RetNbEltsList(), false, true, false);
    if (CanvPtitRond) CanvPtitRond->update();
}

void WinMain::CheckBoxCasseSbl_ValueChanged() {
    if (!Fncts::AinitProg) return;
    ChangeConfig(RetNbEltsList(), false, true, false);
}

void WinMain::PushButtAdd_Pressed() {
    if (!Fncts::AinitProg) return;
    if (RetNbEltsList() >= Rules::kMaxLastIndex) {
        Fncts::BeepNbT(1);
        return;
    }
    ThLBoxDrap.append(false);
    ThLBoxRech.append(QString());
    ThLBoxRepl.append(QString());
    QTableWidget* box = ListBoxRechRempl;
    int row = 0;
    {
        Busy busy(*this);
        row = RuleCells::addRow(box, true, QString(), QString());
    }
    box->setCurrentCell(row, 1);
    box->editItem(box->item(row, 1));
}

void WinMain::PushButtSupp_Pressed() {
    if (!Fncts::AinitProg) return;
    QTableWidget* box = ListBoxRechRempl;
    const int n = RetNbEltsList();
    // Only rows the list box has are looked at, whatever the arrays say.
    std::vector<int> gone;
    for (int r = std::min(n, box->rowCount() - 1); r >= 1; --r)
        if (RuleCells::rowSelected(box, r)) gone.push_back(r);
    if (gone.empty()) {
        Fncts::BeepNbT(1);
        return;
    }
    // Runs of neighbouring rows go at once, from the bottom up.
    for (size_t k = 0; k < gone.size();) {
        size_t e = k + 1;
        while (e < gone.size() && gone[e] == gone[e - 1] - 1) ++e;
        box->model()->removeRows(gone[e - 1], int(e - k));
        k = e;
    }
    const int i = n - int(gone.size());
    if (i != box->rowCount() - 1)
        RulesGlue::internalError(QStringLiteral("Error ! Please contact the authors, PusgButtSupp") + eol() +
                                 QStringLiteral("They should be equal") + eol() +
                                 QStringLiteral("DerEltRechRepl = ") + QString::number(i) + eol() +
                                 QStringLiteral("ListBoxRechRempl.LastRowIndex = ") +
                                 QString::number(box->rowCount() - 1));
    const int m = std::min(gone.front() - int(gone.size()) + 1, i);
    ChangeConfig(std::min(i, box->rowCount() - 1), false, true, false);
    if (m >= 0) RuleCells::setRowSelected(box, m, true);
}

void WinMain::PushButtCheck_Pressed() {
    {
        Busy busy(*this);
        const bool alt = Plat::altKey();
        const bool shift = Plat::shiftKey();
        const bool ctrl = Fncts::KbAsyncShCutKey();
        QTableWidget* box = ListBoxRechRempl;
        const Targets targets(box, shift);
        for (int k = ctrl ? 0 : 1; k < box->rowCount(); ++k)
            if (targets.has(k)) RuleCells::setCheckAt(box, k, !alt);
        if (CanvPtitRond) CanvPtitRond->update();
    }
    // The same update as one check box clicked: conversions use the flags on screen.
    if (Fncts::AinitProg && Fncts::DrapMenu) ChangeConfig(RetNbEltsList(), false, true, false);
}

void WinMain::PushButtInvCol_Pressed() {
    {
        Busy busy(*this);
        const bool shift = Plat::shiftKey();
        const bool ctrl = Fncts::KbAsyncShCutKey();
        QTableWidget* box = ListBoxRechRempl;
        const Targets targets(box, shift);
        const int rows =
            int(std::min<qsizetype>({qsizetype(box->rowCount()), ThLBoxRech.size(), ThLBoxRepl.size()}));
        for (int k = ctrl ? 0 : 1; k < rows; ++k) {
            if (!targets.has(k)) continue;
            ThLBoxRech[k].swap(ThLBoxRepl[k]);
            RuleCells::setTextAt(box, k, 1, ThLBoxRech[k]);
            RuleCells::setTextAt(box, k, 2, ThLBoxRepl[k]);
        }
        if (CanvPtitRond) CanvPtitRond->update();
    }
    // The arrays already hold the swap: the preview follows them.
    if (Fncts::AinitProg && Fncts::DrapMenu) ChangeConfig(RetNbEltsList(), false, false, false);
}

void WinMain::TimerListBox_Action() { App::instance()->EnableMenuBoutons(); }
