// Real batches in the real window: the drop, the launch, the worker thread and the report,
// with scripted dialogs and keys, on real files in a temporary folder.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <memory>
#include <unistd.h>

#include "app/app.h"
#include "app/fncts.h"
#include "app/localisation.h"
#include "batch/batchrun.h"
#include "mainwindow/canvas.h"
#include "mainwindow/winmain.h"
#include "testfiles.h"
#include "testfilesystems.h"
#include "testmain.h"
#include "testwindow.h"

namespace {

const QDateTime kAncienne(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
const QByteArray kAnsi("\xc9t\xe9 \x9c" "uvre\r\n");              // windows-1252
const QByteArray kUtf8("\xc3\x89t\xc3\xa9 \xc5\x93uvre\r\n");     // the same in UTF-8

QByteArray lire(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QDateTime dateModif(const QString& path) { return QFileInfo(path).lastModified().toUTC(); }

ino_t inode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QString nom(const QString& path) { return QFileInfo(path).fileName(); }

QStringList noms(const QStringList& paths) {
    QStringList out;
    for (const QString& p : paths) out << nom(p);
    return out;
}

QList<Plat::DialogRecord> messages() {
    QList<Plat::DialogRecord> out;
    for (const Plat::DialogRecord& r : Plat::dialogRecords())
        if (r.kind == Plat::DialogKind::Message) out << r;
    return out;
}

// The dialog shows the message, and the explanation beneath it after a blank line.
bool dit(const Plat::DialogRecord& r, const QString& message, const QString& explanation = QString()) {
    if (explanation.isEmpty()) return r.message == message;
    if (!r.message.startsWith(message) || !r.message.endsWith(explanation)) return false;
    const qsizetype between = r.message.size() - message.size() - explanation.size();
    return between > 0 && r.message.mid(message.size(), between).trimmed().isEmpty();
}

QStringList sons() {
    QStringList out;
    for (const Plat::SoundRecord& s : Plat::soundRecords()) out << QFileInfo(s.resource).baseName();
    return out;
}

// The sounds that a run of the program can play: a sound whose file is missing plays nothing.
QStringList attendus(const QStringList& names) {
    QStringList out;
    for (const QString& n : names) {
        const Fncts::Sound* s = n == QLatin1String("Bop") ? x_Bop::Bop() : x_Zoum::Zoum();
        if (s) out << n;
    }
    return out;
}

// Holds the worker at one point of its walk until the test lets it go on.
struct RendezVous {
    QSemaphore atteint, suite;
    void poser(Batch::Point point, qsizetype index) {
        Batch::setTestHook([this, point, index](Batch::Point p, qsizetype i) {
            if (p != point || i != index) return;
            atteint.release();
            suite.tryAcquire(1, 30000);
        });
    }
};

// A folder in which nothing can be created, also for root (immutable flag).
class DossierFige {
public:
    explicit DossierFige(const QString& path) : path_(path) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (ecrivable()) immuable(true);
        ok_ = !ecrivable();
    }
    ~DossierFige() {
        if (immuable_) immuable(false);
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool ok() const { return ok_; }

private:
    bool ecrivable() {
        QFile sonde(path_ + QStringLiteral("/sonde"));
        if (!sonde.open(QIODevice::WriteOnly)) return false;
        sonde.remove();
        return true;
    }
    void immuable(bool on) {
        if (TestFiles::setImmutable(path_, on)) immuable_ = on;
    }
    QString path_;
    bool ok_ = false;
    bool immuable_ = false;
};

// Files may not grow beyond a few bytes while it lives: a write fails as on a full disk.
class DisquePlein {
public:
    explicit DisquePlein(rlim_t octets) {
        ::getrlimit(RLIMIT_FSIZE, &avant_);
        old_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = avant_;
        r.rlim_cur = octets;
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    ~DisquePlein() {
        ::setrlimit(RLIMIT_FSIZE, &avant_);
        std::signal(SIGXFSZ, old_);
    }

private:
    rlimit avant_{};
    void (*old_)(int) = nullptr;
};

}  // namespace

class TestBatch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void convertsInPlace();
    void nothingToChange();
    void readFailure_data();
    void readFailure();
    void invalidText_data();
    void invalidText();
    void continueConvertsOnce_data();
    void continueConvertsOnce();
    void freedNumberGivenAgain_data();
    void freedNumberGivenAgain();
    void failureBehindAnother_data();
    void failureBehindAnother();
    void stopRequest_data();
    void stopRequest();
    void stopInsideBigFile_data();
    void stopInsideBigFile();
    void closeQuestionOutlivesBatch();
    void writeFailure_data();
    void writeFailure();
    void loopKeepsRunning();
    void dropFilter_data();
    void dropFilter();
    void confirmation_data();
    void confirmation();
    void dropWhileBusy();
    void unreadableName();
    void stoppedBeforeWorker();
    void saveAfterBatch();
    void leftoverState();
    void hoverAndPaint();

private:
    WinMain* w = nullptr;
    QTemporaryDir* dir = nullptr;
    // Where fichier() makes its files: dir, or a folder on another file system (see surFs).
    QString dossier;
    std::unique_ptr<TestFileSystems::Folder> fs;

    bool surFs(TestFileSystems::Kind kind);
    QString fichier(const QString& name, const QByteArray& bytes);
    QStringList fichiers(int count, const QByteArray& bytes = kAnsi);
    void reglages(const QString& src, const QString& dest);
    void deposer(const QStringList& items);
    void attendreFin();
    void verifierRepos();
};

void TestBatch::initTestCase() {
    w = TestWindow::open();
    QVERIFY(w);
    QVERIFY(w->ThreadEncod && w->TimerFinEncod && w->CanvasMultiDD && w->ProgWheelEnc);
    QTRY_VERIFY(Fncts::DrapMenu);
}

void TestBatch::init() {
    TestWindow::freshFakes();
    dir = new QTemporaryDir;
    QVERIFY(dir->isValid());
    dossier = dir->path();
    App::instance()->DrapAlertBatch = false;
    App::instance()->DrapFichTypeAccept = false;
    reglages(QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
    QVERIFY(!w->EncodEnCours);
    QVERIFY(Fncts::DrapMenu);
}

void TestBatch::cleanup() {
    // A failed test may leave a batch behind: let it end before the next one.
    QTRY_VERIFY_WITH_TIMEOUT(!w->EncodEnCours, 60000);
    Batch::setTestHook({});
    Engine::setPieceHook({});
    Engine::setStepHook({});
    fs.reset();  // once the batch is over: a mounted image is unmounted
    delete dir;
    dir = nullptr;
}

// The files of the test go to a folder on that file system from now on; false when none can
// be had (the test is then skipped).
bool TestBatch::surFs(TestFileSystems::Kind kind) {
    fs = std::make_unique<TestFileSystems::Folder>(kind);
    if (!fs->ok()) return false;
    dossier = fs->path();
    return true;
}

QString TestBatch::fichier(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(dossier).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return QString();
    f.close();
    if (!f.open(QIODevice::ReadWrite) || !f.setFileTime(kAncienne, QFileDevice::FileModificationTime)) return QString();
    return path;
}

QStringList TestBatch::fichiers(int count, const QByteArray& bytes) {
    QStringList out;
    for (int i = 1; i <= count; ++i) out << fichier(QStringLiteral("%1.txt").arg(i), bytes);
    return out;
}

// The settings as the window shows them and as the worker's snapshot holds them.
void TestBatch::reglages(const QString& src, const QString& dest) {
    const QSignalBlocker b1(w->PopupEncodSrc), b2(w->PopupEncodDest), b3(w->PopupEoF), b4(w->CheckBoxRechRempl);
    w->PopupEncodSrc->setCurrentIndex(w->PopupEncodSrc->findText(src));
    w->PopupEncodDest->setCurrentIndex(w->PopupEncodDest->findText(dest));
    w->PopupEoF->setCurrentIndex(0);
    w->CheckBoxRechRempl->setChecked(false);
    w->ThEncodSrc = TextEncoding::byName(src);
    w->ThEncodDest = TextEncoding::byName(dest);
    w->ThDrapMemeEncod = src == dest;
    w->ThPopEoF.clear();
    w->ThDrapRechRemp = false;
    w->ThDrapConsvDates = true;
    // Row 0 of the rule list, the encoding row, always exists.
    w->ThLBoxDrap = {false};
    w->ThLBoxRech = {src};
    w->ThLBoxRepl = {dest};
}

void TestBatch::deposer(const QStringList& items) { w->CanvasMultiDD_DropObject(items); }

// Two files whose names differ only by a byte that is no UTF-8 and its decoded form: the
// first is refused with the read message and the second, dropped with it, is converted;
// nothing converts the second in the first one's place.
void TestBatch::unreadableName() {
    const TestFiles::NativeFile file(QFile::encodeName(dir->path()) + "/a\xff.txt");
    const QByteArray& bad = file.path();
    QVERIFY(TestFiles::writeNative(bad, kAnsi));
    const QString twin = fichier(QStringLiteral("a\uFFFD.txt"), kAnsi);
    QMimeData data;
    data.setUrls({QUrl::fromEncoded("file://" + bad.toPercentEncoding("/"))});
    QList<int> unreadable;
    QStringList items = DropZone::Items(&data, &unreadable);
    QCOMPARE(items, QStringList{QString()});
    QCOMPARE(unreadable, QList<int>{0});

    w->CanvasMultiDD_DropObject(items, unreadable);
    QList<Plat::DialogRecord> d = messages();
    QCOMPARE(d.size(), 1);
    QVERIFY(dit(d[0], Localisation::Txt_ErreurLectFich()));
    QCOMPARE(d[0].icon, 1);
    QCOMPARE(Plat::beepCount(), 1);
    QVERIFY(!w->EncodEnCours);
    QCOMPARE(TestFiles::readNative(bad), kAnsi);
    QCOMPARE(lire(twin), kAnsi);

    Plat::clearDialogRecords();
    data.setUrls({QUrl::fromEncoded("file://" + bad.toPercentEncoding("/")), QUrl::fromLocalFile(twin)});
    unreadable.clear();
    items = DropZone::Items(&data, &unreadable);
    w->CanvasMultiDD_DropObject(items, unreadable);
    attendreFin();
    d = messages();
    QCOMPARE(d.size(), 1);
    QVERIFY(dit(d[0], Localisation::Txt_ErreurLectFich()));
    QCOMPARE(TestFiles::readNative(bad), kAnsi);
    QCOMPARE(lire(twin), kUtf8);
    verifierRepos();
}

void TestBatch::attendreFin() { QTRY_VERIFY_WITH_TIMEOUT(!w->EncodEnCours, 30000); }

void TestBatch::verifierRepos() {
    QVERIFY(!w->EncodEnCours);
    QVERIFY(Fncts::DrapMenu);
    QVERIFY(!Fncts::ArretUrg);
    QVERIFY(w->FichsDD.isEmpty());
    QVERIFY(w->ProgWheelEnc->isHidden());
    QVERIFY(w->TextAreaFich->toPlainText().isEmpty());
    QVERIFY(w->TexteFichier.bytes.isEmpty());
    // As before the first file: no previewed file, the empty preview's mark.
    QVERIFY(w->FichActuel.isEmpty());
    QVERIFY(w->DerDossSauv.isEmpty());
    QCOMPARE(w->StTextModif->text(), QStringLiteral("="));
    QVERIFY(!w->ThreadEncod->isRunning());
}

// The whole road: drop, confirmation with its summary, worker, report, idle again.
void TestBatch::convertsInPlace() {
    const QStringList files = fichiers(3);
    const QString image = fichier(QStringLiteral("image.png"), QByteArray("\x89PNG"));
    App::instance()->DrapAlertBatch = true;
    Plat::queueDialogAnswer(1);
    deposer(QStringList(files) << image);
    attendreFin();

    const QList<Plat::DialogRecord> d = messages();
    QCOMPARE(d.size(), 1);  // the picture is left out without a word
    QVERIFY2(dit(d[0], Localisation::Txt_SurDeProceder(),
                 QStringLiteral(" ≠ Encodage\r\n = Rechercher/Remplacer\r\n = Fin de Ligne")),
             qPrintable(d[0].message));
    QCOMPARE(d[0].buttons, (QStringList{Localisation::Btn_Traiter(), Localisation::Btn_Annuler(), QString()}));
    QCOMPARE(d[0].icon, 0);
    QCOMPARE(Plat::beepCount(), 1);
    for (const QString& f : files) {
        QCOMPARE(lire(f), kUtf8);
        QCOMPARE(dateModif(f), kAncienne);
    }
    QCOMPARE(lire(image), QByteArray("\x89PNG"));
    QCOMPARE(sons(), attendus({QStringLiteral("Bop")}));
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files).size(), 4);  // no temporary file left
    verifierRepos();
}

void TestBatch::nothingToChange() {
    reglages(QStringLiteral("WindowsANSI"), QStringLiteral("WindowsANSI"));
    const QStringList files = fichiers(3);
    deposer(files);
    attendreFin();
    QVERIFY(messages().isEmpty());
    for (const QString& f : files) {
        QCOMPARE(lire(f), kAnsi);
        QCOMPARE(dateModif(f), kAncienne);
    }
    QCOMPARE(sons(), attendus({QStringLiteral("Bop")}));
    verifierRepos();
}

// The third of five files vanishes before the worker reaches it.
void TestBatch::readFailure_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("restConverted");
    QTest::addColumn<QStringList>("sound");
    QTest::newRow("Continuer") << 1 << true << QStringList{QStringLiteral("Bop")};
    QTest::newRow("Arrêter") << 2 << false << QStringList{QStringLiteral("Zoum")};
    QTest::newRow("closed without a button") << 0 << false << QStringList{QStringLiteral("Bop")};
}

void TestBatch::readFailure() {
    QFETCH(int, answer);
    QFETCH(bool, restConverted);
    QFETCH(QStringList, sound);
    const QStringList files = fichiers(5);
    Batch::setTestHook([&files](Batch::Point p, qsizetype i) {
        if (p == Batch::Point::Done && i == 1) QFile::remove(files[2]);
    });
    QStringList queueAtReport;
    Plat::setDialogHook([this, &queueAtReport](const Plat::DialogRecord& r) {
        if (r.kind == Plat::DialogKind::Message) queueAtReport = w->FichsDD;
    });
    Plat::queueDialogAnswer(answer);
    deposer(files);
    attendreFin();

    const QList<Plat::DialogRecord> d = messages();
    QCOMPARE(d.size(), 1);
    QVERIFY(dit(d[0], Localisation::Txt_ErreurLectFich(), QStringLiteral("3.txt")));
    QCOMPARE(d[0].buttons, (QStringList{Localisation::Btn_Cont(), Localisation::Btn_Arreter(), QString()}));
    QCOMPARE(d[0].icon, 1);
    QCOMPARE(noms(queueAtReport), (QStringList{QStringLiteral("4.txt"), QStringLiteral("5.txt")}));
    QCOMPARE(Plat::beepCount(), 1);
    QCOMPARE(lire(files[0]), kUtf8);
    QCOMPARE(lire(files[1]), kUtf8);
    QCOMPARE(lire(files[3]), restConverted ? kUtf8 : kAnsi);
    QCOMPARE(lire(files[4]), restConverted ? kUtf8 : kAnsi);
    QCOMPARE(sons(), attendus(sound));
    verifierRepos();
}

// Alt and Ctrl are read when each run of the worker starts.
void TestBatch::invalidText_data() {
    QTest::addColumn<bool>("keysAtLaunch");
    QTest::addColumn<bool>("keysAtContinue");
    QTest::newRow("no keys: the invalid file fails") << false << false;
    QTest::newRow("keys held at the launch: forced") << true << false;
    QTest::newRow("keys held only for Continuer: the second run is forced") << false << true;
}

void TestBatch::invalidText() {
    QFETCH(bool, keysAtLaunch);
    QFETCH(bool, keysAtContinue);
    const QString bad1 = fichier(QStringLiteral("1.txt"), QByteArray("a\x81" "b\xe9"));
    const QString good = fichier(QStringLiteral("2.txt"), kAnsi);
    const QString bad2 = fichier(QStringLiteral("3.txt"), QByteArray("c\x8d" "d"));
    Plat::setFakeKeys(keysAtLaunch, keysAtLaunch, false);
    Plat::setDialogHook([keysAtContinue](const Plat::DialogRecord& r) {
        if (r.kind == Plat::DialogKind::Message) Plat::setFakeKeys(keysAtContinue, keysAtContinue, false);
    });
    Plat::queueDialogAnswer(1);  // "Continuer" after a failure
    Plat::queueDialogAnswer(1);
    deposer({bad1, good, bad2});
    attendreFin();

    const QList<Plat::DialogRecord> d = messages();
    QCOMPARE(lire(good), kUtf8);
    if (keysAtLaunch) {
        QVERIFY(d.isEmpty());
        QCOMPARE(lire(bad1), QByteArray("ab\xc3\xa9"));
        QCOMPARE(lire(bad2), QByteArray("cd"));
        return verifierRepos();
    }
    QVERIFY(!d.isEmpty());
    QVERIFY(dit(d[0], Localisation::Txt_ErreurEncodFich(), QStringLiteral("1.txt")));
    QCOMPARE(lire(bad1), QByteArray("a\x81" "b\xe9"));
    if (keysAtContinue) {
        QCOMPARE(d.size(), 1);
        QCOMPARE(lire(bad2), QByteArray("cd"));
    } else {
        QCOMPARE(d.size(), 2);
        QVERIFY(dit(d[1], Localisation::Txt_ErreurEncodFich(), QStringLiteral("3.txt")));
        QCOMPARE(lire(bad2), QByteArray("c\x8d" "d"));
    }
    verifierRepos();
}

// "Continuer" goes on over the rest of the queue without converting again a file the batch
// already converted: here a.txt, queued again after the failing file, through a link (to it, or
// to its folder) or by its name. Its replacement is a new file (a new inode), which must count as handled too, on every
// file system: also where the kernel gives a file another number once it has forgotten it
// (exFAT through FUSE, under memory pressure while the report is on screen).
void TestBatch::continueConvertsOnce_data() {
    using TestFileSystems::Kind;
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("link");     // the second entry is a link to a.txt, else its name
    QTest::addColumn<bool>("forget");   // the kernel forgets the files while the report shows
    for (const Kind k : {Kind::Temp, Kind::Tmpfs, Kind::Ext4NoBirth})
        QTest::addRow("%s, a link", TestFileSystems::name(k)) << int(k) << true << false;
    QTest::addRow("%s, the name again", TestFileSystems::name(Kind::Temp)) << int(Kind::Temp) << false << false;
    QTest::addRow("%s, the name again, files forgotten", TestFileSystems::name(Kind::ExfatFuse))
        << int(Kind::ExfatFuse) << false << true;
    // exFAT has no links: there the second entry goes through a link to its folder, from the
    // temporary folder (a drop resolves a link to a file, not one on the way).
    QTest::addRow("%s, a link to its folder, files forgotten", TestFileSystems::name(Kind::ExfatFuse))
        << int(Kind::ExfatFuse) << true << true;
}

void TestBatch::continueConvertsOnce() {
    QFETCH(int, kind);
    QFETCH(bool, link);
    QFETCH(bool, forget);
    if (!surFs(TestFileSystems::Kind(kind))) QSKIP(qPrintable(fs->why()));
    const QString a = fichier(QStringLiteral("a.txt"), QByteArray("cr\xe8me"));
    const QString bad = fichier(QStringLiteral("b.txt"), QByteArray("a\x81z"));
    const bool folderLink = kind == int(TestFileSystems::Kind::ExfatFuse);
    const QString lien = folderLink ? dir->filePath(QStringLiteral("vers")) : QDir(dossier).filePath(QStringLiteral("lien.txt"));
    if (link) QVERIFY(QFile::link(folderLink ? dossier : a, lien));
    bool forgotten = false;
    if (forget) {
        Plat::setDialogHook([&](const Plat::DialogRecord& r) {
            if (dit(r, Localisation::Txt_ErreurEncodFich(), QStringLiteral("b.txt")))
                forgotten = TestFileSystems::Folder::forgetFiles();
        });
    }
    Plat::queueDialogAnswer(1);  // "Continuer"
    deposer({a, bad, !link ? a : folderLink ? lien + QStringLiteral("/a.txt") : lien});
    attendreFin();
    if (forget && !forgotten) QSKIP("the kernel may not be asked to forget files here");

    const QList<Plat::DialogRecord> d = messages();
    QCOMPARE(d.size(), 1);
    QVERIFY(dit(d[0], Localisation::Txt_ErreurEncodFich(), QStringLiteral("b.txt")));
    QCOMPARE(lire(a), QByteArray("cr\xc3\xa8me"));
    QCOMPARE(lire(bad), QByteArray("a\x81z"));
    if (link) QVERIFY(QFileInfo(lien).isSymLink());
    QCOMPARE(sons(), attendus({QStringLiteral("Bop")}));
    verifierRepos();

    // A new batch starts with nothing handled.
    reglages(QStringLiteral("UTF8"), QStringLiteral("WindowsANSI"));
    deposer({a});
    attendreFin();
    QCOMPARE(lire(a), QByteArray("cr\xe8me"));
}

// While the report is on screen, c.txt is saved again as an editor saves (a new file renamed
// over the old) and takes an inode number that the first run met for a.txt: the old number of
// a.txt, which the batch replaced; the number of the batch's own new a.txt, or of a.txt left
// untouched, both freed when an editor saved a.txt again. That number is another file now:
// "Continuer" converts c.txt, also where the file system keeps no birth times.
void TestBatch::freedNumberGivenAgain_data() {
    using TestFileSystems::Kind;
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("whose");
    // (tmpfs gives no freed number again soon, exFAT through FUSE numbers files anew.)
    for (const Kind k : {Kind::Temp, Kind::Ext4NoBirth}) {
        const char* n = TestFileSystems::name(k);
        QTest::addRow("%s: the old number of a file converted", n) << int(k) << "converted";
        QTest::addRow("%s: the number of a converted file, saved again by an editor", n) << int(k) << "made";
        QTest::addRow("%s: the number of a file left untouched, saved again by an editor", n) << int(k) << "untouched";
    }
}

void TestBatch::freedNumberGivenAgain() {
    QFETCH(int, kind);
    QFETCH(QString, whose);
    if (!surFs(TestFileSystems::Kind(kind))) QSKIP(qPrintable(fs->why()));
    const QString a = fichier(QStringLiteral("a.txt"), whose == u"untouched" ? QByteArray() : kAnsi);
    const QString bad = fichier(QStringLiteral("b.txt"), QByteArray("a\x81z"));
    const QString c = fichier(QStringLiteral("c.txt"), kAnsi);
    const ino_t before = inode(a);
    // Open until the report, so that the number is freed then, not given meanwhile to a file
    // of some other program.
    QFile held(a);
    QVERIFY(held.open(QIODevice::ReadOnly));
    bool resaved = false;
    Plat::setDialogHook([&](const Plat::DialogRecord& r) {
        if (!dit(r, Localisation::Txt_ErreurEncodFich(), QStringLiteral("b.txt"))) return;
        held.close();
        ino_t freed = before;
        if (whose != u"converted") {
            freed = inode(a);
            const QString edit = a + QStringLiteral(".new");
            QFile f(edit);
            if (!f.open(QIODevice::WriteOnly) || f.write("edited\n") != 7) return;
            f.close();
            if (::rename(QFile::encodeName(edit).constData(), QFile::encodeName(a).constData()) != 0) return;
        }
        resaved = TestFiles::resaveWithNumber(c, kAnsi, freed);
    });
    Plat::queueDialogAnswer(1);  // "Continuer"
    deposer({a, bad, c});
    attendreFin();
    if (!resaved) QSKIP("this file system does not give a freed inode number again at once");
    QCOMPARE(messages().size(), 1);
    QCOMPARE(lire(c), kUtf8);
    QCOMPARE(lire(bad), QByteArray("a\x81z"));
    verifierRepos();
}

// 2.txt fails while putting 1.txt in place fails too (1.txt changed after it was read): the
// report names 1.txt, and 2.txt, never written, is not taken for handled: "Continuer" looks
// at it again, converts it if it was made valid meanwhile, else reports it in turn.
void TestBatch::failureBehindAnother_data() {
    QTest::addColumn<bool>("mended");  // 2.txt made valid while the first report is on screen
    QTest::newRow("left as it was: reported in turn") << false;
    QTest::newRow("made valid meanwhile: converted") << true;
}

void TestBatch::failureBehindAnother() {
    QFETCH(bool, mended);
    const QStringList files{fichier(QStringLiteral("1.txt"), kAnsi), fichier(QStringLiteral("2.txt"), "a\x81z"),
                            fichier(QStringLiteral("3.txt"), kAnsi)};
    std::atomic<bool> changed{false};
    Batch::setTestHook([&](Batch::Point p, qsizetype i) {
        if (p != Batch::Point::Done || i != 0 || changed.exchange(true)) return;
        QFile f(files[0]);
        if (f.open(QIODevice::Append)) f.write("edit\r\n");
    });
    Plat::setDialogHook([&](const Plat::DialogRecord& r) {
        if (mended && dit(r, Localisation::Txt_ErreurEcritFich(), QStringLiteral("1.txt"))) {
            QFile f(files[1]);
            if (f.open(QIODevice::WriteOnly)) f.write(kAnsi);
        }
    });
    Plat::queueDialogAnswer(1);                // "Continuer"
    if (!mended) Plat::queueDialogAnswer(1);  // "Continuer"
    deposer(files);
    attendreFin();

    const QList<Plat::DialogRecord> d = messages();
    QCOMPARE(d.size(), mended ? 1 : 2);
    QVERIFY(dit(d[0], Localisation::Txt_ErreurEcritFich(), QStringLiteral("1.txt")));
    if (!mended) QVERIFY(dit(d[1], Localisation::Txt_ErreurEncodFich(), QStringLiteral("2.txt")));
    QCOMPARE(lire(files[0]), kAnsi + "edit\r\n");
    QCOMPARE(lire(files[1]), mended ? kUtf8 : QByteArray("a\x81z"));
    QCOMPARE(lire(files[2]), kUtf8);
    verifierRepos();
}

// A stop seen after the second file is read leaves it alone; seen after it is done, only
// the third file is left.
void TestBatch::stopRequest_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("point");
    for (const char* source : {"Escape", "Arrêter button", "close box"}) {
        QTest::addRow("%s, after the read", source) << QString::fromUtf8(source) << int(Batch::Point::Read);
        QTest::addRow("%s, after the file", source) << QString::fromUtf8(source) << int(Batch::Point::Done);
    }
}

void TestBatch::stopRequest() {
    QFETCH(QString, source);
    QFETCH(int, point);
    const QStringList files = fichiers(3);
    RendezVous rdv;
    rdv.poser(Batch::Point(point), 1);
    deposer(files);
    QTRY_VERIFY_WITH_TIMEOUT(rdv.atteint.available() > 0, 30000);
    rdv.atteint.acquire();

    if (source == QLatin1String("Escape")) {
        QTest::keyClick(w, Qt::Key_Escape);
        QTest::keyClick(w, Qt::Key_Escape);  // a second press changes nothing
    } else if (source.startsWith(QLatin1String("Arr"))) {
        QCOMPARE(w->PushButtSauvFich->text(), Localisation::Btn_Arreter());
        QTest::mouseClick(w->PushButtSauvFich, Qt::LeftButton);
    } else {
        Plat::queueDialogAnswer(2);  // "Arrêter" to the close box's question
        QVERIFY(!w->close());
    }
    QVERIFY(Fncts::ArretUrg);
    rdv.suite.release();
    Plat::queueDialogAnswer(1);  // "Ok" to the notice
    attendreFin();

    QList<Plat::DialogRecord> d = messages();
    if (source == QLatin1String("close box")) {
        QCOMPARE(d.size(), 2);
        QVERIFY(dit(d[0], Localisation::Txt_EncodEnCours()));
        QCOMPARE(d[0].buttons, (QStringList{Localisation::Btn_Cont(), Localisation::Btn_Arreter(), QString()}));
        d.removeFirst();
    }
    QCOMPARE(d.size(), 1);
    QVERIFY(dit(d[0], Localisation::Txt_Process_annule()));
    QCOMPARE(d[0].buttons, (QStringList{Localisation::Btn_Ok(), QString(), QString()}));
    QCOMPARE(lire(files[0]), kUtf8);
    QCOMPARE(lire(files[1]), point == int(Batch::Point::Done) ? kUtf8 : kAnsi);
    QCOMPARE(lire(files[2]), kAnsi);
    QCOMPARE(sons(), attendus({QStringLiteral("Zoum")}));  // "Ok" plays nothing more
    verifierRepos();
}

// "Arrêter" while a big file is converted is seen within a few megabytes, not at the end of
// the file: between two pieces of a file converted in pieces, and in the middle of a rule's
// pass over a file read whole for its rules. That file stays as it was, the one before it is
// converted, and the report is the stop's.
void TestBatch::stopInsideBigFile_data() {
    QTest::addColumn<bool>("rules");
    QTest::newRow("in pieces") << false;
    QTest::newRow("read whole, with a rule") << true;
}

void TestBatch::stopInsideBigFile() {
    QFETCH(bool, rules);
    QByteArray gros;
    while (gros.size() < (12 << 20)) gros += kAnsi;
    const QStringList files{fichier(QStringLiteral("1.txt"), kAnsi), fichier(QStringLiteral("2.txt"), gros),
                            fichier(QStringLiteral("3.txt"), kAnsi)};
    const InterfaceTh saved = *w;
    const QSignalBlocker b(w->CheckBoxRechRempl);
    if (rules) {
        w->CheckBoxRechRempl->setChecked(true);
        w->ThDrapRechRemp = true;
        w->ThLBoxDrap = {false, true};
        w->ThLBoxRech = {QStringLiteral("WindowsANSI"), QStringLiteral("uvre")};
        w->ThLBoxRepl = {QStringLiteral("UTF8"), QStringLiteral("UVRE")};
    }
    // The worker waits at the second look at the stop (in a rule's pass, with the rule) until
    // the button is clicked; every look after it is counted.
    QSemaphore atteint, suite;
    std::atomic<int> vus{0}, apres{0};
    const auto regard = [&] {
        if (++vus > 2) ++apres;
        if (vus != 2) return;
        atteint.release();
        suite.tryAcquire(1, 30000);
    };
    if (rules)
        Engine::setStepHook([&](Engine::Step s) {
            if (s == Engine::Step::Rules || vus > 0) regard();
        });
    else
        Engine::setPieceHook([&](qint64) { regard(); });
    deposer(files);
    QTRY_VERIFY_WITH_TIMEOUT(atteint.available() > 0, 30000);
    QCOMPARE(w->PushButtSauvFich->text(), Localisation::Btn_Arreter());
    QTest::mouseClick(w->PushButtSauvFich, Qt::LeftButton);
    suite.release();
    Plat::queueDialogAnswer(1);  // "Ok" to the notice
    attendreFin();
    Engine::setPieceHook({});
    Engine::setStepHook({});
    w->CheckBoxRechRempl->setChecked(false);
    static_cast<InterfaceTh&>(*w) = saved;

    QCOMPARE(apres.load(), 0);  // nothing read or converted after the stop
    const QList<Plat::DialogRecord> d = messages();
    QCOMPARE(d.size(), 1);
    QVERIFY(dit(d[0], Localisation::Txt_Process_annule()));
    QCOMPARE(lire(files[0]), rules ? QByteArray(kUtf8).replace("uvre", "UVRE") : kUtf8);
    QVERIFY(lire(files[1]) == gros);
    QCOMPARE(dateModif(files[1]), kAncienne);
    QCOMPARE(lire(files[2]), kAnsi);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3);
    QCOMPARE(sons(), attendus({QStringLiteral("Zoum")}));
    verifierRepos();
}

// The worker ends while the close box's question is open: the report waits for the answer,
// and "Arrêter" turns a batch that ran to its end into a stopped one.
void TestBatch::closeQuestionOutlivesBatch() {
    const QStringList files = fichiers(2);
    deposer(files);
    bool postponed = false;
    Plat::setDialogHook([this, &postponed](const Plat::DialogRecord& r) {
        if (!dit(r, Localisation::Txt_EncodEnCours())) return;
        QTRY_VERIFY_WITH_TIMEOUT(!w->ThreadEncod->isRunning() && w->TimerFinEncod->interval() == 200, 30000);
        postponed = w->EncodEnCours;
    });
    Plat::queueDialogAnswer(2);
    Plat::queueDialogAnswer(1);
    QVERIFY(!w->close());
    attendreFin();
    QVERIFY(postponed);
    const QList<Plat::DialogRecord> d = messages();
    QCOMPARE(d.size(), 2);
    QVERIFY(dit(d[1], Localisation::Txt_Process_annule()));
    QCOMPARE(lire(files[1]), kUtf8);
    QCOMPARE(sons(), attendus({QStringLiteral("Zoum")}));
    verifierRepos();
}

// A write that fails leaves the file byte for byte as it was, and no temporary file.
void TestBatch::writeFailure_data() {
    QTest::addColumn<QString>("cause");
    QTest::newRow("read-only folder") << QStringLiteral("folder");
    QTest::newRow("full disk") << QStringLiteral("disk");
    QTest::newRow("a character the destination cannot hold") << QStringLiteral("character");
}

void TestBatch::writeFailure() {
    QFETCH(QString, cause);
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("sub")));
    const QByteArray before = cause == QLatin1String("character") ? QByteArray("x \x80 y") : kAnsi;
    const QString path = fichier(QStringLiteral("sub/f.txt"), before);
    if (cause == QLatin1String("character")) reglages(QStringLiteral("WindowsANSI"), QStringLiteral("ISOLatin1"));
    std::unique_ptr<DossierFige> fige;
    std::unique_ptr<DisquePlein> plein;
    if (cause == QLatin1String("folder")) {
        fige = std::make_unique<DossierFige>(dir->filePath(QStringLiteral("sub")));
        if (!fige->ok()) QSKIP("this user can write into any folder");
    } else if (cause == QLatin1String("disk")) {
        plein = std::make_unique<DisquePlein>(4);
    }
    Plat::queueDialogAnswer(2);
    deposer({path});
    attendreFin();
    plein.reset();
    fige.reset();

    const QList<Plat::DialogRecord> d = messages();
    QCOMPARE(d.size(), 1);
    // A character the destination cannot hold is said as such, with where it is.
    if (cause == QLatin1String("character"))
        QVERIFY(dit(d[0], Localisation::Txt_ErreurEncodFich(), QStringLiteral("f.txt\r\nLe caractère « € » (U+20AC) de la ligne 1 n'existe pas dans l'encodage de destination.")));
    else
        QVERIFY(dit(d[0], Localisation::Txt_ErreurEcritFich(), QStringLiteral("f.txt")));
    QCOMPARE(lire(path), before);
    QCOMPARE(dateModif(path), kAncienne);
    QCOMPARE(QDir(dir->filePath(QStringLiteral("sub"))).entryList(QDir::Files | QDir::Hidden), QStringList{"f.txt"});
    verifierRepos();
}

// The window's event loop goes on while the worker converts a large file.
void TestBatch::loopKeepsRunning() {
    QByteArray big;
    big.reserve(48 << 20);
    while (big.size() < (48 << 20)) big += kAnsi;
    const QString path = fichier(QStringLiteral("big.txt"), big);
    std::atomic<bool> converting{false};
    Batch::setTestHook([&converting](Batch::Point p, qsizetype) { converting = p == Batch::Point::Read; });
    int firedMeanwhile = 0;
    QTimer tick;
    tick.setInterval(1);
    connect(&tick, &QTimer::timeout, this, [&] {
        if (converting) ++firedMeanwhile;
    });
    tick.start();
    deposer({path});
    attendreFin();
    tick.stop();
    QVERIFY2(firedMeanwhile >= 2, qPrintable(QString::number(firedMeanwhile)));
    QCOMPARE(lire(path).left(kUtf8.size()), kUtf8);
}

// Which dropped items are queued, and whether the refusal message comes.
void TestBatch::dropFilter_data() {
    QTest::addColumn<bool>("anyType");
    QTest::addColumn<QStringList>("queued");
    QTest::addColumn<bool>("refusal");
    const QStringList texts{QStringLiteral("a.txt"), QStringLiteral("b.CSV"), QStringLiteral("cible.html")};
    QTest::newRow("text types only") << false << texts << true;
    QTest::newRow("any type") << true
                              << (QStringList(texts) << QStringLiteral("image.png") << QStringLiteral("dossier.txt")
                                                     << QStringLiteral(".txt"))
                              << true;
}

void TestBatch::dropFilter() {
    QFETCH(bool, anyType);
    QFETCH(QStringList, queued);
    QFETCH(bool, refusal);
    App::instance()->DrapFichTypeAccept = anyType;
    App::instance()->DrapAlertBatch = true;
    const QString a = fichier(QStringLiteral("a.txt"), kAnsi);
    const QString b = fichier(QStringLiteral("b.CSV"), kAnsi);
    const QString png = fichier(QStringLiteral("image.png"), kAnsi);
    const QString cible = fichier(QStringLiteral("cible.html"), kAnsi);
    const QString point = fichier(QStringLiteral(".txt"), kAnsi);
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("dossier.txt")));
    const QString lien = dir->filePath(QStringLiteral("lien.txt"));
    QVERIFY(QFile::link(cible, lien));
    const QString casse = dir->filePath(QStringLiteral("casse.txt"));
    QVERIFY(QFile::link(dir->filePath(QStringLiteral("parti.txt")), casse));
    const QString absent = dir->filePath(QStringLiteral("absent.txt"));

    QStringList atConfirmation;
    Plat::setDialogHook([this, &atConfirmation](const Plat::DialogRecord& r) {
        if (r.message.startsWith(Localisation::Txt_SurDeProceder())) atConfirmation = w->FichsDD;
    });
    Plat::queueDialogAnswer(1);  // "Ok" to the refusal
    Plat::queueDialogAnswer(2);  // "Annuler": nothing is converted
    deposer({a, b, png, lien, casse, absent, QString(), dir->filePath(QStringLiteral("dossier.txt")), point});

    const QList<Plat::DialogRecord> d = messages();
    QCOMPARE(d.size(), refusal ? 2 : 1);
    if (refusal) {
        QVERIFY(dit(d[0], Localisation::Txt_CertainsDropPasTraites()));
        QCOMPARE(d[0].buttons, (QStringList{Localisation::Btn_Ok(), QString(), QString()}));
    }
    QStringList got = noms(atConfirmation);
    got.sort();
    queued.sort();
    QCOMPARE(got, queued);  // the link's target, never the link
    QVERIFY(w->FichsDD.isEmpty());
    QVERIFY(!w->EncodEnCours);
    QCOMPARE(lire(a), kAnsi);
}

void TestBatch::confirmation_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<bool>("converted");
    QTest::newRow("Traiter") << 1 << false << true;
    QTest::newRow("Annuler") << 2 << false << false;
    QTest::newRow("closed without a button") << 0 << false << false;
    QTest::newRow("Alt held: no question") << -1 << true << true;
}

void TestBatch::confirmation() {
    QFETCH(int, answer);
    QFETCH(bool, alt);
    QFETCH(bool, converted);
    App::instance()->DrapAlertBatch = true;
    const QStringList files = fichiers(2);
    Plat::setFakeKeys(alt, false, false);
    if (answer >= 0) Plat::queueDialogAnswer(answer);
    deposer(files);
    attendreFin();
    QCOMPARE(messages().size(), alt ? 0 : 1);
    QCOMPARE(Plat::beepCount(), alt ? 0 : 1);
    QCOMPARE(lire(files[0]), converted ? kUtf8 : kAnsi);
    QVERIFY(w->FichsDD.isEmpty());
    // The next drop starts from an empty queue, without the internal report.
    Plat::queueDialogAnswer(2);
    deposer(files);
    for (const Plat::DialogRecord& r : Plat::dialogRecords()) QVERIFY(r.kind != Plat::DialogKind::Box);
}

void TestBatch::dropWhileBusy() {
    const QStringList files = fichiers(2);
    w->TextCanvDD = QStringLiteral("hint");
    Fncts::DrapMenu = false;
    deposer(files);
    Fncts::DrapMenu = true;
    QCOMPARE(Plat::beepCount(), 1);
    QVERIFY(w->TextCanvDD.isEmpty());
    QVERIFY(w->FichsDD.isEmpty());
    QVERIFY(Plat::dialogRecords().isEmpty());
    QVERIFY(!w->EncodEnCours);
}

// The line-end alert of the launch stops the batch before its worker starts: no file is
// read, and the report is the plain notice, not a failure left by an earlier batch.
void TestBatch::stoppedBeforeWorker() {
    w->ActOuvrF(fichier(QStringLiteral("shown.txt"), kAnsi));  // forgotten with the preview
    const QStringList files = fichiers(2);
    const QString eof = QStringLiteral("#\u21A9\uFE0E#");
    const QSignalBlocker b(w->CheckBoxRechRempl);
    w->CheckBoxRechRempl->setChecked(true);
    const InterfaceTh saved = *w;
    w->ThDrapRechRemp = true;
    w->ThTxtEoF = eof;
    w->ThTxtTab = QStringLiteral("#\u21E5#");
    w->ThLBoxDrap = {false, true};
    w->ThLBoxRech = {QStringLiteral("WindowsANSI"), QStringLiteral("x") + eof};
    w->ThLBoxRepl = {QStringLiteral("UTF8"), QStringLiteral("y")};
    w->TampAlerte = {Localisation::Txt_ErreurLectFich(), QStringLiteral("old.txt")};
    Plat::queueDialogAnswer(2);  // "Arrêter" to the alert
    Plat::queueDialogAnswer(1);
    deposer(files);
    attendreFin();

    const QList<Plat::DialogRecord> d = messages();
    QCOMPARE(d.size(), 2);
    QVERIFY(dit(d[0], Localisation::Txt_AlerteRReof()));
    QVERIFY(dit(d[1], Localisation::Txt_Process_annule()));
    QCOMPARE(lire(files[0]), kAnsi);
    QCOMPARE(w->ThLBoxRech.value(1), QStringLiteral("x") + eof);  // placeholders given back
    verifierRepos();
    w->CheckBoxRechRempl->setChecked(false);
    static_cast<InterfaceTh&>(*w) = saved;
}

// States the program does not expect are reported, repaired, and the batch goes on.
// A file previewed before a batch: the batch ends with the window as before the first file,
// so a save offers the empty text under the default name, never over the file previewed.
void TestBatch::saveAfterBatch() {
    const QString lettre = fichier(QStringLiteral("lettre.txt"), kAnsi);
    w->ActOuvrF(lettre);
    QCOMPARE(w->StTextModif->text(), QStringLiteral("\u2260"));
    deposer(fichiers(3));
    attendreFin();
    verifierRepos();
    Plat::clearDialogRecords();
    Plat::queueDialogAnswer(2);     // "Enregistrer" the unchanged text
    Plat::queueFileAnswer(lettre);  // the user picks the file shown before
    Plat::queueDialogAnswer(2);     // and declines replacing it
    w->ActSauvF();
    const QList<Plat::DialogRecord> all = Plat::dialogRecords();
    QCOMPARE(all.size(), 3);  // no internal report
    QVERIFY(dit(all[0], Localisation::Txt_FichPasModif()));
    QCOMPARE(all[1].kind, Plat::DialogKind::Save);
    QCOMPARE(QFileInfo(all[1].path).fileName(), QStringLiteral("ReEncod.txt"));
    QVERIFY(QFileInfo(all[1].path).absolutePath() != dir->path());
    QCOMPARE(all[2].kind, Plat::DialogKind::Replace);
    QCOMPARE(lire(lettre), kAnsi);
}

void TestBatch::leftoverState() {
    const QStringList files = fichiers(1);
    w->FichsDD = {QStringLiteral("/nowhere/a.txt"), QStringLiteral("/nowhere/b.txt")};
    Fncts::ArretUrg = true;
    deposer(files);
    attendreFin();
    const QList<Plat::DialogRecord> all = Plat::dialogRecords();
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[0].kind, Plat::DialogKind::Box);
    QCOMPARE(all[0].message, QStringLiteral("Error ! Please contact the authors, PrefsCharger\r\nCanvasMultiDD "
                                            "DropObject\r\nFichsDD.LastIndex = 1 ≠ -1 !"));
    QCOMPARE(all[1].kind, Plat::DialogKind::Box);
    QCOMPARE(all[1].message, QStringLiteral("Error ! Please contact the authors.\r\nArretUrg should be False."));
    QCOMPARE(lire(files[0]), kUtf8);
    verifierRepos();
}

void TestBatch::hoverAndPaint() {
    Canvas* zone = w->CanvasMultiDD;
    w->CanvasMultiDD_MouseExit();
    const QImage sans = zone->grab().toImage();
    w->CanvasMultiDD_MouseEnter();
    QCOMPARE(w->TextCanvDD, Localisation::CanvDD_HT());
    const QImage avec = zone->grab().toImage();
    w->CanvasMultiDD_MouseExit();
    QVERIFY(w->TextCanvDD.isEmpty());
    QVERIFY(!w->CanvasMultiDD_DragEnter({}));
    QCOMPARE(w->TextCanvDD, Localisation::CanvDD_HT());
    w->CanvasMultiDD_DragExit();
    QVERIFY(w->TextCanvDD.isEmpty());

    // The caption box lies across the middle, 3 points from either side; above it and at
    // its sides nothing changes.
    const qreal dpr = avec.devicePixelRatio();
    const auto px = [dpr](const QImage& im, qreal x, qreal y) { return im.pixel(int(x * dpr), int(y * dpr)); };
    const int W = zone->width(), H = zone->height();
    QVERIFY(px(avec, W / 2.0, H / 2.0) != px(sans, W / 2.0, H / 2.0));
    QCOMPARE(px(avec, W / 2.0, (H - 75) / 2.0 - 4), px(sans, W / 2.0, (H - 75) / 2.0 - 4));
    QCOMPARE(px(avec, 1, H / 2.0), px(sans, 1, H / 2.0));
}

ORV_TEST_MAIN(TestBatch)
#include "test_batch.moc"
