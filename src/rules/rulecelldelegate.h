#pragma once
// Turns the rule list box's cell events into the window's handlers: a cell entering and
// leaving edit mode, and the painting of each cell's background.

#include <QStyledItemDelegate>

class WinMain;

class RuleCellDelegate : public QStyledItemDelegate {
public:
    RuleCellDelegate(WinMain* window, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The cell whose editor was opened last.
    int editRow() const { return editRow_; }
    int editColumn() const { return editColumn_; }

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    WinMain* window_;
    mutable int editRow_ = -1;
    mutable int editColumn_ = -1;
};
