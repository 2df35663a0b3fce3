// The preview's text area fed in pieces: the area ends up with the text's lines, a line
// longer than a block holds cut over several blocks, whatever falls on a piece border or a
// cut; what is copied from the area is the text as it was given; and a new text drops the
// one still going in.
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <optional>

#include "engine/preview_area.h"
#include "engine/preview_display.h"
#include "testmain.h"

namespace {

constexpr qsizetype kBloc = PreviewDisplay::kLongestBlock;

// What the area holds after one plain call: the reference for texts without long lines.
QString enUneFois(const QString& text) {
    QPlainTextEdit ref;
    ref.setPlainText(text);
    return ref.toPlainText();
}

// Text of n characters, then `tail`: a piece of the display is 32 Ki characters.
QString avant(qsizetype n, const QString& tail) { return QString(n, u'a') + tail; }

// n characters of `motif` over and over, then `tail`.
QString ligne(qsizetype n, const QString& motif, const QString& tail = QString()) {
    QString out;
    while (out.size() < n) out += motif;
    out.truncate(n);
    return out + tail;
}

// The lines of a text as a text document makes them: CR, LF, CR LF, U+2029, U+FDD0 and
// U+FDD1 end one.
QStringList lignesDe(const QString& t) {
    QStringList out;
    qsizetype debut = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        if (c != u'\r' && c != u'\n' && c != 0x2029 && c != 0xFDD0 && c != 0xFDD1) continue;
        out << t.mid(debut, i - debut);
        if (c == u'\r' && i + 1 < t.size() && t.at(i + 1) == u'\n') ++i;
        debut = i + 1;
    }
    out << t.mid(debut);
    return out;
}

// A preview area and its display.
struct Apercu {
    PreviewArea area;
    PreviewDisplay display{&area, nullptr};

    // Shows `text` to its end.
    bool montrer(const QString& text) {
        QSignalSpy whole(&display, &PreviewDisplay::whole);
        display.show(text);
        return QTest::qWaitFor([&] { return !display.feeding(); }) && whole.size() == 1;
    }
    QStringList blocs() const {
        QStringList out;
        for (QTextBlock b = area.document()->begin(); b.isValid(); b = b.next()) out << b.text();
        return out;
    }
    QString copie() {
        QGuiApplication::clipboard()->clear();
        area.copy();
        return QGuiApplication::clipboard()->text();
    }
};

}  // namespace

class TestPreviewDisplay : public QObject {
    Q_OBJECT
private slots:
    void pieces_data() {
        QTest::addColumn<QString>("text");
        const qsizetype piece = 32 * 1024;
        const QString mots = QStringLiteral("abc déf ");
        QString lignes;
        for (int i = 0; i < 60000; ++i) lignes += QStringLiteral("ligne %1 crème\r\n").arg(i);
        QTest::newRow("short lines only") << lignes;
        QTest::newRow("one short line") << QStringLiteral("abc");
        QTest::newRow("one long line") << ligne(300000, mots);
        QString autour;
        for (qsizetype k = -2; k <= 2; ++k) autour += ligne(kBloc + k, mots, QStringLiteral("\r\n"));
        QTest::newRow("CR LF around the cut") << autour + QStringLiteral("fin");
        QTest::newRow("CR LF across a piece border") << avant(piece - 1, QStringLiteral("\r\nb\r\nc"));
        QTest::newRow("CR LF ending a piece") << avant(piece - 2, QStringLiteral("\r\nb"));
        QTest::newRow("lone CR on a border") << avant(piece - 1, QStringLiteral("\rb\rc"));
        QTest::newRow("surrogate pair across a border") << avant(piece - 1, QStringLiteral("\U0001F600c"));
        // Letters outside the BMP with nowhere to wrap: a cut falls inside a pair unless kept out.
        QTest::newRow("surrogate pairs over the cut") << ligne(3 * kBloc, QStringLiteral("a\U0001D400"), QStringLiteral("bc"));
        QTest::newRow("accents over the cut") << QStringLiteral("x") + ligne(3 * kBloc, QStringLiteral("e\u0301"));
        QString suite = ligne(100000, mots, QStringLiteral("\n"));
        for (int i = 0; i < 2000; ++i) suite += QStringLiteral("l%1\r\n").arg(i);
        QTest::newRow("a long line then short lines") << suite;
        QTest::newRow("line break ending the text") << avant(piece - 1, QStringLiteral("\n"));
        // The rest of a text after its last line break or cut, around the bound; digits give no
        // place to wrap, so that every cut falls on the bound.
        const QString chiffres = QStringLiteral("0123456789");
        const QString debut = QStringLiteral("abc\n");
        QTest::newRow("a tail of 4,096") << debut + ligne(kBloc, chiffres);
        QTest::newRow("a tail of 4,097") << debut + ligne(kBloc + 1, chiffres);
        QTest::newRow("a tail of 4,097 then a line break") << debut + ligne(kBloc + 1, chiffres, QStringLiteral("\n"));
        QTest::newRow("a tail of 4,096 then a CR") << debut + ligne(kBloc, chiffres, QStringLiteral("\r"));
        QTest::newRow("a text of 8,193") << ligne(2 * kBloc + 1, chiffres);
        QTest::newRow("a tail of 4,097 across a piece border")
            << avant(piece - 100, QStringLiteral("\n")) + ligne(kBloc + 1, chiffres);
        QTest::newRow("a line one past a piece border") << ligne(piece + 1, chiffres);
        // The other characters that end a block, and look-alikes that do not.
        QTest::newRow("other block ends") << QStringLiteral("a\u2029b\uFDD0c\uFDD1d\u2028e\u00A0f\r\rg\n\rh\r\n") +
                                                 ligne(2 * kBloc, QStringLiteral("x\u2028y\u00A0"));
    }
    void pieces() {
        QFETCH(QString, text);
        Apercu a;
        QVERIFY(a.montrer(text));

        // Each line of the text is one block, or blocks of at most kBloc characters in turn,
        // cut between two characters as a reader sees them (as the whole line has them: a
        // letter and its accents, a surrogate pair, a flag); only one of them longer than a
        // block is cut inside, where it fills its block to the bound, never inside a pair.
        const QStringList lignes = lignesDe(text);
        const QStringList b = a.blocs();
        qsizetype k = 0;
        for (const QString& l : lignes) {
            QString faite;
            std::optional<QTextBoundaryFinder> graphemes;
            for (bool premier = true; k < b.size() && (premier || faite.size() < l.size()); premier = false) {
                const QString& bloc = b.at(k++);
                QVERIFY2(bloc.size() <= kBloc, qPrintable(QString::number(bloc.size())));
                if (!premier) {
                    QVERIFY(!bloc.isEmpty());
                    if (!graphemes) graphemes.emplace(QTextBoundaryFinder::Grapheme, l);
                    const qsizetype cut = faite.size();
                    graphemes->setPosition(cut);
                    if (!graphemes->isAtBoundary()) {
                        // Inside such a character, that fills the whole block before the cut.
                        const qsizetype before = b.at(k - 2).size();
                        QVERIFY(graphemes->toPreviousBoundary() <= cut - before);
                        QVERIFY(!l.at(cut).isLowSurrogate());
                        QVERIFY(before == kBloc || (before == kBloc - 1 && l.at(cut).isHighSurrogate()));
                    }
                }
                faite += bloc;
            }
            QCOMPARE(faite, l);
        }
        QCOMPARE(k, b.size());
        qsizetype longest = 0;
        for (const QString& l : lignes) longest = qMax(longest, l.size());
        if (longest <= kBloc) QCOMPARE(a.area.toPlainText(), enUneFois(text));

        // Copying the whole area gives the text itself.
        a.area.selectAll();
        QCOMPARE(a.copie(), text);
    }

    // A long line is cut at the last place where the wrapping could break it; with none
    // near, at the bound. A selection across a cut copies the characters on both sides.
    void cuts() {
        Apercu mots;
        QVERIFY(mots.montrer(QStringLiteral("xy ") + ligne(5 * kBloc, QStringLiteral("abc déf "))));
        QStringList b = mots.blocs();
        QVERIFY(b.size() > 5);
        for (qsizetype i = 0; i + 1 < b.size(); ++i) {
            QVERIFY(b.at(i).endsWith(u' '));
            QVERIFY(b.at(i).size() > kBloc - 8);
        }

        const QString texte = ligne(3 * kBloc, QStringLiteral("0123456789"));
        Apercu chiffres;
        QVERIFY(chiffres.montrer(texte));
        QCOMPARE(chiffres.blocs(), QStringList({texte.left(kBloc), texte.mid(kBloc, kBloc), texte.mid(2 * kBloc)}));
        QTextCursor c(chiffres.area.document());
        c.setPosition(int(kBloc) - 5);
        c.setPosition(int(kBloc) + 6, QTextCursor::KeepAnchor);  // the block separator counts one
        chiffres.area.setTextCursor(c);
        QCOMPARE(chiffres.copie(), texte.mid(kBloc - 5, 10));
    }

    // Where a long line is cut when no place to wrap near the bound keeps each character as a
    // reader sees it whole: after the last whole one in the block; inside one only when it is
    // longer than a block.
    void cutsBetweenCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qsizetype>>("sizes");  // of the blocks in turn
        const QString aigu = QStringLiteral("\u0301");
        QTest::newRow("letters of three units") << ligne(2 * kBloc, QStringLiteral("e\u0301\u0323"))
                                                << QList<qsizetype>{kBloc - 1, kBloc - 1, 2};
        // A place to wrap counted from the first flag letter of the block, not of the window.
        QTest::newRow("flags") << QStringLiteral("xy") + ligne(3 * kBloc, QStringLiteral("\U0001F1EB\U0001F1F7"))
                               << QList<qsizetype>{kBloc - 2, kBloc, kBloc, 4};
        // The wrapping may break between a space and an accent on it; a cut does not.
        QTest::newRow("a space and its accent") << ligne(2 * kBloc, QStringLiteral("abcdefg ") + aigu)
                                                << QList<qsizetype>{kBloc, kBloc};
        QTest::newRow("a letter with 257 accents over the bound")
            << ligne(kBloc - 257, QStringLiteral("0123")) + u'e' + QString(257, aigu.front()) + QStringLiteral("fin")
            << QList<qsizetype>{kBloc - 257, 261};
        // More accents than a block holds: cut among them, each block full.
        QTest::newRow("a letter with 12,288 accents") << u'e' + QString(12288, aigu.front())
                                                      << QList<qsizetype>{kBloc, kBloc, kBloc, 1};
        QTest::newRow("a word, then a letter with 12,288 accents")
            << QStringLiteral("x e") + QString(12288, aigu.front()) << QList<qsizetype>{2, kBloc, kBloc, kBloc, 1};
        QTest::newRow("a letter with 6,144 accents outside the BMP")
            << QStringLiteral("e") + ligne(3 * kBloc, QStringLiteral("\U0001D165"))
            << QList<qsizetype>{kBloc - 1, kBloc, kBloc, 2};
    }
    void cutsBetweenCharacters() {
        QFETCH(QString, text);
        QFETCH(QList<qsizetype>, sizes);
        Apercu a;
        QVERIFY(a.montrer(text));
        const QStringList b = a.blocs();
        QList<qsizetype> faites;
        for (const QString& bloc : b) faites << bloc.size();
        QCOMPARE(faites, sizes);
        QCOMPARE(b.join(QString()), text);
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
