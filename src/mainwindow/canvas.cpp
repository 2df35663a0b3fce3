#include "mainwindow/canvas.h"

#include <QKeyEvent>
#include <QPainter>
#include <QtMath>

Canvas::Canvas(QWidget* parent) : QWidget(parent) {}

void Canvas::paintEvent(QPaintEvent*) {
    if (!onPaint) return;
    QPainter p(this);
    onPaint(p);
}

void Canvas::enterEvent(QEnterEvent*) { if (onMouseEnter) onMouseEnter(); }
void Canvas::leaveEvent(QEvent*) { if (onMouseExit) onMouseExit(); }

void Canvas::keyPressEvent(QKeyEvent* e) {
    if (onKeyDown && onKeyDown(e->text())) { e->accept(); return; }
    QWidget::keyPressEvent(e);
}

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent) {}

void ProgressWheel::showEvent(QShowEvent*) { if (!timer_) timer_ = startTimer(80); }
void ProgressWheel::hideEvent(QHideEvent*) { if (timer_) killTimer(timer_); timer_ = 0; }
void ProgressWheel::timerEvent(QTimerEvent*) { step_ = (step_ + 1) % 12; update(); }

void ProgressWheel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(width() / 2.0, height() / 2.0);
    const double r = qMin(width(), height()) / 2.0 - 1;
    for (int i = 0; i < 12; ++i) {
        const double a = (i * 30.0) * M_PI / 180.0;
        QColor col = palette().color(QPalette::WindowText);
        col.setAlphaF(((i - step_ + 12) % 12 + 1) / 12.0);
        p.setPen(QPen(col, 2));
        p.drawLine(c + QPointF(qCos(a), qSin(a)) * r * 0.45, c + QPointF(qCos(a), qSin(a)) * r);
    }
}
