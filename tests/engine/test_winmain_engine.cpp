// The window's side of the engine, in the real main window: the line-ending choices, the
// conversion without a converter (sound, or nothing while a batch runs), reading and
// writing with the window's snapshot and App's dates, and the cleaning of Fncts.
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "testmain.h"
#include "app/app.h"
#include "app/fncts.h"
#include "app/localisation.h"
#include "engine/nettoibadencod.h"
#include "mainwindow/winmain.h"
#include "testwindow.h"

namespace {

QStringList sounds() {
    QStringList out;
    for (const Plat::SoundRecord& s : Plat::soundRecords()) out << QFileInfo(s.resource).baseName();
    return out;
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

}  // namespace

class TestWinMainEngine : public QObject {
    Q_OBJECT
    WinMain* w = nullptr;
    QList<Plat::DialogRecord> openingDialogs;
    QTemporaryDir dir;

private slots:
    void initTestCase() {
        w = TestWindow::open();
        QVERIFY(w);
        openingDialogs = Plat::dialogRecords();
    }

    void init() {
        TestWindow::freshFakes();
    }

    void lineEndingChoices() {
        QStringList rows;
        for (int i = 0; i < w->PopupEoF->count(); ++i) rows << w->PopupEoF->itemText(i);
        QCOMPARE(rows, (QStringList{Localisation::Txt_Aucun(), QStringLiteral("MacOS-Unix (LF 0A)"),
                                    QStringLiteral("Windows (CRLF 0D0A)"), QStringLiteral("Macintosh (CR 0D)")}));
        QCOMPARE(w->FinDeLigne, (QStringList{QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r")}));
        for (const Plat::DialogRecord& r : std::as_const(openingDialogs)) QVERIFY2(!r.message.contains(u"FairePopups"), qPrintable(r.message));
    }

    // No converter from the source encoding: outside a batch the text comes back unprocessed
    // after "Pouet"; while the worker runs, whoever calls, the result is empty and silent.
    void withoutConverter() {
        const InterfaceTh saved = *w;
        w->ThEncodSrc = TextEncoding::byName(u"MacArmenian");
        w->ThPopEoF = QStringLiteral("\r\n");
        const EncText text{QByteArray("a\nb"), w->ThEncodSrc};
        QCOMPARE(w->ReEncLFtexte(text, 0), QStringLiteral("a\nb"));
        QCOMPARE(sounds(), QStringList{"Pouet"});

        Plat::clearSoundRecords();
        QThread* kept = w->ThreadEncod;
        QThread running;
        running.start();
        w->ThreadEncod = &running;
        QCOMPARE(w->ReEncLFtexte(text, 0), QString());
        QVERIFY(sounds().isEmpty());
        w->ThreadEncod = kept;
        running.quit();
        running.wait();
        static_cast<InterfaceTh&>(*w) = saved;
    }

    // Reading puts the text and the dates where the window and App keep them; writing takes
    // App's dates back and, when it refuses the text, says which character on which line.
    void readAndWrite() {
        const InterfaceTh saved = *w;
        const QString in = dir.filePath(QStringLiteral("in.txt"));
        {
            QFile f(in);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("caf\xe9\n");
        }
        const QDateTime when = QDateTime::fromString(QStringLiteral("2002-03-04T05:06:07"), Qt::ISODate);
        {
            QFile f(in);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
        }
        w->ThEncodSrc = TextEncoding::byName(u"ISOLatin1");
        QVERIFY(!w->LireFichier(in));
        QCOMPARE(w->TexteFichier.bytes, QByteArray("caf\xe9\n"));
        QCOMPARE(w->TexteFichier.enc, w->ThEncodSrc);
        QCOMPARE(App::instance()->DateModif, when);

        const QString out = dir.filePath(QStringLiteral("out.txt"));
        w->ThEncodDest = TextEncoding::byName(u"ISOLatin1");
        w->ThDrapConsvDates = true;
        QVERIFY(w->SauvFichier(out, QStringLiteral("caf\u00e9\nprix \u20ac")));
        QCOMPARE(w->EchecEcritCarac, char32_t(0x20AC));
        QCOMPARE(w->EchecEcritLigne, 2);
        QVERIFY(!QFileInfo::exists(out));

        QVERIFY(!w->SauvFichier(out, QStringLiteral("caf\u00e9\n")));
        QCOMPARE(readBytes(out), QByteArray("caf\xe9\n"));
        QCOMPARE(QFileInfo(out).lastModified(), when);
        QCOMPARE(w->EchecEcritCarac, char32_t(0));
        QCOMPARE(w->EchecEcritLigne, 0);

        QVERIFY(w->LireFichier(dir.path()));  // a folder is no text
        QVERIFY(w->TexteFichier.bytes.isEmpty());
        QCOMPARE(App::instance()->DateModif, when);
        static_cast<InterfaceTh&>(*w) = saved;
    }

    void nettoiBadEncod_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("cleaned");
        QTest::newRow("ascii 41 FF FF 42") << "ASCII" << QByteArray("\x41\xff\xff\x42") << QByteArray("\x41\x42");
        QTest::newRow("every byte invalid") << "ASCII" << QByteArray("\xff\xfe\x80") << QByteArray();
        QTest::newRow("empty") << "UTF8" << QByteArray() << QByteArray();
        QTest::newRow("utf8 keeps whole characters") << "UTF8" << QByteArray("\xe2\x82\xac\xe2\x82") << QByteArray("\xe2\x82\xac");
    }

    void nettoiBadEncod() {
        QFETCH(QString, member);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, cleaned);
        const TextEncoding tag = TextEncoding::byName(u"MacRoman");
        const EncText k = Fncts::NettoiBadEncod(EncText{bytes, tag}, TextEncoding::byName(member));
        QCOMPARE(k.bytes.toHex(), cleaned.toHex());
        QCOMPARE(k.enc, tag);  // the text keeps its own tag
        QCOMPARE(Plat::beepCount(), 0);
    }
};

ORV_TEST_MAIN(TestWinMainEngine)
#include "test_winmain_engine.moc"
