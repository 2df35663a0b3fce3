/*
 * Checks the platform layer's dialogs, sound, clock and modifier keys, mostly through scripted
 * fakes. Answers are queued first, the calls that follow take them in order, and the records the
 * calls leave are read back. The fakes belong to the whole process, so they are reset before each
 * test. Two tests switch test mode off to meet the real save dialog and the real player, and a
 * scope guard switches it back even when a failed check returns early. Small WAV files built in
 * memory give the sound lengths something exact to be measured on.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtEndian>

#include "platform/soundplayer.h"
#include "testmain.h"

namespace {

// A WAV file's bytes: the chunks given, after the RIFF header.
QByteArray wav(const QList<QPair<QByteArray, QByteArray>>& chunks) {
    QByteArray body("WAVE");
    for (const auto& [id, data] : chunks) {
        body += id;
        char size[4];
        // The size field holds the length without padding, low byte first: "abc" is stored with
        // size 3 although it takes 4 bytes in the file.
        qToLittleEndian<quint32>(quint32(data.size()), size);
        body += QByteArray(size, 4) + data;
        // RIFF chunks start on even offsets. Without this byte a reader that skips the padding
        // would look for the next chunk id one byte too far.
        if (data.size() % 2) body += '\0';
    }
    // The RIFF size stays zero, so the lengths expected in soundLengths have to come from the
    // chunks themselves.
    return "RIFF" + QByteArray(4, '\0') + body;
}

// A "fmt " chunk: PCM, one channel, the byte rate given.
QByteArray fmt(quint32 byteRate) {
    // The fields in order: format tag 1 (PCM), channels, sample rate, byte rate, bytes per sample
    // frame, bits per sample. With one channel of 8 bits a frame is one byte, which is why the
    // sample rate and the byte rate are the same number.
    QByteArray f(16, '\0');
    qToLittleEndian<quint16>(1, f.data());
    qToLittleEndian<quint16>(1, f.data() + 2);
    qToLittleEndian<quint32>(byteRate, f.data() + 4);
    qToLittleEndian<quint32>(byteRate, f.data() + 8);
    qToLittleEndian<quint16>(1, f.data() + 12);
    qToLittleEndian<quint16>(8, f.data() + 14);
    return f;
}

// Runs step once a modal widget of type T is the active one; the polling ends with owner.
template <typename T, typename F>
void whenShown(QObject* owner, F step) {
    // A modal dialog blocks its caller, so the step has to be armed before the dialog is opened;
    // the timer then fires inside the dialog's own event loop.
    auto* timer = new QTimer(owner);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before the step runs, because a step may open another modal dialog, and its
            // event loop would fire this timer again.
            timer->stop();
            step(w);
        }
    });
    timer->start();
}

// A resource that cannot be opened gives no bytes, so its row in soundLengths_data fails on the
// length instead of being passed over.
QByteArray resource(const char* name) {
    QFile f(QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestSeams : public QObject {
    Q_OBJECT
private slots:
    // An answer left in a queue by one test would otherwise be taken by the first dialog of the
    // next.
    void init() { Plat::resetFakes(); }

    void dialogsAnswerInOrderAndAreRecorded() {
        Plat::queueDialogAnswer(3);
        QCOMPARE(Plat::messageDialog(nullptr, "m", "e", "A", "B", "C", 2), 3);
        QCOMPARE(Plat::messageDialog(nullptr, "m2", "", "A", "", "", 0), 0);  // nothing queued
        const auto recs = Plat::dialogRecords();
        QCOMPARE(recs.size(), 2);
        QCOMPARE(recs[0].message, QString("m"));
        QCOMPARE(recs[0].buttons, QStringList({"A", "B", "C"}));
        QCOMPARE(recs[0].icon, 2);
    }

    void fileDialogsCancelWithoutAnswer() {
        QTemporaryDir dir;
        const QString x = dir.filePath("x.txt");
        // With no file answer queued the fake behaves as a cancelled dialog and gives an empty
        // path.
        QCOMPARE(Plat::openFileDialog(nullptr, "t", {".txt"}, dir.path()), QString());
        Plat::queueFileAnswer(x);
        // x.txt is not created, so no replace question follows and the last record is the file
        // dialog's own.
        QCOMPARE(Plat::saveFileDialog(nullptr, "t", {}, dir.path(), "x.txt"), x);
        QCOMPARE(Plat::dialogRecords().last().path, x);
    }

    // The save dialog asks before it lets a file that exists be picked; a no takes the user
    // back to it, to pick another name or cancel. A folder is opened, never asked about.
    void saveDialogAsksBeforeAFileThatExists_data() {
        QTest::addColumn<QStringList>("picked");  // the names picked in turn
        QTest::addColumn<QList<int>>("answers");  // to the questions asked, in turn
        QTest::addColumn<QString>("chosen");      // empty: cancelled
        QTest::addColumn<int>("asked");
        QTest::newRow("new name") << QStringList{"new.txt"} << QList<int>{} << "new.txt" << 0;
        QTest::newRow("existing, yes") << QStringList{"a.txt"} << QList<int>{1} << "a.txt" << 1;
        // The one queued name is used up by the first pick, so the dialog that comes back after
        // the no finds the queue empty and counts as cancelled.
        QTest::newRow("existing, no, then cancelled") << QStringList{"a.txt"} << QList<int>{2} << "" << 1;
        QTest::newRow("existing, escaped, then cancelled") << QStringList{"a.txt"} << QList<int>{0} << "" << 1;
        QTest::newRow("existing, no, then another name") << QStringList{"a.txt", "new.txt"} << QList<int>{2} << "new.txt" << 1;
        // a.txt is asked about and refused (2), b.txt as well (2), then a.txt is accepted (1):
        // three picks, three questions.
        QTest::newRow("no twice, then yes") << QStringList{"a.txt", "b.txt", "a.txt"} << QList<int>{2, 2, 1} << "a.txt" << 3;
        QTest::newRow("a folder") << QStringList{"sub"} << QList<int>{} << "sub" << 0;
    }
    void saveDialogAsksBeforeAFileThatExists() {
        QFETCH(QStringList, picked);
        QFETCH(QList<int>, answers);
        QFETCH(QString, chosen);
        QFETCH(int, asked);
        QTemporaryDir dir;
        for (const char* name : {"a.txt", "b.txt"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        for (const QString& name : picked) Plat::queueFileAnswer(dir.filePath(name));
        for (const int a : answers) Plat::queueDialogAnswer(a);
        // An empty name stands for a cancel and is turned into an empty path here, since
        // dir.filePath of an empty name would give the folder.
        QCOMPARE(Plat::saveFileDialog(nullptr, "t", {".txt"}, dir.path(), "a.txt"),
                 chosen.isEmpty() ? QString() : dir.filePath(chosen));
        QList<Plat::DialogRecord> questions;
        for (const auto& r : Plat::dialogRecords())
            if (r.kind == Plat::DialogKind::Replace) questions << r;
        // Coming back to the dialog after a no adds no record of its own: "no twice, then yes"
        // leaves 1 + 3 = 4 records.
        QCOMPARE(Plat::dialogRecords().size(), 1 + asked);  // one save dialog, and its questions
        QCOMPARE(questions.size(), asked);
        if (asked) {
            // In the rows that ask at all, a.txt is the first name picked, so the first question
            // names it.
            QCOMPARE(questions[0].message, QStringLiteral("a.txt already exists.\nDo you want to replace it?"));
            QCOMPARE(questions[0].title, QStringLiteral("t"));
        }
    }

    // The platform's own dialog, as the user meets it: it asks, in the system's language.
    void realSaveDialogAsksBeforeAFileThatExists_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("question");
        QTest::newRow("no, then cancelled") << "C" << false << "a.txt already exists.\nDo you want to replace it?";
        QTest::newRow("yes") << "C" << true << "a.txt already exists.\nDo you want to replace it?";
        QTest::newRow("in French") << "fr_FR" << false << u8"Le fichier a.txt existe déjà\nVoulez-vous l'écraser ?";
    }
    void realSaveDialogAsksBeforeAFileThatExists() {
        QFETCH(QString, locale);
        QFETCH(bool, yes);
        QFETCH(QString, question);
        QTemporaryDir dir;
        const QString a = dir.filePath("a.txt");
        {
            QFile f(a);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QTranslator translator;
        if (locale != QLatin1String("C")) {
            // The expected French text is the one in Qt's own translation files, so the row is
            // skipped where these are not installed.
            if (!translator.load(QLocale(locale), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
                QSKIP("Qt's translations are not installed");
            QCoreApplication::installTranslator(&translator);
        }
        // Declared after the translator, so it runs before the translator is destroyed. For the C
        // rows nothing was installed and the removal has no effect.
        const auto untranslate = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
        Plat::setTestMode(false);
        const auto back = qScopeGuard([] { Plat::setTestMode(true); });

        QObject steps;
        QString asked;
        // These steps nest in the order the user meets the dialogs. The one for the question is
        // armed before accept(), because accept() opens the question and does not return until it
        // is answered.
        whenShown<QFileDialog>(&steps, [&](QFileDialog* dialog) {
            whenShown<QMessageBox>(&steps, [&](QMessageBox* box) {
                asked = box->text();
                // After a no the file dialog is the active modal widget again. Without this step
                // nobody would cancel it and saveFileDialog would not return.
                if (!yes) whenShown<QFileDialog>(&steps, [](QFileDialog* again) { again->reject(); });
                box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
            });
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs, with its check for an existing file.
            static_cast<QDialog*>(dialog)->accept();  // the suggested name, a.txt, as with Return
        });
        const QString got = Plat::saveFileDialog(nullptr, "t", {".txt"}, dir.path(), "a.txt");
        QCOMPARE(asked, question);
        QCOMPARE(got, yes ? a : QString());
    }

    // How long a wait for a sound's end may last comes from its file.
    void soundLengths_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("Bop") << resource(":/Bop.wav") << qint64(140);
        QTest::newRow("Zoum") << resource(":/Zoum.wav") << qint64(420);
        QTest::newRow("Pouet") << resource(":/Pouet.wav") << qint64(400);
        // The odd-sized LIST chunk comes first, so the format is found only if its padding byte is
        // skipped. 4000 bytes at 8000 bytes a second make 500 ms.
        QTest::newRow("a padded chunk before the format")
            << wav({{"LIST", "abc"}, {"fmt ", fmt(8000)}, {"data", QByteArray(4000, 'x')}}) << qint64(500);
        // The header still announces 800 bytes but 400 are left, and the length follows what is
        // there: 400 / 8000 s = 50 ms.
        QTest::newRow("data cut short") << wav({{"fmt ", fmt(8000)}, {"data", QByteArray(800, 'x')}}).chopped(400)
                                        << qint64(50);
        QTest::newRow("no format") << wav({{"data", QByteArray(800, 'x')}}) << qint64(-1);
        // A byte rate of zero would be a division by zero; it has to give -1, as for the other
        // files without a usable length.
        QTest::newRow("no rate") << wav({{"fmt ", fmt(0)}, {"data", QByteArray(800, 'x')}}) << qint64(-1);
        QTest::newRow("no data") << wav({{"fmt ", fmt(8000)}}) << qint64(-1);
        QTest::newRow("not a WAV file") << QByteArray("RIFX....WAVEfmt ") << qint64(-1);
        QTest::newRow("empty") << QByteArray() << qint64(-1);
    }
    void soundLengths() {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, ms);
        QCOMPARE(SoundPlayer::wavDurationMs(bytes), ms);
    }

    // The real player on a machine without sound output: the play fails at once, and no
    // event of the program is handled while it is asked for.
    void soundWithoutOutputFailsAndRunsNoEvents() {
        Plat::setTestMode(false);
        const auto back = qScopeGuard([] { Plat::setTestMode(true); });
        bool fired = false;
        // A zero timer fires as soon as events are handled, so a flag still false after playSound
        // shows that the call ran no event loop.
        QTimer::singleShot(0, qApp, [&fired] { fired = true; });
        const bool played = Plat::playSound(QStringLiteral(":/Zoum.wav"), 0, true);
        QVERIFY(!fired);
        // Lets the events run now and shows that the timer was really pending, without which the
        // check above would prove nothing.
        QTRY_VERIFY(fired);
        if (played) QSKIP("this machine has a sound output");
        // Again, with the sound's object made already.
        QVERIFY(!Plat::playSound(QStringLiteral(":/Zoum.wav"), 0, true));
    }

    void clockAndKeysAreScripted() {
        Plat::setFakeTicks(100);
        // The fake clock moves on by the length of the sleep: 100 + 10 = 110.
        Plat::sleepTicks(10);
        QCOMPARE(Plat::ticks(), qint64(110));
        // The arguments are alt, ctrl and shift, in that order; ctrl is the one left up, so a swap
        // with either neighbour is noticed.
        Plat::setFakeKeys(true, false, true);
        QVERIFY(Plat::altKey());
        QVERIFY(!Plat::ctrlKey());
        QVERIFY(Plat::shiftKey());
    }
};

ORV_TEST_MAIN(TestSeams)
#include "test_seams.moc"
