// The rule list box: its columns, its refill from the arrays and its cell events.
#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>
#include <algorithm>

#include "app/app.h"
#include "app/fncts.h"
#include "mainwindow/canvas.h"
#include "mainwindow/winmain.h"
#include "platform/seams.h"
#include "rules/listboxcells.h"
#include "rules/rulecelldelegate.h"
#include "rules/rules_glue.h"

void RulesGlue::internalError(const QString& text) {
    Plat::messageBox(text);
}

// Refills the list box from the three arrays, rows 0 to n. EncodEnCours is raised first because
// filling cells raises itemChanged, and CellAction must not take those signals for edits by the
// user; it is false on return, whatever it was on entry.
void WinMain::AffListeRR(int n) {
    EncodEnCours = true;
    QTableWidget* box = ListBoxRechRempl;
    // Held to the shortest array, so no index below can run past an end: n = 9 with sizes 8, 8 and
    // 7 gives 6. With an empty array n is at most -1, and the box just stays empty.
    n = int(std::min<qsizetype>(
        {qsizetype(n), ThLBoxDrap.size() - 1, ThLBoxRech.size() - 1, ThLBoxRepl.size() - 1}));
    // Read before the rows go, since emptying the box loses the scroll position; rowAt gives -1 on
    // an empty box, hence the 0.
    const int top = std::max(0, box->rowAt(0));
    box->setUpdatesEnabled(false);
    box->setRowCount(0);
    for (int i = 0; i <= n; ++i) RuleCells::addRow(box, ThLBoxDrap[i], ThLBoxRech[i], ThLBoxRepl[i]);
    box->setUpdatesEnabled(true);
    if (n >= 0) {
        // A shorter list may no longer have the old top row: top 12 with n = 5 scrolls to row 5.
        const int to = std::min(std::max(0, top), n);
        box->scrollToItem(box->item(to, 0), QAbstractItemView::PositionAtTop);
    }
    if (CanvPtitRond) CanvPtitRond->update();
    EncodEnCours = false;
}

// The last index, not a count: 4 elements give 3, and an empty list gives -1. Row 0 is the
// encoding row, so the result is also the number of rules.
int WinMain::RetNbEltsList() const {
    return int(ThLBoxDrap.size()) - 1;
}

void WinMain::ListBoxRechRempl_Opening() {
    QTableWidget* box = ListBoxRechRempl;
    // The delegate set below marks the work as done; a second pass would connect the handlers
    // twice.
    if (dynamic_cast<RuleCellDelegate*>(box->itemDelegate())) return;  // already done
    box->setColumnCount(3);
    box->horizontalHeader()->hide();
    box->verticalHeader()->hide();
    box->horizontalHeader()->setMinimumSectionSize(10);
    box->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    box->horizontalHeader()->resizeSection(0, 22);
    box->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    box->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    box->horizontalHeader()->setSectionsMovable(false);
    box->setSelectionBehavior(QAbstractItemView::SelectRows);
    box->setSelectionMode(QAbstractItemView::ExtendedSelection);
    box->setDragDropMode(QAbstractItemView::NoDragDrop);
    box->setAlternatingRowColors(false);
    box->setSortingEnabled(false);
    box->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                         QAbstractItemView::EditKeyPressed);

    auto* delegate = new RuleCellDelegate(this, box);
    // The view connects to the delegate first, so the end of an edit is handled here once
    // the view has committed the text and closed the editor.
    box->setItemDelegate(delegate);
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this, delegate] {
        RulesGlue::guarded("ListBoxRechRempl_CellFocusLost", [&] {
            ListBoxRechRempl_CellFocusLost(delegate->editRow(), delegate->editColumn());
        });
    });
    // This signal comes for the program's own writes as well as the user's, so CellAction does the
    // sorting out by its flags.
    connect(box, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        RulesGlue::guarded("ListBoxRechRempl_CellAction",
                           [&] { ListBoxRechRempl_CellAction(item->row(), item->column()); });
    });
}

// With DrapMenu false, CellAction ignores the text an editor commits; the reaction waits for
// CellFocusLost.
void WinMain::ListBoxRechRempl_CellFocusReceived(int, int) {
    App::instance()->DrapListRRFoc = true;
    Fncts::DrapMenu = false;
    App::instance()->EnableMenuBoutons();
}

void WinMain::ListBoxRechRempl_CellFocusLost(int, int) {
    if (!Fncts::AinitProg) return;
    App* app = App::instance();
    // Goes on after an edit, which DrapListRRFoc tells, or when the window is idle and no refill
    // is running.
    if (!(app->DrapListRRFoc || (Fncts::DrapMenu && !EncodEnCours))) return;
    // The window becomes idle again whatever the reaction does.
    struct Idle {
        App* app;
        ~Idle() {
            app->DrapListRRFoc = false;
            Fncts::DrapMenu = true;
            app->EnableMenuBoutons();
        }
    } idle{app};
    // Runs while DrapMenu is still false. The full check may remove rows and refills the box, so
    // row numbers taken before this call may no longer fit.
    ChangeConfig(RetNbEltsList(), false, true, true);
}

// No check here, so a click on a check box does not bring up the questions about duplicates.
void WinMain::ListBoxRechRempl_CellAction(int, int) {
    if (Fncts::AinitProg && Fncts::DrapMenu && !EncodEnCours)
        ChangeConfig(RetNbEltsList(), false, true, false);
}

// Dark mode paints both row colours; light mode paints just the even rows and leaves the odd ones
// as they are.
bool WinMain::ListBoxRechRempl_PaintCellBackground(QPainter& g, const QRect& cell, int row, int) {
    if (Plat::darkMode())
        g.fillRect(cell, row % 2 == 0 ? QColor(0x29, 0x26, 0x26) : QColor(0x21, 0x1E, 0x1E));
    else if (row % 2 == 0)
        g.fillRect(cell, QColor(0xF3, 0xF6, 0xFA));
    return false;
}
