/*
 * Forwards widget events to handlers stored as std::function members, so a window can draw on a
 * canvas, take keys and receive files without subclassing. A canvas calls its handler directly; a
 * drop zone watches another widget through an event filter, tests the drag on entry and passes the
 * dropped paths on later through the event loop. The busy wheel runs on its own, with a timer that
 * lives only while it is visible.
 */
#include "mainwindow/canvas.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QtMath>

#include "platform/localpath.h"

Canvas::Canvas(QWidget* parent) : QWidget(parent) {}

void Canvas::paintEvent(QPaintEvent*) {
    if (!onPaint) return;
    QPainter p(this);
    onPaint(p);
}

void Canvas::enterEvent(QEnterEvent*) { if (onMouseEnter) onMouseEnter(); }
void Canvas::leaveEvent(QEvent*) { if (onMouseExit) onMouseExit(); }

// Keys reach the handlers as the classic one-character key codes: the arrows carry no text in Qt.
static QString keyText(const QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Left: return QString(QChar(28));
        case Qt::Key_Right: return QString(QChar(29));
        case Qt::Key_Up: return QString(QChar(30));
        case Qt::Key_Down: return QString(QChar(31));
        default: return e->text();
    }
}

// A key that the handler does not take goes on to QWidget, which ignores it so that the parent
// widget can still see it.
void Canvas::keyPressEvent(QKeyEvent* e) {
    if (onKeyDown && onKeyDown(keyText(e))) { e->accept(); return; }
    QWidget::keyPressEvent(e);
}

// The watched widget is also the parent, so it deletes this filter along with itself.
DropZone::DropZone(QWidget* zone) : QObject(zone), zone_(zone) { zone->installEventFilter(this); }

void DropZone::AcceptFileDrop(const QStringList& extensions) {
    extensions_ = extensions;
    zone_->setAcceptDrops(true);
}

bool DropZone::acceptable(const QMimeData* data) const {
    if (!data->hasUrls()) return false;
    if (extensions_.isEmpty()) return true;
    // An item without a local path is "" here and is skipped, so it can never satisfy an
    // extension.
    for (const QString& item : Items(data))
        for (const QString& ext : extensions_)
            if (!item.isEmpty() && item.endsWith(ext, Qt::CaseInsensitive)) return true;
    return false;
}

QStringList DropZone::Items(const QMimeData* data, QList<int>* unreadable) {
    QStringList out;
    if (!data) return out;
    const QList<QUrl> urls = data->urls();
    out.reserve(urls.size());
    for (const QUrl& u : urls) {
        const std::optional<QString> path = Plat::localPath(u);
        // The size before the append is the position this item is about to get. A web link, an
        // unnameable file and a good file give "", "" and the path, with unreadable holding only
        // 1.
        if (!path && u.isLocalFile() && unreadable) unreadable->append(int(out.size()));
        out.append(path.value_or(QString()));
    }
    return out;
}

bool DropZone::eventFilter(QObject* watched, QEvent* event) {
    if (watched != zone_) return false;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* e = static_cast<QDragEnterEvent*>(event);
        // The handler is asked only about drags that passed the extension test; its true means
        // refusal.
        if (!acceptable(e->mimeData()) || (onDragEnter && onDragEnter(Items(e->mimeData())))) {
            e->ignore();
        } else {
            e->acceptProposedAction();
        }
        return true;
    }
    // Qt sends moves only after the entry was accepted, so the test is not repeated here.
    case QEvent::DragMove:
        static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::DragLeave:
        if (onDragExit) onDragExit();
        return true;
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        e->acceptProposedAction();
        // The handler may open modal dialogs: it runs after the drop is over, so the file
        // manager that sent the drag is not kept waiting.
        if (onDrop) {
            QList<int> unreadable;
            QStringList items = Items(e->mimeData(), &unreadable);
            // The paths are extracted beforehand because the mime data is only good during the
            // event. With this as context, the call is dropped if the zone is destroyed first, and
            // onDrop is tested again because it may have been cleared meanwhile.
            QMetaObject::invokeMethod(
                this,
                [this, items = std::move(items), unreadable = std::move(unreadable)] {
                    if (onDrop) onDrop(items, unreadable);
                },
                Qt::QueuedConnection);
        }
        return true;
    }
    default:
        return false;
    }
}

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent) {}

// A timer id of 0 means that none is running, so repeated show events do not start a second one.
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
        // Opacity rises from 1/12 at spoke step_ to full at the spoke just before it. With step_
        // 3, spoke 3 gets 1/12 and spoke 2 gets (2 - 3 + 12) % 12 + 1 = 12, so 12/12. Adding 12
        // keeps the remainder from going negative.
        col.setAlphaF(((i - step_ + 12) % 12 + 1) / 12.0);
        p.setPen(QPen(col, 2));
        p.drawLine(c + QPointF(qCos(a), qSin(a)) * r * 0.45, c + QPointF(qCos(a), qSin(a)) * r);
    }
}
