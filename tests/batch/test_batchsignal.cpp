// SIGTERM and SIGINT during a batch in the real window: the worker stops as with "Arrêter",
// the files it holds are put in place first, and the program quits without a report. A test
// executable of its own, since the program's quit ends every event loop of the process.

#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "app/fncts.h"
#include "batch/batchrun.h"
#include "mainwindow/winmain.h"
#include "testmain.h"
#include "testwindow.h"

namespace {

const QByteArray kAnsi("cr\xe8me\r\n");
const QByteArray kUtf8("cr\xc3\xa8me\r\n");

QByteArray lire(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Whether a child of this process ends by sig when it raises it: what a signal does once
// no worker runs.
bool endsBy(int sig) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::raise(sig);
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == sig;
}

}  // namespace

class TestBatchSignal : public QObject {
    Q_OBJECT
private slots:
    void stopsSettlesAndQuits() {
        // The actions a program starts with, not the test framework's own.
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        WinMain* w = TestWindow::open();
        QVERIFY(w);
        QTRY_VERIFY(Fncts::DrapMenu);
        TestWindow::freshFakes();
        App::instance()->DrapAlertBatch = false;
        w->ThEncodSrc = TextEncoding::byName(u"WindowsANSI");
        w->ThEncodDest = TextEncoding::byName(u"UTF8");
        w->ThDrapMemeEncod = false;
        w->ThLBoxDrap = {false};
        w->ThLBoxRech = {QStringLiteral("WindowsANSI")};
        w->ThLBoxRepl = {QStringLiteral("UTF8")};
        w->PopupEncodSrc->setCurrentIndex(w->PopupEncodSrc->findText(QStringLiteral("WindowsANSI")));
        w->PopupEncodDest->setCurrentIndex(w->PopupEncodDest->findText(QStringLiteral("UTF8")));

        QTemporaryDir dir;
        QStringList files;
        for (int i = 1; i <= 3; ++i) {
            files << dir.filePath(QStringLiteral("%1.txt").arg(i));
            QFile f(files.last());
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(kAnsi) == kAnsi.size());
        }
        // The signal comes while the second file waits in the group, not yet in place.
        Batch::setTestHook([](Batch::Point p, qsizetype i) {
            if (p == Batch::Point::Done && i == 1) ::raise(SIGTERM);
        });
        w->CanvasMultiDD_DropObject(files);
        QEventLoop loop;
        QTimer::singleShot(30000, &loop, [&loop] { loop.exit(99); });
        QCOMPARE(loop.exec(), 128 + SIGTERM);  // the program quit, with the status the signal gives
        Batch::setTestHook({});

        QVERIFY(!w->ThreadEncod->isRunning() || w->ThreadEncod->wait(10000));
        QVERIFY(Fncts::ArretUrg);
        QCOMPARE(lire(files[0]), kUtf8);
        QCOMPARE(lire(files[1]), kUtf8);
        QCOMPARE(lire(files[2]), kAnsi);
        QVERIFY(Plat::dialogRecords().isEmpty());  // no report of a stopped batch
        // No worker runs any more: the signals end the program as they always did.
        QVERIFY(endsBy(SIGTERM));
        QVERIFY(endsBy(SIGINT));
    }
};

ORV_TEST_MAIN(TestBatchSignal)
#include "test_batchsignal.moc"
