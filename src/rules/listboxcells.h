#pragma once
// The cells of the rule list box: column 0 a check box (the enabled flag), columns 1 and 2
// editable texts (search, replacement). Reading a row the list box does not have gives
// False or an empty text.

#include <QString>

class QTableWidget;

namespace RuleCells {

bool checkAt(const QTableWidget* box, int row);
void setCheckAt(QTableWidget* box, int row, bool on);
QString textAt(const QTableWidget* box, int row, int column);
void setTextAt(QTableWidget* box, int row, int column, const QString& text);
// Appends a row already holding its values (no change event is raised for them); returns
// its index.
int addRow(QTableWidget* box, bool on, const QString& search, const QString& replacement);
bool rowSelected(const QTableWidget* box, int row);
void setRowSelected(QTableWidget* box, int row, bool selected);
// The selected rows, top to bottom, as text: search TAB replacement, one row per line (LF).
QString selectedRowsText(const QTableWidget* box);

}  // namespace RuleCells
