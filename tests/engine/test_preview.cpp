// The change mark of the preview, as a table of cases.
#include "engine/preview.h"
#include "testmain.h"

class TestPreviewMark : public QObject {
    Q_OBJECT
private slots:
    void mark_data() {
        QTest::addColumn<QString>("src");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("processed");
        QTest::addColumn<bool>("sameRow");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("mark");
        const QString eq = QStringLiteral("="), ne = QStringLiteral("\u2260"), bad = QStringLiteral("#");
        QTest::newRow("unchanged, same row") << "WindowsANSI" << QByteArray("abc") << "abc" << true << true << eq;
        QTest::newRow("unchanged ASCII, other row") << "WindowsANSI" << QByteArray("abc") << "abc" << false << true << ne;
        QTest::newRow("empty file, other row") << "WindowsANSI" << QByteArray() << "" << false << true << eq;
        QTest::newRow("empty file given text by rules") << "WindowsANSI" << QByteArray() << "x" << false << true << ne;
        QTest::newRow("letter case only") << "WindowsANSI" << QByteArray("abc") << "aBc" << true << true << ne;
        QTest::newRow("other text") << "WindowsANSI" << QByteArray("abc") << "abd" << true << true << ne;
        QTest::newRow("line ending changed") << "WindowsANSI" << QByteArray("a\r\nb") << "a\nb" << true << true << ne;
        QTest::newRow("accent decoded from source") << "WindowsANSI" << QByteArray("\xE9t\xE9") << "\u00E9t\u00E9"
                                                   << true << true << eq;
        QTest::newRow("bytes compared as text, not as UTF-8") << "WindowsANSI" << QByteArray("\xC3\xA9")
                                                             << "\u00E9" << true << true << ne;
        QTest::newRow("UTF-16 mark consumed") << "UTF16" << QByteArray("\xFE\xFF\x00\x61", 4) << "a" << true << true
                                              << eq;
        QTest::newRow("not valid") << "WindowsANSI" << QByteArray("abc") << "abc" << true << false << bad;
    }
    void mark() {
        QFETCH(QString, src);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, processed);
        QFETCH(bool, sameRow);
        QFETCH(bool, valid);
        QFETCH(QString, mark);
        const TextEncoding enc = TextEncoding::byName(src);
        QVERIFY(!enc.isNull());
        QCOMPARE(Engine::MarqueModif(valid, EncText{bytes, enc}, processed, sameRow, enc), mark);
    }
};

ORV_TEST_MAIN(TestPreviewMark)
#include "test_preview.moc"
