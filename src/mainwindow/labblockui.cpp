/*
 * Builds the two kinds of label: the design member fully styled, hidden and indexed 0, the other
 * with only its index set on a default QLabel. Opening() passes the label to the window's handler,
 * if any.
 */
#include "mainwindow/labblockui.h"

#include "mainwindow/fncts_ui.h"

LabBlockUI::LabBlockUI(QWidget* parent) : QLabel(parent) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(0xFF, 0x00, 0x00));
    setPalette(pal);
    setTextFormat(Qt::PlainText);
    setGeometry(0, 0, 16, 16);
    setText(QStringLiteral("UI"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(false);
    setAutoFillBackground(true);
    setVisible(false);
    Fncts::SetIndexCtrl(this, 0);
    setObjectName(QStringLiteral("LabBlockUI"));
}

LabBlockUI::LabBlockUI(QWidget* parent, qint64 index) : QLabel(parent) {
    Fncts::SetIndexCtrl(this, int(index));
}

void LabBlockUI::Opening() {
    if (onOpening) onOpening(this);
}
