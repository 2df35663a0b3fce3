// Drawing of the batch drop zone. The square and the caption box are drawn at twice the
// zone's pixel density and shown at the zone's size, as on a high-resolution screen.

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "app/fncts.h"
#include "mainwindow/canvas.h"
#include "mainwindow/winmain.h"

namespace {

QImage doubleDensity(int w, int h) {
    QImage im(w, h, QImage::Format_ARGB32_Premultiplied);
    im.fill(Qt::transparent);
    return im;
}

}  // namespace

void WinMain::CanvasMultiDD_Paint(QPainter& g) {
    const int W = CanvasMultiDD->width();
    const int H = CanvasMultiDD->height();
    g.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);

    QImage carre = doubleDensity(2 * W, 2 * H);
    {
        QPainter p(&carre);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 34));
        p.drawRoundedRect(QRectF(0, 0, 2 * W, 2 * H), 8, 8);
        // The 4-pixel border lies inside the square, as the fill does.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 0, 0, 204), 4));
        p.drawRoundedRect(QRectF(2, 2, 2 * W - 4, 2 * H - 4), 6, 6);
    }
    carre.setDevicePixelRatio(2);
    g.drawImage(QPointF(0, 0), carre);

    const QRectF cible(6, 6, W - 12, H - 12);
    const QPixmap icone = x_IconApp_128::IconApp_128();
    if (!icone.isNull()) g.drawPixmap(cible, icone, QRectF(icone.rect()));
    const QPixmap dd = x_DragDrop_128::DragDrop_128();
    if (!dd.isNull()) {
        g.setOpacity(0.9);
        g.drawPixmap(cible, dd, QRectF(dd.rect()));
        g.setOpacity(1.0);
    }

    if (TextCanvDD.isEmpty()) return;
    const int cw = 2 * (W - 6);
    QImage legende = doubleDensity(cw, 150);
    {
        QPainter p(&legende);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 170));
        p.drawRoundedRect(QRectF(0, 0, cw, 150), 8, 8);
        QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        f.setPixelSize(22);
        f.setBold(false);
        p.setFont(f);
        p.setPen(QColor(255, 255, 255, 238));
        const QFontMetricsF fm(f);
        // First baseline one line height below y = 6; what falls below the box is cut.
        const qreal haut = 6 + fm.height() - fm.ascent();
        p.drawText(QRectF(12, haut, 2 * (W - 12), 150 - haut), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   TextCanvDD);
    }
    legende.setDevicePixelRatio(2);
    g.drawImage(QPointF(3, (H - 75) / 2.0), legende);
}
