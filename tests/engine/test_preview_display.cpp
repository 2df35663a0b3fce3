// The preview's text area fed in pieces: the area ends up with what one call would have
// given it, whatever falls on a piece border, and a new text drops the one still going in.
#include <QPlainTextEdit>
#include <QSignalSpy>

#include "engine/preview_display.h"
#include "testmain.h"

namespace {

// What the area holds after one plain call: the reference for the pieces.
QString enUneFois(const QString& text) {
    QPlainTextEdit ref;
    ref.setPlainText(text);
    return ref.toPlainText();
}

// Text of n characters, then `tail`: a piece of the display is 32 Ki characters.
QString avant(qsizetype n, const QString& tail) { return QString(n, u'a') + tail; }

}  // namespace

class TestPreviewDisplay : public QObject {
    Q_OBJECT
private slots:
    void pieces_data() {
        QTest::addColumn<QString>("text");
        const qsizetype piece = 32 * 1024;
        QTest::newRow("CR LF across a border") << avant(piece - 1, QStringLiteral("\r\nb\r\nc"));
        QTest::newRow("CR LF ending a piece") << avant(piece - 2, QStringLiteral("\r\nb"));
        QTest::newRow("lone CR on a border") << avant(piece - 1, QStringLiteral("\rb\rc"));
        QTest::newRow("surrogate pair across a border") << avant(piece - 1, QStringLiteral("\U0001F600c"));
        QTest::newRow("line break ending the text") << avant(piece - 1, QStringLiteral("\n"));
        QString lignes;
        for (int i = 0; i < 60000; ++i) lignes += QStringLiteral("ligne %1 crème\r\n").arg(i);
        QTest::newRow("many lines, many pieces") << lignes;
        QTest::newRow("one short line") << QStringLiteral("abc");
    }
    void pieces() {
        QFETCH(QString, text);
        QPlainTextEdit area;
        PreviewDisplay d(&area, nullptr);
        QSignalSpy whole(&d, &PreviewDisplay::whole);
        d.show(text);
        QTRY_VERIFY(!d.feeding());
        QCOMPARE(whole.size(), 1);
        QCOMPARE(area.toPlainText(), enUneFois(text));
        QCOMPARE(area.document()->blockCount(), text.count(u'\n') + text.count(u'\r') -
                                                    text.count(QStringLiteral("\r\n")) + 1);
    }

    // A text shown while another still goes in replaces it whole; the area keeps its font.
    void replacedWhileFeeding() {
        QString grand;
        for (int i = 0; i < 200000; ++i) grand += QStringLiteral("ligne %1\n").arg(i);
        QPlainTextEdit area;
        QFont f = area.font();
        f.setPointSize(17);
        area.setFont(f);
        PreviewDisplay d(&area, nullptr);
        d.show(grand);
        d.show(QStringLiteral("court\nfin"));
        QVERIFY(!d.feeding());
        QCOMPARE(area.toPlainText(), QStringLiteral("court\nfin"));
        QCOMPARE(area.document()->defaultFont().pointSize(), 17);
        d.show(grand);
        d.show(QString());
        QVERIFY(!d.feeding());
        QCOMPARE(area.toPlainText(), QString());
    }
};

ORV_TEST_MAIN(TestPreviewDisplay)
#include "test_preview_display.moc"
