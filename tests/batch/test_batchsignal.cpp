// SIGTERM and SIGINT during a batch in the real window: the worker stops as with "Arrêter",
// at the next piece of a big file, the files it holds are put in place first, and the
// program quits without a report. A test
// executable of its own, since the program's quit ends every event loop of the process.

#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "app/fncts.h"
#include "engine/conversion.h"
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
        QByteArray gros;
        while (gros.size() < (6 << 20)) gros += kAnsi;
        QStringList files;
        for (int i = 1; i <= 4; ++i) {
            files << dir.filePath(QStringLiteral("%1.txt").arg(i));
            QFile f(files.last());
            const QByteArray& bytes = i == 3 ? gros : kAnsi;
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        }
        // The signal comes while the third file, a big one, is converted in pieces, and the
        // first two wait in the group, not yet in place.
        Engine::setPieceHook([](qint64 k) {
            if (k == 2) ::raise(SIGTERM);
        });
        w->CanvasMultiDD_DropObject(files);
        QEventLoop loop;
        QTimer::singleShot(30000, &loop, [&loop] { loop.exit(99); });
        QCOMPARE(loop.exec(), 128 + SIGTERM);  // the program quit, with the status the signal gives
        Engine::setPieceHook({});

        QVERIFY(!w->ThreadEncod->isRunning() || w->ThreadEncod->wait(10000));
        QVERIFY(Fncts::ArretUrg);
        QCOMPARE(lire(files[0]), kUtf8);
        QCOMPARE(lire(files[1]), kUtf8);
        QVERIFY(lire(files[2]) == gros);
        QCOMPARE(lire(files[3]), kAnsi);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 4);
        QVERIFY(Plat::dialogRecords().isEmpty());  // no report of a stopped batch
        // No worker runs any more: the signals end the program as they always did.
        QVERIFY(endsBy(SIGTERM));
        QVERIFY(endsBy(SIGINT));
    }
};

ORV_TEST_MAIN(TestBatchSignal)
#include "test_batchsignal.moc"
