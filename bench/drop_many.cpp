// drop_many: drops many files on the batch zone of the real main window (offscreen) and
// measures the time from the drop to the confirmation that asks whether to proceed (which
// is then answered "Annuler": nothing is converted).
//
//   drop_many [COUNT (20000)] [WORK_DIR]
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>

#include "app/app.h"
#include "mainwindow/canvas.h"
#include "window_bench.h"

// Fills a temporary directory with small files, sends their URLs to the zone as a drag enter and a
// drop, and takes the time through a hook on the dialogs. The exit code is 0 only when the queue
// seen at the confirmation held as many files as were dropped.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // A count that is not a number reads as 0 and is raised to 1.
    const int count = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 20000;
    QTemporaryDir tmp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/drop-XXXXXX") : QString());
    if (!tmp.isValid()) return 1;
    WinMain* w = WindowBench::openWindow();
    w->show();
    App::instance()->DrapAlertBatch = true;
    App::instance()->DrapFichTypeAccept = false;

    QList<QUrl> urls;
    urls.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString path = tmp.filePath(QStringLiteral("f%1.txt").arg(i, 5, 10, QLatin1Char('0')));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write("x\r\n") != 3) return 1;
        urls << QUrl::fromLocalFile(path);
    }
    QMimeData data;
    data.setUrls(urls);

    QElapsedTimer t;
    double confirmation = -1;
    qsizetype queued = 0;
    // Installed before the drop is sent. Only the first message sets the time, and the queue is
    // counted here because it is empty again by the end of the wait.
    Plat::setDialogHook([&](const Plat::DialogRecord& r) {
        if (r.kind == Plat::DialogKind::Message && confirmation < 0) {
            confirmation = double(t.nsecsElapsed()) / 1e6;
            queued = w->FichsDD.size();
        }
    });
    Plat::queueDialogAnswer(2);  // "Annuler"
    WindowBench::StallWatch watch;

    QWidget* zone = w->CanvasMultiDD;
    const QPoint at = zone->rect().center();
    // Run from the event loop, so that the watch sees the drop as the loop lives it.
    QTimer::singleShot(0, w, [&] {
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QElapsedTimer e;
        e.start();
        QCoreApplication::sendEvent(zone, &enter);
        std::printf("drag enter over the zone: %.1f ms\n", double(e.nsecsElapsed()) / 1e6);
        // Started after the drag enter, whose cost is printed apart.
        watch.start();
        t.start();
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(zone, &drop);
    });
    // The queue is also empty before the drop, so an empty queue ends the wait only once the
    // confirmation has been seen.
    WindowBench::runUntil([&] { return confirmation >= 0 && w->FichsDD.isEmpty(); });
    std::printf("drop of %d files on the batch zone: confirmation after %.1f ms (%lld files queued), "
                "longest stall %.1f ms\n",
                count, confirmation, static_cast<long long>(queued), watch.longestMs());
    return queued == count ? 0 : 1;
}
