/*
 * Hooks the window's handlers into the view's own editing and painting. Opening an editor records
 * its cell and then reports it to the window; painting lets the window fill the background before
 * the standard cell content goes on top. Handler calls go through RulesGlue::guarded.
 */
#include "rules/rulecelldelegate.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include "mainwindow/fncts_ui.h"
#include "mainwindow/winmain.h"
#include "rules/rules_glue.h"

RuleCellDelegate::RuleCellDelegate(WinMain* window, QObject* parent)
    : QStyledItemDelegate(parent), window_(window) {}

QWidget* RuleCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) Fncts::SansLimiteDeLongueur(line);
    // Set before the handler runs, so editRow() and editColumn() already name this cell if they
    // are asked during the call.
    editRow_ = index.row();
    editColumn_ = index.column();
    RulesGlue::guarded("ListBoxRechRempl_CellFocusReceived",
                       [&] { window_->ListBoxRechRempl_CellFocusReceived(index.row(), index.column()); });
    return editor;
}

void RuleCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // The save and restore pair keeps pen, brush or clip changes made by the handler out of the
    // standard painting below.
    painter->save();
    RulesGlue::guarded("ListBoxRechRempl_PaintCellBackground", [&] {
        window_->ListBoxRechRempl_PaintCellBackground(*painter, option.rect, index.row(), index.column());
    });
    painter->restore();
    QStyledItemDelegate::paint(painter, option, index);
}

bool RuleCellDelegate::eventFilter(QObject* editor, QEvent* event) {
    // Tab would open the next cell's editor before the end of this edit is handled, and the
    // end of an edit may refill the list; so Tab ends the edit like Return does.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            auto* w = qobject_cast<QWidget*>(editor);
            // The commit must come first, while the editor still holds the text; NoHint then
            // closes it without opening a neighbouring cell.
            emit commitData(w);
            emit closeEditor(w, QAbstractItemDelegate::NoHint);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}
