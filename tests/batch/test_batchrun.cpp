// One run of the batch worker over real files, without a window: what happens to one file
// for each case of the worker's table, and what a run hands back.

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/localisation.h"
#include "batch/batchlookup.h"
#include "batch/batchrun.h"
#include "platform/filereplace.h"
#include "testfiles.h"
#include "testfilesystems.h"
#include "testmain.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

// A child forked from the tests has only the thread that forked it: what glib keeps for the
// other threads of the process (the event loop of a Qt thread) is found by nobody there, and
// would be reported as leaked when the child ends by exit().
extern "C" const char* __lsan_default_suppressions() { return "leak:libglib-2.0.so\n"; }
#endif

namespace {

const QDateTime kAncienne(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);

InterfaceTh reglages(const QString& src, const QString& dest) {
    InterfaceTh th;
    th.ThEncodSrc = TextEncoding::byName(src);
    th.ThEncodDest = TextEncoding::byName(dest);
    th.ThDrapMemeEncod = th.ThEncodSrc == th.ThEncodDest;
    th.ThDrapConsvDates = true;
    th.ThLBoxDrap = {false};
    th.ThLBoxRech = {src};
    th.ThLBoxRepl = {dest};
    return th;
}

void ecrire(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
    f.close();
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(kAncienne, QFileDevice::FileModificationTime));
}

QByteArray lire(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QDateTime dateModif(const QString& path) { return QFileInfo(path).lastModified().toUTC(); }

// A batch run on a thread of its own, as the window's worker runs it. It is stopped and
// waited for when it goes, whatever the test met before.
class Running {
public:
    explicit Running(const Batch::Job& job)
        : job_(job), thread_([this] {
              result_ = Batch::Run(job_, stop_);
              ended_ = true;
          }) {}
    ~Running() { stop(); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    // "Arrêter": stops the batch and waits for its end.
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // "Arrêter", and whether the batch then ends within ms. When it does not, it is held up
    // where no stop reaches it: the caller lets it go on (a mount answers) before this goes.
    bool stopWithin(int ms) {
        stop_ = true;
        for (QDeadlineTimer left(ms); !ended_ && !left.hasExpired();) QThread::msleep(5);
        return ended_;
    }
    // Waits up to ms for the batch to end by itself, then stops it if it did not.
    bool endsWithin(int ms) {
        for (QDeadlineTimer left(ms); !ended_ && !left.hasExpired();) QThread::msleep(10);
        const bool ended = ended_;
        stop();
        return ended;
    }
    // Once it ended or was stopped.
    const Batch::Result& result() const { return result_; }

private:
    const Batch::Job job_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    Batch::Result result_;
    std::thread thread_;  // last: it uses the rest
};

// A batch stopped some time after its start: the mounts its entries go to (by their number
// among the mounts of the test, each entry after the other in turn), its files on each, and
// the milliseconds before its stop.
struct Lot {
    Lot() = default;
    Lot(QList<int> m, int e, int s, QString v = {}) : mounts(std::move(m)), each(e), stopAfter(s), via(std::move(v)) {}
    QList<int> mounts;
    int each = 0;
    int stopAfter = 0;
    // How its files are reached: "" on the mount itself, "sub" on a file system mounted in a
    // folder of the mount, "bind" through a bind mount of the mount.
    QString via;
};

}  // namespace

Q_DECLARE_METATYPE(Lot)

class TestBatchRun : public QObject {
    Q_OBJECT
private slots:
    void unFichier_data();
    void unFichier();
    void queueHandsBack();
    void stopBeforeFirstFile();
    void queueBeyond16Bits();
    void sameFileOnce_data();
    void sameFileOnce();
    void linkPointedElsewhere_data();
    void linkPointedElsewhere();
    void stepsAskTheirMounts();
    void linkChains_data();
    void linkChains();
    void hungMount_data();
    void hungMount();
    void hungMountAfterStop_data();
    void hungMountAfterStop();
    void onceThroughHungMount_data();
    void onceThroughHungMount();
    void staleAnswers_data();
    void staleAnswers();
    void hungMountThreadsBounded();
    void hungMountsThreadLimits_data();
    void hungMountsThreadLimits();
    void failureWhenPuttingInPlace();
    void changedMeanwhile_data();
    void changedMeanwhile();
    void changedWithinTheTick_data();
    void changedWithinTheTick();
    void keepsDateToTheNanosecond();
    void killedWithoutUnnamedFiles();
    void exitWhileLookupReturns_data();
    void exitWhileLookupReturns();
    void resume_data();
    void resume();
};

// Outcome "": the run ends without a report; otherwise the report's message.
void TestBatchRun::unFichier_data() {
    QTest::addColumn<bool>("pieces");  // the road of a big file, taken by a small one
    QTest::addColumn<QString>("src");
    QTest::addColumn<QString>("dest");
    QTest::addColumn<QString>("eol");
    QTest::addColumn<QStringList>("rule");  // search, replacement (row 1, case-sensitive)
    QTest::addColumn<bool>("force");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QByteArray>("after");

    const QString lect = Localisation::Txt_ErreurLectFich();
    const QString ecr = Localisation::Txt_ErreurEcritFich();
    const QString enc = Localisation::Txt_ErreurEncodFich();
    const QStringList none;

    for (const bool pieces : {false, true}) {
        const auto row = [pieces](const char* name) -> QTestData& {
            return QTest::addRow("%s%s", name, pieces ? " (in pieces)" : "") << pieces;
        };
        row("other encoding: rewritten")
            << "WindowsANSI" << "UTF8" << "" << none << false << QByteArray("caf\xe9\r\n") << ""
            << QByteArray("caf\xc3\xa9\r\n");
        row("same row, nothing changes: untouched")
            << "WindowsANSI" << "WindowsANSI" << "" << none << false << QByteArray("caf\xe9\r\n") << ""
            << QByteArray("caf\xe9\r\n");
        row("same row, line endings change: rewritten")
            << "WindowsANSI" << "WindowsANSI" << "\n" << none << false << QByteArray("a\r\nb\rc") << ""
            << QByteArray("a\nb\nc");
        row("same row, change of letter case only: rewritten")
            << "UTF8" << "UTF8" << "" << QStringList{"abc", "ABC"} << false << QByteArray("abc") << ""
            << QByteArray("ABC");
        row("empty file, other encoding: untouched")
            << "WindowsANSI" << "UTF16" << "" << none << false << QByteArray() << "" << QByteArray();
        row("invalid, not forced: encoding failure")
            << "WindowsANSI" << "UTF8" << "" << none << false << QByteArray("a\x81z") << enc << QByteArray("a\x81z");
        row("invalid, forced: cleaned and written")
            << "WindowsANSI" << "UTF8" << "" << none << true << QByteArray("a\x81z\xe9") << ""
            << QByteArray("az\xc3\xa9");
        row("nothing but invalid bytes, not forced: encoding failure")
            << "WindowsANSI" << "UTF8" << "" << none << false << QByteArray("\x81\x8d") << enc << QByteArray("\x81\x8d");
        row("nothing but invalid bytes, forced: nothing to write")
            << "WindowsANSI" << "UTF8" << "" << none << true << QByteArray("\x81\x8d") << ecr << QByteArray("\x81\x8d");
        row("invalid with rules, not forced: encoding failure")
            << "WindowsANSI" << "UTF8" << "" << QStringList{"z", "Z"} << false << QByteArray("a\x81z") << enc
            << QByteArray("a\x81z");
        row("invalid with rules, forced: cleaned and written")
            << "WindowsANSI" << "UTF8" << "" << QStringList{"z", "Z"} << true << QByteArray("a\x81z") << ""
            << QByteArray("aZ");
        row("rules leave nothing: write failure")
            << "UTF8" << "UTF8" << "" << QStringList{"abc", ""} << false << QByteArray("abc") << ecr
            << QByteArray("abc");
        row("a character the destination cannot hold: encoding failure")
            << "UTF8" << "ISOLatin1" << "" << none << false << QByteArray("1\r\n2 \xe2\x82\xac") << enc
            << QByteArray("1\r\n2 \xe2\x82\xac");
        row("no converter, not forced: encoding failure")
            << "MacArmenian" << "UTF8" << "" << none << false << QByteArray("abc") << enc << QByteArray("abc");
        row("no converter, forced: write failure")
            << "MacArmenian" << "UTF8" << "" << none << true << QByteArray("abc") << ecr << QByteArray("abc");
        row("a folder: read failure")
            << "UTF8" << "UTF16" << "" << none << false << QByteArray() << lect << QByteArray();
    }
}

void TestBatchRun::unFichier() {
    QFETCH(bool, pieces);
    QFETCH(QString, src);
    QFETCH(QString, dest);
    QFETCH(QString, eol);
    QFETCH(QStringList, rule);
    QFETCH(bool, force);
    QFETCH(QByteArray, before);
    QFETCH(QString, failure);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    const bool folder = QByteArray(QTest::currentDataTag()).startsWith("a folder");
    const QString path = dir.filePath(QStringLiteral("f.txt"));
    if (folder) QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("f.txt")));
    else ecrire(path, before);

    Batch::Job job;
    job.th = reglages(src, dest);
    job.th.ThPopEoF = eol;
    if (!rule.isEmpty()) {
        job.th.ThDrapRechRemp = true;
        job.th.ThDrapCasseSbl = true;
        job.th.ThLBoxDrap << true;
        job.th.ThLBoxRech << rule.at(0);
        job.th.ThLBoxRepl << rule.at(1);
    }
    job.queue = {path};
    job.force = force;
    if (pieces) job.piecesFrom = 0;
    std::atomic<bool> stop{false};
    const Batch::Result r = Batch::Run(job, stop);

    if (failure.isEmpty()) {
        QVERIFY2(r.alert.isEmpty(), qPrintable(r.alert.join(QLatin1Char('|'))));
        QCOMPARE(r.handled, 0);
        QVERIFY(!stop);
    } else {
        // Under the name of a file the destination cannot hold: the character and its line.
        const bool character = QByteArray(QTest::currentDataTag()).startsWith("a character");
        const QString name = character ? QStringLiteral("f.txt\r\nLe caractère « € » (U+20AC) de la ligne 2 n'existe pas dans l'encodage de destination.") : QStringLiteral("f.txt");
        QCOMPARE(r.alert, (QStringList{failure, name}));
        QCOMPARE(r.handled, 1);
        QVERIFY(stop);
    }
    if (folder) return;
    QCOMPARE(lire(path), after);
    QCOMPARE(dateModif(path), kAncienne);
    QVERIFY(r.haveDates);
    QCOMPARE(r.dates.modified.toUTC(), kAncienne);
}

// The first failure stops the walk: the entries handled leave, the rest stay untouched.
void TestBatchRun::queueHandsBack() {
    QTemporaryDir dir;
    QStringList queue;
    for (int i = 1; i <= 5; ++i) {
        queue << dir.filePath(QStringLiteral("%1.txt").arg(i));
        if (i != 3) ecrire(queue.last(), QByteArray("\xe9t\xe9"));
    }
    Batch::Job job;
    job.th = reglages(QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
    job.queue = queue;
    std::atomic<bool> stop{false};
    const Batch::Result r = Batch::Run(job, stop);
    QCOMPARE(r.alert, (QStringList{Localisation::Txt_ErreurLectFich(), QStringLiteral("3.txt")}));
    QCOMPARE(r.handled, 3);
    QCOMPARE(lire(queue[0]), QByteArray("\xc3\xa9t\xc3\xa9"));
    QCOMPARE(lire(queue[1]), QByteArray("\xc3\xa9t\xc3\xa9"));
    QCOMPARE(lire(queue[3]), QByteArray("\xe9t\xe9"));
    QCOMPARE(dateModif(queue[4]), kAncienne);
}

// A stop already requested is seen once the first file is read: nothing is written and
// nothing is reported.
void TestBatchRun::stopBeforeFirstFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    ecrire(path, QByteArray("\xe9"));
    Batch::Job job;
    job.th = reglages(QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
    job.queue = {path, path};
    std::atomic<bool> stop{true};
    const Batch::Result r = Batch::Run(job, stop);
    QVERIFY(r.alert.isEmpty());
    QCOMPARE(r.handled, 0);
    QCOMPARE(lire(path), QByteArray("\xe9"));
}

// Positions past 32,767: the failure at the last of 40,000 entries is found and counted.
void TestBatchRun::queueBeyond16Bits() {
    QTemporaryDir dir;
    const QString vide = dir.filePath(QStringLiteral("vide.txt"));
    ecrire(vide, QByteArray());
    Batch::Job job;
    job.th = reglages(QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
    job.queue = QStringList(39999, vide) << dir.filePath(QStringLiteral("absent.txt"));
    std::atomic<bool> stop{false};
    const Batch::Result r = Batch::Run(job, stop);
    QCOMPARE(r.handled, 40000);
    QCOMPARE(r.alert.value(1), QStringLiteral("absent.txt"));
}

// A file met again in the queue, by its name or through a link, is converted once: the
// later entries count as handled. Also when the group put its conversion in place between
// the two entries (the file then has a new inode).
void TestBatchRun::sameFileOnce_data() {
    QTest::addColumn<QString>("again");  // how the second entry names the file
    QTest::addColumn<int>("between");    // other files queued between the two entries
    QTest::newRow("same name") << "a.txt" << 1;
    QTest::newRow("a link to it") << "lien.txt" << 1;
    QTest::newRow("a link, after the group was put in place") << "lien.txt" << 1000;
}

void TestBatchRun::sameFileOnce() {
    QFETCH(QString, again);
    QFETCH(int, between);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    ecrire(path, QByteArray("cr\xe8me"));
    QVERIFY(QFile::link(path, dir.filePath(QStringLiteral("lien.txt"))));
    Batch::Job job;
    job.th = reglages(QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
    job.queue << path;
    for (int i = 0; i < between; ++i) {
        job.queue << dir.filePath(QStringLiteral("o%1.txt").arg(i));
        ecrire(job.queue.last(), QByteArray("\xe9"));
    }
    job.queue << dir.filePath(again);
    std::atomic<bool> stop{false};
    const Batch::Result r = Batch::Run(job, stop);
    QVERIFY(r.alert.isEmpty());
    QCOMPARE(lire(path), QByteArray("cr\xc3\xa8me"));
    QCOMPARE(lire(job.queue.at(1)), QByteArray("\xc3\xa9"));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("lien.txt"))).isSymLink());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), between + 2);
}

// A link queued twice, pointed by another program at another file once its first entry was
// converted: the second entry leads to that other file, which is converted too. (Through a
// link to a folder, the first file's replacement would go where the path now leads, to the
// other file: it is refused there, and reported.)
void TestBatchRun::linkPointedElsewhere_data() {
    QTest::addColumn<QString>("entry");  // the entry queued twice, in the folder
    QTest::addColumn<QString>("first");  // where its link leads first, and then
    QTest::addColumn<QString>("then");
    QTest::newRow("a link to the file") << "lnk" << "e/a.txt" << "f/a.txt";
    QTest::newRow("a relative link to the file") << "lnk" << "e/../e/a.txt" << "f/a.txt";
}

void TestBatchRun::linkPointedElsewhere() {
    QFETCH(QString, entry);
    QFETCH(QString, first);
    QFETCH(QString, then);
    QTemporaryDir dir;
    const QDir d(dir.path());
    QVERIFY(d.mkdir(QStringLiteral("e")) && d.mkdir(QStringLiteral("f")));
    for (const char* n : {"e/a.txt", "f/a.txt"}) ecrire(d.filePath(QLatin1String(n)), QByteArray("cr\xe8me"));
    const QString link = d.filePath(entry.section(QLatin1Char('/'), 0, 0));
    QVERIFY(QFile::link(first, link));
    Batch::Job job;
    job.th = reglages(QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
    job.queue = {d.filePath(entry), d.filePath(entry)};
    bool pointed = false;
    Batch::setTestHook([&](Batch::Point p, qsizetype i) {
        if (p == Batch::Point::Done && i == 0) pointed = QFile::remove(link) && QFile::link(then, link);
    });
    std::atomic<bool> stop{false};
    const Batch::Result r = Batch::Run(job, stop);
    Batch::setTestHook({});
    QVERIFY(pointed);
    QVERIFY2(r.alert.isEmpty(), qPrintable(r.alert.join(u" / ")));
    for (const char* n : {"e/a.txt", "f/a.txt"})
        QVERIFY2(lire(d.filePath(QLatin1String(n))) == QByteArray("cr\xc3\xa8me"), n);
}

// Which mount each step of a lookup asks, as the kernel asks it: a name is looked up by the
// file system of its folder (a step onto a mount point included), a path that ends at a folder
// ends with a look at that folder by its own file system, links are followed (".." in them as
// the system takes it, out of a mount's root), and mounts made after the lookups began are
// known. The steps that lead to the test's folder T come first, and are left out here but
// where the walk keeps T from the last path.
void TestBatchRun::stepsAskTheirMounts() {
    if (::geteuid() != 0) QSKIP("mounting needs root");
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        QSKIP("no mount namespace of its own");
    QTemporaryDir dir;
    const QString t = dir.path();
    Batch::StepTrace steps;  // before the mounts: all are made after it began
    const QByteArray tb = QFile::encodeName(t);
    TestFileSystems::Mounts mounts;
    QVERIFY(mounts.tmpfs(t));
    const QDir d(t);
    for (const char* n : {"m", "n", "d", "late"}) QVERIFY(d.mkdir(QLatin1String(n)));
    for (const char* n : {"m", "n"}) QVERIFY(mounts.tmpfs(d.filePath(QLatin1String(n))));
    for (const char* n : {"a.txt", "m/h.txt", "n/h.txt"}) ecrire(d.filePath(QLatin1String(n)), "x");
    QVERIFY(QFile::link(QStringLiteral("m"), d.filePath(QStringLiteral("lm"))));
    QVERIFY(QFile::link(QStringLiteral("../n"), d.filePath(QStringLiteral("m/up"))));
    QVERIFY(QFile::link(QStringLiteral("../m"), d.filePath(QStringLiteral("d/rel"))));
    QVERIFY(QFile::link(d.filePath(QStringLiteral("m")), d.filePath(QStringLiteral("labs"))));
    
    const int depth = int(t.count(QLatin1Char('/')));  // the steps to T
    const struct {
        const char* path;    // in T
        const char* mounts;  // each step's mount: T or one mounted in it
        bool mountLate;      // T/late is mounted just before
    } cases[] = {
        // Each path's folder differs from the last one's, but in the last case.
        {"a.txt", "T T", false},                  // a file: its lookup, its attributes
        {"m/h.txt", "T m m", false},              // onto a mount point: asked of T
        {"m", "T T m", false},                    // ends at a mount point: then at its root
        {"m/.", "T m", false},
        {"lm/h.txt", "T T T m m", false},         // a relative link to a mount point
        {"m/", "T m", false},
        {"m/up/h.txt", "T m m m T n n", false},   // a link in m through ".." to n
        {"m/..", "T m T", false},                 // out of m's root: asked of m, ends in T
        {"d/rel/h.txt", "T T T T T m m", false},  // a link in d through ".." to m
        {"late/h.txt", "T late late", true},      // a mount made since the last path
        {"late/h.txt", "late late", false},       // the folder of the last path, kept
    };
    QString previous;
    for (const auto& c : cases) {
        if (c.mountLate) {
            QVERIFY(mounts.tmpfs(d.filePath(QStringLiteral("late"))));
            ecrire(d.filePath(QStringLiteral("late/h.txt")), "x");
        }
        const QString path = d.filePath(QLatin1String(c.path));
        const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')));
        QList<QByteArray> got = steps.walk(path);
        const int before = folder == previous ? 0 : depth;  // the folder of the last path is kept
        previous = folder;
        QVERIFY2(got.size() >= before, c.path);
        QStringList named;
        for (const QByteArray& m : got.mid(before))
            named << (m == tb ? QStringLiteral("T") : m.startsWith(tb + '/') ? QFile::decodeName(m.mid(tb.size() + 1)) : QFile::decodeName(m));
        QCOMPARE(named.join(u' '), QString::fromLatin1(c.mounts));
    }
    // An absolute link to m: its target is walked from the root, and the steps to T come again.
    const QList<QByteArray> absolute = steps.walk(d.filePath(QStringLiteral("labs/h.txt")));
    const QByteArray mb = QFile::encodeName(d.filePath(QStringLiteral("m")));
    QCOMPARE(absolute.size(), 2 * depth + 5);
    QCOMPARE(absolute.mid(depth, 2), (QList<QByteArray>{tb, tb}));
    QCOMPARE(absolute.mid(2 * depth + 2), (QList<QByteArray>{tb, mb, mb}));
}

// An entry reached through a chain of links is looked up as the system opens it: as many links
// as the system follows (40) lead to the file, which is converted; one more, or a loop, leads
// nowhere, and the entry is reported as unreadable once the files before it are converted.
// The lookup gives up where the system does: a chain one link too long that ends on a mount
// that does not answer is reported at once, without a look at that mount. A lookup that did
// not give up would hold the batch up (a loop, or the mount) until it is stopped.
void TestBatchRun::linkChains_data() {
    QTest::addColumn<int>("links");  // 0: a link to itself
    QTest::addColumn<bool>("onHungMount");  // the last link leads to a mount that does not answer
    QTest::addColumn<bool>("converted");
    // The chain leads to a folder e, and the entries are l1/g.txt, a file, then l1/f.txt, a
    // link to the file (one link more than the chain): the folder's links count with it.
    QTest::addColumn<bool>("toFolder");
    QTest::newRow("40 links") << 40 << false << true << false;
    QTest::newRow("41 links") << 41 << false << false << false;
    QTest::newRow("41 links, to a mount that does not answer") << 41 << true << false << false;
    QTest::newRow("40 links to its folder, and the file's own, to a mount that does not answer")
        << 40 << true << false << true;
    QTest::newRow("a loop") << 0 << false << false << false;
}

void TestBatchRun::linkChains() {
    QFETCH(int, links);
    QFETCH(bool, onHungMount);
    QFETCH(bool, converted);
    QFETCH(bool, toFolder);
    std::optional<TestFileSystems::HungMount> hung;
    if (onHungMount) {
        hung.emplace();
        if (!hung->skipReason().isEmpty()) QSKIP(qPrintable(hung->skipReason()));
        ecrire(QDir(hung->source()).filePath(QStringLiteral("f.txt")), QByteArray("cr\xe8me"));
    }
    QTemporaryDir dir;
    const QString a = dir.filePath(toFolder ? QStringLiteral("e/g.txt") : QStringLiteral("a.txt"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("e")));
    const QString file = onHungMount ? QDir(hung->mountPoint()).filePath(QStringLiteral("f.txt")) : dir.filePath(QStringLiteral("f.txt"));
    ecrire(a, QByteArray("\xe9t\xe9"));
    if (!onHungMount) ecrire(file, QByteArray("cr\xe8me"));
    // l1 -> l2 -> ... -> lN -> f.txt, every other link by a relative target through a folder.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("d")));
    const auto link = [&](int k) { return dir.filePath(QStringLiteral("l%1").arg(k)); };
    if (links == 0) {
        QVERIFY(QFile::link(link(1), link(1)));
    } else {
        for (int k = 1; k <= links; ++k) {
            const QString last = toFolder ? dir.filePath(QStringLiteral("e")) : file;
            const QString target = k == links ? last : k % 2 ? QStringLiteral("d/../l%1").arg(k + 1) : link(k + 1);
            QVERIFY(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link(k)).constData()) == 0);
        }
    }
    Batch::Job job;
    job.th = reglages(QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
    job.queue = {a, link(1)};
    if (toFolder) {
        QVERIFY(QFile::link(file, dir.filePath(QStringLiteral("e/f.txt"))));
        job.queue = {link(1) + QStringLiteral("/g.txt"), link(1) + QStringLiteral("/f.txt")};
    }
    Running batch(job);
    const bool ended = batch.endsWithin(10000);
    if (hung) hung->resume();
    QVERIFY2(ended, "the lookup of the chain held the batch up until it was stopped");
    const Batch::Result& r = batch.result();
    QCOMPARE(lire(a), QByteArray("\xc3\xa9t\xc3\xa9"));
    if (converted) {
        QVERIFY2(r.alert.isEmpty(), qPrintable(r.alert.join(u" / ")));
        QCOMPARE(lire(file), QByteArray("cr\xc3\xa8me"));
    } else {
        QCOMPARE(r.alert, (QStringList{Localisation::Txt_ErreurLectFich(), toFolder ? QStringLiteral("f.txt") : QStringLiteral("l1")}));
        QCOMPARE(r.handled, 2);
        QCOMPARE(lire(file), QByteArray("cr\xe8me"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(Batch::lookupThreads(), 0, 10000);
}

// The second entry is on a mount that does not answer (a FUSE server stopped, as a network
// server gone): it holds up the batch's turn at it, and only that. The file before it is
// converted meanwhile, and a file queued again after it, by its name and through a link, is
// still converted once: also where the kernel forgot the files meanwhile on a file system
// that then numbers them anew (exFAT through FUSE). Once the mount answers the rest is
// converted; a stop while the batch waits for it ends the batch at once. No thread is left
// waiting on the mount once it answers.
void TestBatchRun::hungMount_data() {
    using TestFileSystems::Kind;
    QTest::addColumn<int>("kind");       // where the other files are
    QTest::addColumn<bool>("forget");    // the kernel forgets the files while the batch waits
    QTest::addColumn<bool>("stopped");   // a stop while it waits, before the mount answers
    QTest::addRow("%s, the mount answers again", TestFileSystems::name(Kind::Temp)) << int(Kind::Temp) << false << false;
    QTest::addRow("%s, files forgotten, the mount answers again", TestFileSystems::name(Kind::ExfatFuse))
        << int(Kind::ExfatFuse) << true << false;
    QTest::addRow("%s, a stop while it waits", TestFileSystems::name(Kind::Temp)) << int(Kind::Temp) << false << true;
}

void TestBatchRun::hungMount() {
    QFETCH(int, kind);
    QFETCH(bool, forget);
    QFETCH(bool, stopped);
    // First: the folders below are mounted in its mount namespace.
    TestFileSystems::HungMount hung;
    if (!hung.skipReason().isEmpty()) QSKIP(qPrintable(hung.skipReason()));
    TestFileSystems::Folder fs{TestFileSystems::Kind(kind)};
    if (!fs.ok()) QSKIP(qPrintable(fs.why()));
    QTemporaryDir links;
    const QString a = QDir(fs.path()).filePath(QStringLiteral("a.txt"));
    const QString c = QDir(fs.path()).filePath(QStringLiteral("c.txt"));
    // Put there past the mount: the kernel knows nothing of it, and asks the server.
    const QString b = QDir(hung.mountPoint()).filePath(QStringLiteral("b.txt"));
    ecrire(a, QByteArray("cr\xe8me"));
    ecrire(QDir(hung.source()).filePath(QStringLiteral("b.txt")), QByteArray("\xe9t\xe9"));
    ecrire(c, QByteArray("\xe9t\xe9"));
    const QString lien = links.filePath(QStringLiteral("lien.txt"));
    QVERIFY(QFile::link(a, lien));

    Batch::Job job;
    job.th = reglages(QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
    job.queue = {a, b, c, lien, a};
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    Batch::Result r;
    std::thread worker([&] {
        r = Batch::Run(job, stop);
        ended = true;
    });
    // Not a measure of speed: held up by the mount, a would not be converted before it answers.
    bool before = false;
    for (int k = 0; k < 400 && !before; ++k) {
        QThread::msleep(50);
        before = lire(a) == QByteArray("cr\xc3\xa8me");
    }
    bool forgotten = false;
    if (before && forget) {
        forgotten = TestFileSystems::Folder::forgetFiles();
        QThread::msleep(100);  // the worker still waits for b
    }
    const QByteArray cMeanwhile = lire(c);
    bool endedHeld = false;
    if (stopped) {
        stop = true;
        for (int k = 0; k < 400 && !ended; ++k) QThread::msleep(50);
        endedHeld = ended;
    }
    hung.resume();
    worker.join();
    QVERIFY2(before, "the file before the entry on the mount was held up");
    if (forget && !forgotten) QSKIP("the kernel may not be asked to forget files here");
    QCOMPARE(cMeanwhile, QByteArray("\xe9t\xe9"));
    QVERIFY(r.alert.isEmpty());
    QCOMPARE(r.handled, 0);
    QCOMPARE(lire(a), QByteArray("cr\xc3\xa8me"));
    QVERIFY(QFileInfo(lien).isSymLink());
    if (stopped) {
        QVERIFY2(endedHeld, "the stop waited for the mount");
        QCOMPARE(lire(b), QByteArray("\xe9t\xe9"));
        QCOMPARE(lire(c), QByteArray("\xe9t\xe9"));
    } else {
        QCOMPARE(lire(b), QByteArray("\xc3\xa9t\xc3\xa9"));
        QCOMPARE(lire(c), QByteArray("\xc3\xa9t\xc3\xa9"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(Batch::lookupThreads(), 0, 10000);
}

// Batches stopped while their lookups wait on a mount that does not answer hold up only the
// entries whose lookups go through that mount: a later batch of local files is converted in
// its turn while the mount still does not answer. Also where the earlier entry reached the
// mount only through links in a local folder (a relative one through ".." among them), where
// its lookups and local ones came in turn, after many batches stopped as soon as they began,
// where the entry ends at the mount's root (".", "..", a trailing slash), and where the mount
// was made in a local folder while the batch was looked up. Every stop returns at once, and
// the threads left waiting on the mount stay few.
void TestBatchRun::hungMountAfterStop_data() {
    // The entries of each earlier batch: "F/..." in a local folder F, "M/..." on the mount M.
    // In F, lnk -> M, l1 -> l2 -> M, lsub -> M/sub, lroot -> M, d/rel -> ../<...>/M (relative,
    // through ".."); F/m is a local folder.
    QTest::addColumn<QStringList>("queue");
    QTest::addColumn<int>("batches");
    QTest::addColumn<int>("stopFrom");  // each is stopped from that many ms after its start
    QTest::addColumn<int>("stopTo");    // to that many
    // -1, or M is mounted on F/m (a bind mount) that many ms after the first batch's start,
    // the queue then led by 200,000 entries of one local file: they are looked up meanwhile.
    QTest::addColumn<int>("mountAfter");
    QStringList onM, inTurn;
    for (int k = 0; k < 40; ++k) {
        if (k < 12) onM << QStringLiteral("M/h%1.txt").arg(k);
        inTurn << QStringLiteral("M/h%1.txt").arg(k) << QStringLiteral("F/l%1.txt").arg(k);
    }
    QTest::newRow("a link to the mount") << QStringList{"F/lnk/h.txt"} << 1 << 1500 << 1500 << -1;
    QTest::newRow("a link to a link to the mount") << QStringList{"F/l1/h.txt"} << 1 << 1500 << 1500 << -1;
    QTest::newRow("a link to a folder in the mount") << QStringList{"F/lsub/h.txt"} << 1 << 1500 << 1500 << -1;
    QTest::newRow("a relative link through ..") << QStringList{"F/d/rel/h.txt"} << 1 << 1500 << 1500 << -1;
    QTest::newRow("files on the mount") << onM << 1 << 1500 << 1500 << -1;
    QTest::newRow("files on the mount and local files in turn") << inTurn << 1 << 2000 << 2000 << -1;
    QTest::newRow("40 batches stopped as soon as they began") << onM << 40 << 5 << 30 << -1;
    QTest::newRow("the mount's root: M/.") << QStringList{"M/."} << 1 << 1500 << 1500 << -1;
    QTest::newRow("the mount's root: M/") << QStringList{"M/"} << 1 << 1500 << 1500 << -1;
    QTest::newRow("the mount's root: M/..") << QStringList{"M/.."} << 1 << 1500 << 1500 << -1;
    QTest::newRow("the mount's root through a link: F/lroot/.") << QStringList{"F/lroot/."} << 1 << 1500 << 1500 << -1;
    QTest::newRow("a mount made in a local folder meanwhile") << QStringList{"F/m/h.txt"} << 1 << 2500 << 2500 << 20;
}

void TestBatchRun::hungMountAfterStop() {
    QFETCH(QStringList, queue);
    QFETCH(int, batches);
    QFETCH(int, stopFrom);
    QFETCH(int, stopTo);
    QFETCH(int, mountAfter);
    TestFileSystems::HungMount hung;
    if (!hung.skipReason().isEmpty()) QSKIP(qPrintable(hung.skipReason()));
    QTRY_COMPARE_WITH_TIMEOUT(Batch::lookupThreads(), 0, 10000);
    QTemporaryDir local;
    const QDir f(local.path()), m(hung.mountPoint()), src(hung.source());
    const QByteArray ansi("\xe9t\xe9"), utf8("\xc3\xa9t\xc3\xa9");
    // Put there past the mount: the kernel knows nothing of them, and asks the server.
    QVERIFY(src.mkdir(QStringLiteral("sub")));
    ecrire(src.filePath(QStringLiteral("sub/h.txt")), ansi);
    ecrire(src.filePath(QStringLiteral("h.txt")), ansi);
    for (int k = 0; k < 40; ++k) {
        ecrire(src.filePath(QStringLiteral("h%1.txt").arg(k)), ansi);
        ecrire(f.filePath(QStringLiteral("l%1.txt").arg(k)), ansi);
    }
    const QString c = f.filePath(QStringLiteral("c.txt"));
    ecrire(c, ansi);
    QVERIFY(f.mkdir(QStringLiteral("d")) && f.mkdir(QStringLiteral("m")));
    // Made without a look at what they name.
    const auto link = [&f](const QString& target, const char* name) {
        return ::symlink(QFile::encodeName(target).constData(),
                         QFile::encodeName(f.filePath(QLatin1String(name))).constData()) == 0;
    };
    QVERIFY(link(m.path(), "lnk"));
    QVERIFY(link(f.filePath(QStringLiteral("l2")), "l1"));
    QVERIFY(link(m.path(), "l2"));
    QVERIFY(link(m.filePath(QStringLiteral("sub")), "lsub"));
    QVERIFY(link(m.path(), "lroot"));
    const QString up = QDir(f.filePath(QStringLiteral("d"))).relativeFilePath(m.path());
    QVERIFY2(up.startsWith(u"../"), qPrintable(up));
    QVERIFY(link(up, "d/rel"));
    // What the kernel held of the mount's root when it stopped is out of date by now: a look at
    // the root asks the server.
    QThread::msleep(1100);

    Batch::Job job;
    job.th = reglages(QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
    if (mountAfter >= 0)
        for (int k = 0; k < 200000; ++k) job.queue << f.filePath(QStringLiteral("l0.txt"));
    for (const QString& e : queue) job.queue << (e.startsWith(u"M/") ? m : f).path() + QLatin1Char('/') + e.mid(2);
    TestFileSystems::Mounts mounts;
    for (int k = 0; k < batches; ++k) {
        Running earlier(job);
        if (mountAfter >= 0 && k == 0) {
            QThread::msleep(ulong(mountAfter));
            QVERIFY(mounts.bind(m.path(), f.filePath(QStringLiteral("m"))));
            QThread::msleep(ulong(stopFrom - mountAfter));
        } else {
            QThread::msleep(ulong(stopFrom + k * 7 % (stopTo - stopFrom + 1)));
        }
        const bool stopped = earlier.stopWithin(1000);
        if (!stopped) hung.resume();
        QVERIFY2(stopped, "the stop waited for the mount");
        QVERIFY(earlier.result().alert.isEmpty());
    }
    Batch::Job later = job;
    later.queue = {c};
    Running after(later);
    const bool ended = after.endsWithin(10000);
    const QByteArray converted = lire(c);
    const int threads = Batch::lookupThreads();
    hung.resume();
    const QString left = QStringLiteral("%1 lookup threads left").arg(threads);
    QVERIFY2(ended, qPrintable(QStringLiteral("the local batch waited for the mount until it was stopped; ") + left));
    QVERIFY2(after.result().alert.isEmpty(), qPrintable(after.result().alert.join(u" / ")));
    QCOMPARE(converted, utf8);
    QVERIFY2(threads <= 8, qPrintable(left));
    QTRY_COMPARE_WITH_TIMEOUT(Batch::lookupThreads(), 0, 10000);
}

// A file queued twice, once by its name and once through a mount that does not answer (a link
// there to its folder): the answer for the second entry comes only after the batch replaced
// files on that file system. It is converted once and nothing is reported, whatever the order
// of the two entries, whether its replacement was put in place or waits in the group, and
// whatever replaced it meanwhile: another program that saves it again (a new file renamed
// over it), a file system that numbers it anew once the kernel forgot it. A late answer that
// gives the number a converted file had, now another file's, is not taken for it.
void TestBatchRun::onceThroughHungMount_data() {
    using TestFileSystems::Kind;
    QTest::addColumn<int>("kind");  // the folder F of the files; M is the mount that stops
    // The queue: a, b, x in F; h in M; la and lb are a and b reached through M/ici -> F; ga
    // is a reached through M/lie -> G, a second mount of F (a bind mount: there the file has
    // another name, and the same identity).
    QTest::addColumn<QStringList>("queue");
    // What happens once the first file is in place, while M does not answer: "a" another
    // program saves a.txt again with the bytes it holds; "b" it saves b.txt again, and the
    // new b.txt takes the inode number a.txt had before the batch; "forget" the kernel forgets
    // the files.
    QTest::addColumn<QString>("meanwhile");
    const QStringList first{"a", "h", "la"}, waiting{"x", "h", "a", "la"}, reverse{"x", "h", "la", "a"};
    for (const Kind k : {Kind::Temp, Kind::Tmpfs, Kind::Ext4NoBirth, Kind::ExfatFuse, Kind::BindFuse})
        QTest::addRow("%s, converted first, saved again", TestFileSystems::name(k)) << int(k) << first << "a";
    QTest::addRow("%s, converted first", TestFileSystems::name(Kind::Temp)) << int(Kind::Temp) << first << "";
    QTest::addRow("%s, converted first, files forgotten", TestFileSystems::name(Kind::ExfatFuse))
        << int(Kind::ExfatFuse) << first << "forget";
    for (const Kind k : {Kind::Temp, Kind::Ext4NoBirth}) {
        QTest::addRow("%s, waiting in the group", TestFileSystems::name(k)) << int(k) << waiting << "";
        QTest::addRow("%s, waiting in the group, saved again", TestFileSystems::name(k)) << int(k) << waiting << "a";
    }
    QTest::addRow("%s, through the mount first", TestFileSystems::name(Kind::Temp)) << int(Kind::Temp) << reverse << "";
    QTest::addRow("%s, through the mount first, saved again", TestFileSystems::name(Kind::Temp))
        << int(Kind::Temp) << reverse << "a";
    QTest::addRow("%s, waiting in the group, through a second mount", TestFileSystems::name(Kind::Temp))
        << int(Kind::Temp) << QStringList{"x", "h", "a", "ga"} << "";
    QTest::addRow("%s, another file takes a freed number", TestFileSystems::name(Kind::Ext4NoBirth))
        << int(Kind::Ext4NoBirth) << QStringList{"a", "h", "lb"} << "b";
}

void TestBatchRun::onceThroughHungMount() {
    QFETCH(int, kind);
    QFETCH(QStringList, queue);
    QFETCH(QString, meanwhile);
    TestFileSystems::HungMount hung;  // first: the folders below are mounted in its namespace
    if (!hung.skipReason().isEmpty()) QSKIP(qPrintable(hung.skipReason()));
    TestFileSystems::Folder fs{TestFileSystems::Kind(kind)};
    if (!fs.ok()) QSKIP(qPrintable(fs.why()));
    const QDir f(fs.path());
    const QByteArray ansi("un caf\xe9\r\n"), utf8("un caf\xc3\xa9\r\n");
    for (const char* n : {"a.txt", "b.txt", "x.txt"}) ecrire(f.filePath(QLatin1String(n)), ansi);
    ecrire(QDir(hung.source()).filePath(QStringLiteral("h.txt")), ansi);
    QVERIFY(QFile::link(fs.path(), QDir(hung.source()).filePath(QStringLiteral("ici"))));
    QTemporaryDir second;
    TestFileSystems::Mounts mounts;
    if (queue.contains(QStringLiteral("ga"))) {
        QVERIFY(mounts.bind(fs.path(), second.path()));
        QVERIFY(QFile::link(second.path(), QDir(hung.source()).filePath(QStringLiteral("lie"))));
    }
    const QString a = f.filePath(QStringLiteral("a.txt")), b = f.filePath(QStringLiteral("b.txt"));
    const QMap<QString, QString> paths{{"a", a},
                                       {"b", b},
                                       {"x", f.filePath(QStringLiteral("x.txt"))},
                                       {"h", QDir(hung.mountPoint()).filePath(QStringLiteral("h.txt"))},
                                       {"la", QDir(hung.mountPoint()).filePath(QStringLiteral("ici/a.txt"))},
                                       {"lb", QDir(hung.mountPoint()).filePath(QStringLiteral("ici/b.txt"))},
                                       {"ga", QDir(hung.mountPoint()).filePath(QStringLiteral("lie/a.txt"))}};
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(a).constData(), &st) == 0);
    const ino_t numberOfA = st.st_ino;

    Batch::Job job;
    job.th = reglages(QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
    for (const QString& e : queue) job.queue << paths[e];
    std::atomic<bool> stop{false};
    Batch::Result r;
    std::thread worker([&] { r = Batch::Run(job, stop); });
    // The first file is put in place once the entry on the mount is held up.
    const QString firstFile = job.queue.first();
    bool before = false;
    for (int k = 0; k < 400 && !before; ++k) {
        QThread::msleep(50);
        before = lire(firstFile) == utf8;
    }
    bool done = true;
    if (before && meanwhile == u"a") {
        done = TestFiles::resave(a, lire(a));
    } else if (before && meanwhile == u"b") {
        done = TestFiles::resaveWithNumber(b, ansi, numberOfA);
    } else if (before && meanwhile == u"forget") {
        done = TestFileSystems::Folder::forgetFiles();
    }
    QThread::msleep(100);  // the worker still waits for h
    hung.resume();
    worker.join();
    QVERIFY2(before, "the file before the entry on the mount was held up");
    if (!done && meanwhile == u"b") QSKIP("this file system does not give a freed inode number again at once");
    QVERIFY(done);
    QVERIFY2(r.alert.isEmpty(), qPrintable(r.alert.join(u" / ")));
    QCOMPARE(r.handled, 0);
    for (const QString& e : queue)
        QVERIFY2(lire(paths[e]) == utf8, qPrintable(e + QStringLiteral(": ") + QString::fromLatin1(lire(paths[e]).toHex(' '))));
    QCOMPARE(f.entryList(QDir::Files | QDir::Hidden | QDir::System), (QStringList{"a.txt", "b.txt", "x.txt"}));
    QTRY_COMPARE_WITH_TIMEOUT(Batch::lookupThreads(), 0, 10000);
}

// The mount stalls for less than it takes a lookup to count as held up: the worker waits for
// its answer before it converts anything, so every answer comes before any file is replaced.
// Yet the answers given before the stall are as old as it is long, and what happens meanwhile
// may make them wrong. Another program saves a.txt again (a new file
// renamed over it), then b.txt, which takes the inode number a.txt had: b.txt, reached
// through the mount, then answers with the number a.txt answered with, and is not a.txt. Or,
// on exFAT through FUSE, the kernel forgets the files during the stall and again once a.txt
// is in place: a.txt, reached through the mount, answers with a number of its own, and the
// replacement in place has yet another. A number given before the stall does not decide
// alone whether two entries are one file: every file is converted once, and nothing is
// reported.
void TestBatchRun::staleAnswers_data() {
    using TestFileSystems::Kind;
    QTest::addColumn<int>("kind");   // the folder F of the files; M is the mount that stalls
    QTest::addColumn<int>("stall");  // in ms, from M's first request
    // "saved": the queue is F/a.txt, M/ici/b.txt (ici -> F); another program saves a.txt and
    // then b.txt again during the stall, b.txt taking the number a.txt had. "forgotten": the
    // queue is F/a.txt, 20 other files of F, M/ici/a.txt; the kernel forgets the files during
    // the stall, and again once a.txt is in place. "forgotten, bound": the same, the last entry
    // M/lie/a.txt, lie -> G, a bind mount of F: a.txt has another name there, and one within
    // its file system.
    QTest::addColumn<QString>("meanwhile");
    const auto row = [](Kind k, int stall, const char* meanwhile) {
        QTest::addRow("%s, %s, a stall of %d ms", TestFileSystems::name(k), meanwhile, stall)
            << int(k) << stall << QString::fromLatin1(meanwhile);
    };
    row(Kind::Temp, 500, "saved");
    row(Kind::Ext4NoBirth, 500, "saved");
    row(Kind::Ext4NoBirth, 200, "saved");
    row(Kind::Ext4NoBirth, 900, "saved");
    row(Kind::ExfatFuse, 500, "forgotten");
    row(Kind::ExfatFuse, 500, "forgotten, bound");
}

void TestBatchRun::staleAnswers() {
    QFETCH(int, kind);
    QFETCH(int, stall);
    QFETCH(QString, meanwhile);
    TestFileSystems::HungMount hung;  // first: the folders below are mounted in its namespace
    if (!hung.skipReason().isEmpty()) QSKIP(qPrintable(hung.skipReason()));
    TestFileSystems::Folder fs{TestFileSystems::Kind(kind)};
    if (!fs.ok()) QSKIP(qPrintable(fs.why()));
    const bool saved = meanwhile == u"saved";
    const QDir f(fs.path());
    const QByteArray ansi("un caf\xe9\r\n"), utf8("un caf\xc3\xa9\r\n");
    QStringList names{QStringLiteral("a.txt")};
    if (saved) names << QStringLiteral("b.txt");
    else
        for (int k = 0; k < 20; ++k) names << QStringLiteral("o%1.txt").arg(k, 2, 10, QLatin1Char('0'));
    for (const QString& n : names) ecrire(f.filePath(n), ansi);
    QVERIFY(QFile::link(fs.path(), QDir(hung.source()).filePath(QStringLiteral("ici"))));
    QTemporaryDir second;
    TestFileSystems::Mounts mounts;
    const bool bound = meanwhile.endsWith(u"bound");
    if (bound) {
        QVERIFY(mounts.bind(fs.path(), second.path()));
        QVERIFY(QFile::link(second.path(), QDir(hung.source()).filePath(QStringLiteral("lie"))));
    }
    const QString a = f.filePath(QStringLiteral("a.txt"));
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(a).constData(), &st) == 0);
    const ino_t numberOfA = st.st_ino;

    Batch::Job job;
    job.th = reglages(QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
    job.queue << a;
    if (!saved)
        for (const QString& n : names.mid(1)) job.queue << f.filePath(n);
    job.queue << QDir(hung.mountPoint()).filePath(saved ? QStringLiteral("ici/b.txt")
                                                  : bound ? QStringLiteral("lie/a.txt")
                                                          : QStringLiteral("ici/a.txt"));
    const int idle = hung.waiting();
    if (idle < 0) QSKIP("the requests a FUSE mount waits on cannot be counted here");
    QTRY_COMPARE_WITH_TIMEOUT(Batch::lookupThreads(), 0, 10000);
    bool forgottenAgain = saved;
    if (!saved)
        Batch::setTestHook([&](Batch::Point p, qsizetype i) {
            if (p == Batch::Point::Done && i == 0) forgottenAgain = TestFileSystems::Folder::forgetFiles();
        });
    std::atomic<bool> stop{false};
    Batch::Result r;
    std::thread worker([&] { r = Batch::Run(job, stop); });
    // Once M holds a request and the only lookup thread left is the one it holds, the entries
    // before the last have answered.
    bool held = false;
    for (int k = 0; k < 2000 && !held; ++k) {
        held = hung.waiting() > idle && Batch::lookupThreads() == 1;
        if (!held) QThread::msleep(5);
    }
    QElapsedTimer stalled;
    stalled.start();
    bool done = held;
    if (held && saved) {
        done = TestFiles::resave(a, ansi) &&
               TestFiles::resaveWithNumber(f.filePath(QStringLiteral("b.txt")), ansi, numberOfA);
    } else if (held) {
        done = TestFileSystems::Folder::forgetFiles();
    }
    QThread::msleep(std::max<qint64>(0, stall - stalled.elapsed()));
    hung.resume();
    worker.join();
    Batch::setTestHook({});
    QVERIFY2(held, "the mount held up the lookup through it");
    if (!done && saved) QSKIP("this file system does not give a freed inode number again at once");
    if (!done || !forgottenAgain) QSKIP("the kernel may not be asked to forget files here");
    QVERIFY2(r.alert.isEmpty(), qPrintable(r.alert.join(u" / ")));
    QCOMPARE(r.handled, 0);
    for (const QString& n : names)
        QVERIFY2(lire(f.filePath(n)) == utf8, qPrintable(n + QStringLiteral(": ") + QString::fromLatin1(lire(f.filePath(n)).toHex(' '))));
    QCOMPARE(f.entryList(QDir::Files | QDir::Hidden | QDir::System), names);
    QTRY_COMPARE_WITH_TIMEOUT(Batch::lookupThreads(), 0, 10000);
}

// Batches stopped one after the other while the files they wait for are on a mount that does
// not answer send at most 8 lookups there in all, whatever the number of batches and of their
// files. Meanwhile a batch of other files goes on, and once the mount answers no thread is left
// and its files are converted.
void TestBatchRun::hungMountThreadsBounded() {
    TestFileSystems::HungMount hung;
    if (!hung.skipReason().isEmpty()) QSKIP(qPrintable(hung.skipReason()));
    QTRY_COMPARE_WITH_TIMEOUT(Batch::lookupThreads(), 0, 10000);
    Batch::Job job;
    job.th = reglages(QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
    for (int k = 0; k < 12; ++k) {
        ecrire(QDir(hung.source()).filePath(QStringLiteral("h%1.txt").arg(k)), QByteArray("\xe9t\xe9"));
        job.queue << QDir(hung.mountPoint()).filePath(QStringLiteral("h%1.txt").arg(k));
    }
    for (int batch = 0; batch < 5; ++batch) {
        std::atomic<bool> stop{false};
        Batch::Result r;
        std::thread worker([&] { r = Batch::Run(job, stop); });
        QThread::msleep(300);  // time enough for a thread every 20 ms
        stop = true;
        worker.join();
        QVERIFY(r.alert.isEmpty());
        QVERIFY2(Batch::lookupThreads() <= 8, qPrintable(QString::number(Batch::lookupThreads())));
    }
    QTemporaryDir here;
    Batch::Job local = job;
    local.queue = {here.filePath(QStringLiteral("c.txt"))};
    ecrire(local.queue.first(), QByteArray("\xe9t\xe9"));
    std::atomic<bool> stop{false};
    QVERIFY(Batch::Run(local, stop).alert.isEmpty());
    QCOMPARE(lire(local.queue.first()), QByteArray("\xc3\xa9t\xc3\xa9"));

    hung.resume();
    QTRY_COMPARE_WITH_TIMEOUT(Batch::lookupThreads(), 0, 10000);
    QVERIFY(Batch::Run(job, stop).alert.isEmpty());
    for (const QString& h : job.queue) QCOMPARE(lire(h), QByteArray("\xc3\xa9t\xc3\xa9"));
}

// What the program leaves waiting on mounts that do not answer, batch after batch, is bounded
// and each bound is reached: 8 lookups on one server, none more on a server once one of its
// lookups has gone a second without an answer, 32 in the whole program. A server is counted
// as the kernel asks it: a file system mounted in one of its folders is reached through it,
// and a bind mount of it is the same server. With the 32 held up, a batch on yet another
// mount that does not answer is stopped at once. Once the mounts answer, no thread is left
// and every file is converted.
void TestBatchRun::hungMountsThreadLimits_data() {
    QTest::addColumn<int>("mounts");  // mounts that do not answer
    QTest::addColumn<QList<Lot>>("lots");
    QTest::addColumn<int>("threads");  // lookup threads left once all were stopped
    QTest::newRow("8 on one mount, whatever the batches") << 1 << QList<Lot>{{{0}, 12, 500}, {{0}, 12, 500}} << 8;
    QTest::newRow("none more once one waited a second") << 1 << QList<Lot>{{{0}, 1, 1500}, {{0}, 12, 300}} << 1;
    QTest::newRow("32 in the program, over five mounts")
        << 5 << QList<Lot>{{{0, 1, 2}, 12, 1200}, {{3, 4}, 12, 1200}} << 32;
    QTest::newRow("32 held up, then a fifth mount")
        << 5 << QList<Lot>{{{0}, 12, 300}, {{1}, 12, 300}, {{2}, 12, 300}, {{3}, 12, 300}, {{4}, 1, 1500}} << 32;
    QTest::newRow("8, with a file system mounted in a folder of the mount")
        << 1 << QList<Lot>{{{0}, 12, 500, "sub"}, {{0}, 12, 500}} << 8;
    QTest::newRow("8, with a bind mount of the mount") << 1 << QList<Lot>{{{0}, 12, 500, "bind"}, {{0}, 12, 500}} << 8;
}

void TestBatchRun::hungMountsThreadLimits() {
    QFETCH(int, mounts);
    QFETCH(QList<Lot>, lots);
    QFETCH(int, threads);
    std::vector<std::unique_ptr<TestFileSystems::HungMount>> hung;
    for (int k = 0; k < mounts; ++k) {
        hung.push_back(std::make_unique<TestFileSystems::HungMount>(false));
        if (!hung.back()->skipReason().isEmpty()) QSKIP(qPrintable(hung.back()->skipReason()));
    }
    QTRY_COMPARE_WITH_TIMEOUT(Batch::lookupThreads(), 0, 10000);
    const auto resumeAll = [&hung] {
        for (const auto& h : hung) h->resume();
    };
    // Made while the first mount answers: a tmpfs in its folder sub, a bind mount of it.
    const QString first = hung[0]->mountPoint();
    QTemporaryDir bindAt;
    QVERIFY(QDir(hung[0]->source()).mkdir(QStringLiteral("sub")));
    TestFileSystems::Mounts made;
    QVERIFY(made.tmpfs(first + QStringLiteral("/sub")));
    QVERIFY(made.bind(first, bindAt.path()));
    const auto place = [&](const Lot& lot, int on) {
        const QString at = lot.via == u"sub" ? first + QStringLiteral("/sub")
                           : lot.via == u"bind" ? bindAt.path()
                                                : hung[std::size_t(on)]->mountPoint();
        return QDir(at);
    };
    for (const Lot& lot : lots)
        for (int k = 0; k < lot.each; ++k)
            for (const int on : lot.mounts) {
                const QString name = QStringLiteral("h%1.txt").arg(k);
                ecrire((lot.via == u"sub" ? place(lot, on) : QDir(hung[std::size_t(on)]->source())).filePath(name), QByteArray("\xe9t\xe9"));
            }
    for (const auto& h : hung) h->stop();
    // What the kernel held of the mounts' folders is out of date by now: a look in them asks
    // their servers.
    QThread::msleep(1100);
    Batch::Job job;
    job.th = reglages(QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
    QStringList all;
    int left = -1;
    for (const Lot& lot : lots) {
        job.queue.clear();
        for (int k = 0; k < lot.each; ++k)
            for (const int on : lot.mounts) job.queue << place(lot, on).filePath(QStringLiteral("h%1.txt").arg(k));
        all << job.queue;
        Running batch(job);
        QThread::msleep(ulong(lot.stopAfter));
        const bool stopped = batch.stopWithin(1000);
        if (!stopped) resumeAll();
        QVERIFY2(stopped, "the stop waited for a mount");
        QVERIFY(batch.result().alert.isEmpty());
        left = Batch::lookupThreads();
    }
    resumeAll();
    QCOMPARE(left, threads);
    QTRY_COMPARE_WITH_TIMEOUT(Batch::lookupThreads(), 0, 10000);
    all.removeDuplicates();
    job.queue = all;
    std::atomic<bool> stop{false};
    const Batch::Result r = Batch::Run(job, stop);
    QVERIFY2(r.alert.isEmpty(), qPrintable(r.alert.join(u" / ")));
    for (const QString& h : all) QVERIFY2(lire(h) == QByteArray("\xc3\xa9t\xc3\xa9"), qPrintable(h));
}

// Files are put in place a group at a time. One that cannot be (its name became a folder
// after it was written) is reported; those before it are converted, it and those after it
// are left as they were and stay queued, and no temporary file is left behind. A run after
// "Continuer" converts those left, and not again those converted.
void TestBatchRun::failureWhenPuttingInPlace() {
    QTemporaryDir dir;
    QStringList queue;
    for (int i = 1; i <= 4; ++i) {
        queue << dir.filePath(QStringLiteral("%1.txt").arg(i));
        ecrire(queue.last(), QByteArray("\xe9t\xe9"));
    }
    Batch::setTestHook([&queue](Batch::Point p, qsizetype i) {
        if (p == Batch::Point::Done && i == 1) {
            QFile::remove(queue[1]);
            QDir().mkdir(queue[1]);
        }
    });
    Batch::Job job;
    job.th = reglages(QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
    job.queue = queue;
    std::atomic<bool> stop{false};
    Batch::Memory memory;
    const Batch::Result r = Batch::Run(job, stop, memory);
    Batch::setTestHook({});
    QCOMPARE(r.alert, (QStringList{Localisation::Txt_ErreurEcritFich(), QStringLiteral("2.txt")}));
    QCOMPARE(r.handled, 2);
    QVERIFY(stop);
    QCOMPARE(lire(queue[0]), QByteArray("\xc3\xa9t\xc3\xa9"));
    QVERIFY(QFileInfo(queue[1]).isDir());
    QCOMPARE(lire(queue[2]), QByteArray("\xe9t\xe9"));
    QCOMPARE(lire(queue[3]), QByteArray("\xe9t\xe9"));
    QCOMPARE(dateModif(queue[3]), kAncienne);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"1.txt", "3.txt", "4.txt"}));

    stop = false;
    job.queue = queue.mid(2) << queue[0];
    const Batch::Result suite = Batch::Run(job, stop, memory);
    QVERIFY(suite.alert.isEmpty());
    for (const int i : {0, 2, 3}) QCOMPARE(lire(queue[i]), QByteArray("\xc3\xa9t\xc3\xa9"));
}

// A file changed by someone else after it was read is not replaced: the files before it are
// in place, it is reported with the write message and it and the files after it are left as
// they were (an edit is never lost to the conversion of the old content).
void TestBatchRun::changedMeanwhile_data() {
    QTest::addColumn<int>("point");   // when the second file changes
    QTest::addColumn<QString>("how");
    QTest::newRow("a line added before its write") << int(Batch::Point::Read) << "append";
    QTest::newRow("a line added while it waits in the group") << int(Batch::Point::Done) << "append";
    QTest::newRow("only its date changed") << int(Batch::Point::Done) << "date";
}

void TestBatchRun::changedMeanwhile() {
    QFETCH(int, point);
    QFETCH(QString, how);
    QTemporaryDir dir;
    QStringList queue;
    for (int i = 1; i <= 3; ++i) {
        queue << dir.filePath(QStringLiteral("%1.txt").arg(i));
        ecrire(queue.last(), QByteArray("\xe9t\xe9"));
    }
    Batch::setTestHook([&](Batch::Point p, qsizetype i) {
        if (int(p) != point || i != 1) return;
        QFile f(queue[1]);
        if (how == u"append") {
            if (f.open(QIODevice::Append)) f.write("\xe9" "dit\xe9");
        } else if (f.open(QIODevice::ReadWrite)) {
            f.setFileTime(kAncienne.addSecs(1), QFileDevice::FileModificationTime);
        }
    });
    Batch::Job job;
    job.th = reglages(QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
    job.queue = queue;
    std::atomic<bool> stop{false};
    const Batch::Result r = Batch::Run(job, stop);
    Batch::setTestHook({});
    QCOMPARE(r.alert, (QStringList{Localisation::Txt_ErreurEcritFich(), QStringLiteral("2.txt")}));
    QCOMPARE(r.handled, 2);
    QCOMPARE(lire(queue[0]), QByteArray("\xc3\xa9t\xc3\xa9"));
    QCOMPARE(lire(queue[1]), how == u"append" ? QByteArray("\xe9t\xe9\xe9" "dit\xe9") : QByteArray("\xe9t\xe9"));
    QCOMPARE(lire(queue[2]), QByteArray("\xe9t\xe9"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"1.txt", "2.txt", "3.txt"}));
}

// An editor rewrites the second file in place, same size, within the file system's tick of
// its last write: its size and times stay what they were when it was read (the times are put
// back here, as a tick of a second or two keeps them). Just written, the file is compared
// again byte for byte before its replacement goes in place: it is reported, not replaced, and
// the edit stays; on every file system, by either road, before its write or while it waits in
// the group.
void TestBatchRun::changedWithinTheTick_data() {
    using TestFileSystems::Kind;
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("pieces");
    QTest::addColumn<int>("point");
    const auto row = [](Kind k, bool pieces, Batch::Point p) {
        QTest::addRow("%s, %s, %s", TestFileSystems::name(k), pieces ? "in pieces" : "whole",
                      p == Batch::Point::Read ? "before its write" : "waiting in the group")
            << int(k) << pieces << int(p);
    };
    for (const bool pieces : {false, true}) {
        row(Kind::Temp, pieces, Batch::Point::Done);
        row(Kind::Tmpfs, pieces, Batch::Point::Read);
        row(Kind::Ext4NoBirth, pieces, Batch::Point::Read);
        row(Kind::Ext4NoBirth, pieces, Batch::Point::Done);
        // There each file goes in place before the next is read.
        row(Kind::ExfatFuse, pieces, Batch::Point::Read);
    }
}

void TestBatchRun::changedWithinTheTick() {
    QFETCH(int, kind);
    QFETCH(bool, pieces);
    QFETCH(int, point);
    TestFileSystems::Folder fs{TestFileSystems::Kind(kind)};
    if (!fs.ok()) QSKIP(qPrintable(fs.why()));
    QStringList queue;
    for (int i = 1; i <= 3; ++i) {
        queue << QDir(fs.path()).filePath(QStringLiteral("%1.txt").arg(i));
        QFile f(queue.last());
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write("\xe9t\xe9"), 3);
        f.close();
        // Dated a minute ahead, a file counts as just written however long the machine takes
        // to come to it (a file is taken as just written for 3 s only).
        const timespec ahead[2] = {{0, UTIME_OMIT}, {time(nullptr) + 60, 0}};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(queue.last()).constData(), ahead, 0) == 0);
    }
    bool edited = false;
    const auto edit = [&] {
        const QByteArray name = QFile::encodeName(queue[1]);
        struct stat st {};
        if (::stat(name.constData(), &st) != 0) return;
        const int fd = ::open(name.constData(), O_WRONLY);
        if (fd < 0) return;
        const bool written = ::pwrite(fd, "\xe8r\xe8", 3, 0) == 3;
        const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
        edited = ::close(fd) == 0 && written && ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0;
    };
    // In pieces, a file is read only once it is being converted: it is edited once its only
    // piece was read.
    qsizetype reading = -1;
    Batch::setTestHook([&](Batch::Point p, qsizetype i) {
        reading = i;
        if (int(p) == point && i == 1 && !(pieces && p == Batch::Point::Read)) edit();
    });
    Engine::setPieceHook([&](qint64) {
        if (pieces && point == int(Batch::Point::Read) && reading == 1 && !edited) edit();
    });
    Batch::Job job;
    job.th = reglages(QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
    job.queue = queue;
    if (pieces) job.piecesFrom = 0;
    std::atomic<bool> stop{false};
    const Batch::Result r = Batch::Run(job, stop);
    Batch::setTestHook({});
    Engine::setPieceHook({});
    QVERIFY(edited);
    QCOMPARE(r.alert, (QStringList{Localisation::Txt_ErreurEcritFich(), QStringLiteral("2.txt")}));
    QCOMPARE(r.handled, 2);
    QCOMPARE(lire(queue[0]), QByteArray("\xc3\xa9t\xc3\xa9"));
    QCOMPARE(lire(queue[1]), QByteArray("\xe8r\xe8"));
    QCOMPARE(lire(queue[2]), QByteArray("\xe9t\xe9"));
    QCOMPARE(QDir(fs.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"1.txt", "2.txt", "3.txt"}));
}

// A kept modification date is the file's own to the nanosecond.
void TestBatchRun::keepsDateToTheNanosecond() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    ecrire(path, QByteArray("\xe9"));
    const QByteArray name = QFile::encodeName(path);
    const timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 987654321}};
    QVERIFY(::utimensat(AT_FDCWD, name.constData(), times, 0) == 0);
    Batch::Job job;
    job.th = reglages(QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
    job.queue = {path};
    std::atomic<bool> stop{false};
    QVERIFY(Batch::Run(job, stop).alert.isEmpty());
    QCOMPARE(lire(path), QByteArray("\xc3\xa9"));
    struct stat st {};
    QVERIFY(::stat(name.constData(), &st) == 0);
    QCOMPARE(st.st_mtim.tv_sec, times[1].tv_sec);
    QCOMPARE(st.st_mtim.tv_nsec, times[1].tv_nsec);
}

// Where the file system has no unnamed files, every new file has a hidden name from the
// start: a batch killed half-way leaves at most one of them, the files before it in place.
void TestBatchRun::killedWithoutUnnamedFiles() {
    QTemporaryDir dir;
    Batch::Job job;
    job.th = reglages(QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
    for (int i = 0; i < 300; ++i) {
        job.queue << dir.filePath(QStringLiteral("%1.txt").arg(i, 3, 10, QLatin1Char('0')));
        ecrire(job.queue.last(), QByteArray("cr\xe8me\r\n"));
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    int ready[2];
    QVERIFY(::pipe(ready) == 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // Killed once it has read file 200, the 200 before it converted.
        FileReplace::setUnnamedFiles(false);
        Batch::setTestHook([&ready](Batch::Point p, qsizetype i) {
            if (p != Batch::Point::Read || i != 200) return;
            if (::write(ready[1], "r", 1) != 1) std::_Exit(2);
            for (;;) ::pause();
        });
        std::atomic<bool> stop{false};
        Batch::Run(job, stop);
        std::_Exit(3);
    }
    ::close(ready[1]);
    char c = 0;
    const bool reached = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(reached);
    const QStringList after = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QVERIFY2(after.size() <= before.size() + 1, qPrintable(QString::number(after.size() - before.size())));
    for (const QString& name : before) QVERIFY(after.contains(name));
    QCOMPARE(lire(job.queue.at(199)), QByteArray("cr\xc3\xa8me\r\n"));
    QCOMPARE(lire(job.queue.at(200)), QByteArray("cr\xe8me\r\n"));
}

// The program ends (the window closed, the system shutting down) just as a mount that did not
// answer answers a lookup of a batch stopped meanwhile: it ends normally, whether the answer
// comes back to the lookup thread just before the end or while the program is ending.
void TestBatchRun::exitWhileLookupReturns_data() {
    QTest::addColumn<bool>("answerFirst");  // the mount answers, then the program ends
    QTest::addColumn<int>("delay");         // microseconds between the two
    for (const bool first : {true, false})
        for (const int us : {0, 250, 500, 750, 1000})
            QTest::addRow("%s %d us", first ? "the answer, then the end" : "the end, then the answer", us) << first << us;
}

void TestBatchRun::exitWhileLookupReturns() {
    QFETCH(bool, answerFirst);
    QFETCH(int, delay);
    TestFileSystems::HungMount hung;
    if (!hung.skipReason().isEmpty()) QSKIP(qPrintable(hung.skipReason()));
    ecrire(QDir(hung.source()).filePath(QStringLiteral("h.txt")), QByteArray("\xe9t\xe9"));
    Batch::Job job;
    job.th = reglages(QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
    job.queue = {QDir(hung.mountPoint()).filePath(QStringLiteral("h.txt"))};
    std::fflush(nullptr);  // what this process has yet to write is written once
    const pid_t child = ::fork();
    if (child == 0) {
        {
            // Stopped once its lookup is known to be slow.
            Running batch(job);
            QThread::msleep(300);
        }
        if (answerFirst) {
            hung.resume();
            if (delay) ::usleep(useconds_t(delay));
        } else {
            std::thread([&hung, delay] {
                if (delay) ::usleep(useconds_t(delay));
                hung.resume();
            }).detach();
        }
        std::exit(0);
    }
    QVERIFY(child > 0);
    // It ends in well under a second, also under the sanitizers.
    int status = 0;
    pid_t waited = 0;
    for (int k = 0; k < 200 && waited == 0; ++k) {
        waited = ::waitpid(child, &status, WNOHANG);
        if (waited == 0) QThread::msleep(50);
    }
    if (waited == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    hung.resume();
    QVERIFY2(waited == child, "the program did not end");
    QVERIFY2(WIFEXITED(status), qPrintable(QStringLiteral("ended by signal %1").arg(WTERMSIG(status))));
    QCOMPARE(WEXITSTATUS(status), 0);
    QTRY_COMPARE_WITH_TIMEOUT(Batch::lookupThreads(), 0, 10000);
}

void TestBatchRun::resume_data() {
    QTest::addColumn<bool>("same");
    QTest::addColumn<bool>("rules");
    QTest::addColumn<bool>("casse");
    QTest::addColumn<bool>("eol");
    QTest::addColumn<QString>("expected");
    QTest::newRow("encodings differ, rules on, case off, no line endings")
        << false << true << false << false
        << QStringLiteral(" ≠ Encodage\r\n ≠ Rechercher/Remplacer\r\n = Sensible à la casse\r\n = Fin de Ligne");
    QTest::newRow("rules off: no line for the case")
        << true << false << true << true << QStringLiteral(" = Encodage\r\n = Rechercher/Remplacer\r\n ≠ Fin de Ligne");
}

void TestBatchRun::resume() {
    QFETCH(bool, same);
    QFETCH(bool, rules);
    QFETCH(bool, casse);
    QFETCH(bool, eol);
    QFETCH(QString, expected);
    QCOMPARE(Batch::Resume(same, rules, casse, eol), expected);
}

ORV_TEST_MAIN(TestBatchRun)
#include "test_batchrun.moc"
