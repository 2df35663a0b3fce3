/*
 * Reads and writes the cells of a rule table whose column 0 is a check box, column 1 the search
 * text and column 2 the replacement. A cell may have no item: the readers then give unchecked or
 * empty text, and the setters create the item. Setters ignore a row outside the table.
 */
#include "rules/listboxcells.h"

#include <QItemSelectionModel>
#include <QTableWidget>

namespace RuleCells {
namespace {

// Not editable, unlike the text cells: only its check mark can be changed by the user.
QTableWidgetItem* checkItem(bool on) {
    auto* it = new QTableWidgetItem;
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return it;
}

QTableWidgetItem* textItem(const QString& text) {
    auto* it = new QTableWidgetItem(text);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    return it;
}

}  // namespace

bool checkAt(const QTableWidget* box, int row) {
    const QTableWidgetItem* it = box->item(row, 0);
    return it && it->checkState() == Qt::Checked;
}

void setCheckAt(QTableWidget* box, int row, bool on) {
    if (row < 0 || row >= box->rowCount()) return;
    if (QTableWidgetItem* it = box->item(row, 0))
        it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    else
        box->setItem(row, 0, checkItem(on));
}

QString textAt(const QTableWidget* box, int row, int column) {
    const QTableWidgetItem* it = box->item(row, column);
    return it ? it->text() : QString();
}

void setTextAt(QTableWidget* box, int row, int column, const QString& text) {
    if (row < 0 || row >= box->rowCount()) return;
    if (QTableWidgetItem* it = box->item(row, column))
        it->setText(text);
    else
        box->setItem(row, column, textItem(text));
}

// Returns the index of the new last row. The table takes ownership of the three items.
int addRow(QTableWidget* box, bool on, const QString& search, const QString& replacement) {
    const int row = box->rowCount();
    box->insertRow(row);
    box->setItem(row, 0, checkItem(on));
    box->setItem(row, 1, textItem(search));
    box->setItem(row, 2, textItem(replacement));
    return row;
}

bool rowSelected(const QTableWidget* box, int row) {
    return box->selectionModel() && box->selectionModel()->isRowSelected(row, QModelIndex());
}

// Selects the whole row, since isRowSelected is true only when the full row is selected. Other
// rows keep their state.
void setRowSelected(QTableWidget* box, int row, bool selected) {
    if (!box->selectionModel() || row < 0 || row >= box->rowCount()) return;
    const QModelIndex at = box->model()->index(row, 0);
    box->selectionModel()->select(
        at,
        (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

// One line per selected row, in table order, search and replacement parted by a tab; the check
// mark is left out.
QString selectedRowsText(const QTableWidget* box) {
    QStringList lignes;
    for (int row = 0; row < box->rowCount(); ++row) {
        if (rowSelected(box, row))
            lignes.append(textAt(box, row, 1) + QLatin1Char('\t') + textAt(box, row, 2));
    }
    return lignes.join(QLatin1Char('\n'));
}

}  // namespace RuleCells
