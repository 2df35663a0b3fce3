// The change mark of the preview, as a table of cases.
#include "engine/preview.h"
#include "testmain.h"

// Calls Engine::MarqueModif directly, without a window: each row gives the file's bytes, the two
// encodings and the text after processing, and names the mark expected.
class TestPreviewMark : public QObject {
    Q_OBJECT
private slots:
    void mark_data() {
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("processed");
        QTest::addColumn<bool>("rule");  // a rule made the processed text
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("mark");
        const QString eq = QStringLiteral("="), ne = QStringLiteral("\u2260"), bad = QStringLiteral("#");
        const QString ansi = QStringLiteral("WindowsANSI");
        QTest::newRow("unchanged, same row") << ansi << ansi << QByteArray("abc") << "abc" << false << true << eq;
        // These bytes would be the same in UTF8, but a different destination row is enough for the
        // changed mark as soon as there is text.
        QTest::newRow("unchanged ASCII, other row") << ansi << "UTF8" << QByteArray("abc") << "abc" << false << true << ne;
        // With no bytes and no text there is nothing to convert, so the different row does not
        // count.
        QTest::newRow("empty file, other row") << ansi << "UTF8" << QByteArray() << "" << false << true << eq;
        QTest::newRow("empty file given text by rules") << ansi << "UTF8" << QByteArray() << "x" << true << true << ne;
        QTest::newRow("letter case only") << ansi << ansi << QByteArray("abc") << "aBc" << true << true << ne;
        QTest::newRow("other text") << ansi << ansi << QByteArray("abc") << "abd" << true << true << ne;
        QTest::newRow("line ending changed") << ansi << ansi << QByteArray("a\r\nb") << "a\nb" << false << true << ne;
        // The comparison is made on decoded text: byte E9 in WindowsANSI is é, so the processed
        // text equals the source.
        QTest::newRow("accent decoded from source") << ansi << ansi << QByteArray("\xE9t\xE9") << "\u00E9t\u00E9"
                                                   << false << true << eq;
        // Read as WindowsANSI, C3 A9 is the two characters Ã and ©, not the single é of the
        // processed text. Reading the bytes as UTF-8 would wrongly find them equal.
        QTest::newRow("bytes compared as text, not as UTF-8") << ansi << ansi << QByteArray("\xC3\xA9") << "\u00E9"
                                                             << true << true << ne;
        // FE FF is the big-endian byte order mark and 00 61 the letter a; the mark is no part of
        // the text compared. The explicit length 4 is needed because the data holds a zero byte.
        QTest::newRow("UTF-16 mark consumed") << "UTF16" << "UTF16" << QByteArray("\xFE\xFF\x00\x61", 4) << "a"
                                              << false << true << eq;
        // Text and rows are the same, so the valid flag alone gives the mark: it goes before the
        // comparison.
        QTest::newRow("not valid") << ansi << ansi << QByteArray("abc") << "abc" << false << false << bad;
        // The save refuses a text the destination cannot hold: marked "#", not "≠".
        QTest::newRow("accents, destination holds them") << ansi << "MacRoman" << QByteArray("\xE9t\xE9")
                                                         << "\u00E9t\u00E9" << false << true << ne;
        QTest::newRow("accents, ASCII destination") << "UTF8" << "ASCII" << QByteArray("\xC3\xA9 \xC3\xA8 \xE2\x82\xAC")
                                                    << "\u00E9 \u00E8 \u20AC" << false << true << bad;
        // MacRoman FB is the ring above, U+02DA. WindowsANSI has the degree sign, U+00B0, which
        // looks much like it but is another character.
        QTest::newRow("ring above, WindowsANSI destination") << "MacRoman" << ansi << QByteArray("\xFB")
                                                             << "\u02DA" << false << true << bad;
        QTest::newRow("a rule brings in what the same row cannot hold") << ansi << ansi << QByteArray("a->b")
                                                                        << "a\u2192b" << true << true << bad;
        QTest::newRow("a rule brings in what UTF-8 holds") << ansi << "UTF8" << QByteArray("a->b") << "a\u2192b"
                                                           << true << true << ne;
    }
    void mark() {
        QFETCH(QString, src);
        QFETCH(QString, dest);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, processed);
        QFETCH(bool, rule);
        QFETCH(bool, valid);
        QFETCH(QString, mark);
        InterfaceTh th;
        th.ThEncodSrc = TextEncoding::byName(src);
        th.ThEncodDest = TextEncoding::byName(dest);
        // A name mistyped in a row would give a null encoding; it stops here rather than as a
        // puzzling mark below.
        QVERIFY(!th.ThEncodSrc.isNull() && !th.ThEncodDest.isNull());
        th.ThDrapRechRemp = rule;
        // Rules count from 1: slot 0 of the three lists is filler and the rule sits in slot 1. The
        // processed text comes from the row, not from applying x to y.
        th.ThLBoxDrap = {false, rule};
        th.ThLBoxRech = {QString(), QStringLiteral("x")};
        th.ThLBoxRepl = {QString(), QStringLiteral("y")};
        const bool sameRow = th.ThEncodSrc == th.ThEncodDest;
        QCOMPARE(Engine::MarqueModif(valid, EncText{bytes, th.ThEncodSrc}, processed, sameRow, th, 1), mark);
    }
};

ORV_TEST_MAIN(TestPreviewMark)
#include "test_preview.moc"
