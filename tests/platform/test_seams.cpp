#include <QApplication>
#include <QFile>
#include <QScopeGuard>
#include <QTimer>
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
        qToLittleEndian<quint32>(quint32(data.size()), size);
        body += QByteArray(size, 4) + data;
        if (data.size() % 2) body += '\0';
    }
    return "RIFF" + QByteArray(4, '\0') + body;
}

// A "fmt " chunk: PCM, one channel, the byte rate given.
QByteArray fmt(quint32 byteRate) {
    QByteArray f(16, '\0');
    qToLittleEndian<quint16>(1, f.data());
    qToLittleEndian<quint16>(1, f.data() + 2);
    qToLittleEndian<quint32>(byteRate, f.data() + 4);
    qToLittleEndian<quint32>(byteRate, f.data() + 8);
    qToLittleEndian<quint16>(1, f.data() + 12);
    qToLittleEndian<quint16>(8, f.data() + 14);
    return f;
}

QByteArray resource(const char* name) {
    QFile f(QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestSeams : public QObject {
    Q_OBJECT
private slots:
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
        QCOMPARE(Plat::openFileDialog(nullptr, "t", {".txt"}, "/tmp"), QString());
        Plat::queueFileAnswer("/tmp/x.txt");
        QCOMPARE(Plat::saveFileDialog(nullptr, "t", {}, "/tmp", "x.txt"), QString("/tmp/x.txt"));
        QCOMPARE(Plat::dialogRecords().last().path, QString("/tmp/x.txt"));
    }

    // How long a wait for a sound's end may last comes from its file.
    void soundLengths_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("Bop") << resource(":/Bop.wav") << qint64(140);
        QTest::newRow("Zoum") << resource(":/Zoum.wav") << qint64(420);
        QTest::newRow("Pouet") << resource(":/Pouet.wav") << qint64(400);
        QTest::newRow("a padded chunk before the format")
            << wav({{"LIST", "abc"}, {"fmt ", fmt(8000)}, {"data", QByteArray(4000, 'x')}}) << qint64(500);
        QTest::newRow("data cut short") << wav({{"fmt ", fmt(8000)}, {"data", QByteArray(800, 'x')}}).chopped(400)
                                        << qint64(50);
        QTest::newRow("no format") << wav({{"data", QByteArray(800, 'x')}}) << qint64(-1);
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
        QTimer::singleShot(0, qApp, [&fired] { fired = true; });
        const bool played = Plat::playSound(QStringLiteral(":/Zoum.wav"), 0, true);
        QVERIFY(!fired);
        QTRY_VERIFY(fired);
        if (played) QSKIP("this machine has a sound output");
        // Again, with the sound's object made already.
        QVERIFY(!Plat::playSound(QStringLiteral(":/Zoum.wav"), 0, true));
    }

    void clockAndKeysAreScripted() {
        Plat::setFakeTicks(100);
        Plat::sleepTicks(10);
        QCOMPARE(Plat::ticks(), qint64(110));
        Plat::setFakeKeys(true, false, true);
        QVERIFY(Plat::altKey());
        QVERIFY(!Plat::ctrlKey());
        QVERIFY(Plat::shiftKey());
    }
};

ORV_TEST_MAIN(TestSeams)
#include "test_seams.moc"
