// The settings in the real window: the snapshot, the reaction to each settings control
// (preview and mark follow at once), the line-ending report and the arrow keys.
#include <QTemporaryDir>

#include "app/localisation.h"
#include "mainwindow/canvas.h"
#include "rules/listboxcells.h"
#include "settings/fenetre.h"
#include "testwindow.h"

using namespace Fenetre;

namespace {
// The marks the tests expect from marque(w): "=" when the settings would leave the file as it is,
// "≠" when they would change it, "#" when the bytes are not valid in the source encoding.
const QString kEgal = QStringLiteral("=");
const QString kDiff = QStringLiteral("\u2260");
const QString kInval = QStringLiteral("#");
}  // namespace

// One window serves all the tests, so what a test changes in it lasts until something sets it
// back: init() gives each test, and each data row, the same starting settings, and cleanup()
// restores the global flags.
class TestSettings : public QObject {
    Q_OBJECT
    WinMain* w = nullptr;
    // Made in init() and deleted in cleanup(), so it is null between tests, and a file written by
    // one test is gone before the next.
    QTemporaryDir* dir = nullptr;

    // Needs the folder made by init(). The fakes are reset after the opening, so the messages,
    // sounds and beeps a test counts come from its own actions alone.
    QString ouvrirFichier(const QByteArray& bytes) {
        const QString f = ecrire(dir->filePath(QStringLiteral("f.txt")), bytes);
        w->ActOuvrF(f);
        Plat::resetFakes();
        return f;
    }
    // Edits a rule cell as the user does: the edit starts, the text changes, the cell is left.
    void editerCellule(int row, int col, const QString& text) {
        // The handlers are called directly, so no real keyboard focus is needed. Row 0 holds the
        // encodings and the rules start at row 1; column 1 is the text to find, column 2 its
        // replacement.
        w->ListBoxRechRempl_CellFocusReceived(row, col);
        RuleCells::setTextAt(w->ListBoxRechRempl, row, col, text);
        w->ListBoxRechRempl_CellFocusLost(row, col);
    }

private slots:
    void initTestCase() {
        w = ouvrir();
        QVERIFY(w);
        // Waits for the interface to be free: while this flag is false the arrow-key handler
        // ignores its keys.
        QTRY_VERIFY(Fncts::DrapMenu);
    }
    void init() {
        dir = new QTemporaryDir;
        QVERIFY(dir->isValid());
        // Drops the file left by the previous test. The "no file" row of lineEndingReport() relies
        // on it, since it opens nothing.
        w->TexteFichier = EncText{};
        // Set before regler(), because the names in row 0 follow this flag: true gives
        // "windows-1252", false "WindowsANSI".
        App::instance()->DrapNomEncod = true;
        App::instance()->DrapVrifListRR = false;
        regler(w, QStringLiteral("WindowsANSI"), QStringLiteral("WindowsANSI"));
        TestWindow::freshFakes();
    }
    void cleanup() {
        // A failed check leaves the test function at once, perhaps with one of these flags still
        // switched. Qt Test runs cleanup() even then, so the failure does not spread to the tests
        // that follow.
        Fncts::AinitProg = true;
        Fncts::DrapMenu = true;
        w->EncodEnCours = false;
        delete dir;
        dir = nullptr;
    }

    void lineEndingOfTheSnapshot_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("eol");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("LF") << 1 << "\n";
        QTest::newRow("CR LF") << 2 << "\r\n";
        QTest::newRow("CR") << 3 << "\r";
    }
    void lineEndingOfTheSnapshot() {
        QFETCH(int, row);
        QFETCH(QString, eol);
        // If the row is already the current one, Qt sends no change signal; the snapshot must then
        // hold the right text beforehand.
        w->PopupEoF->setCurrentIndex(row);
        QCOMPARE(w->ThPopEoF, eol);
    }

    void snapshotCopiesTheControls() {
        regler(w, QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"), 0,
               {{true, QStringLiteral("a#\u21E5#"), QStringLiteral("b")}, {false, QStringLiteral("c"), QStringLiteral("d")}},
               true, true);
        QCOMPARE(w->ThEncodSrc, TextEncoding::byName(QStringLiteral("WindowsANSI")));
        QCOMPARE(w->ThEncodDest, TextEncoding::byName(QStringLiteral("UTF8")));
        QVERIFY(!w->ThDrapMemeEncod);
        QVERIFY(w->ThDrapRechRemp && w->ThDrapCasseSbl && !w->ThDrapConsvDates && !w->ThDrapSpecial);
        QCOMPARE(w->ThTxtEoF, Rules::kDefaultEoFPlaceholder);
        // Rule texts keep their placeholders outside a conversion.
        QCOMPARE(w->ThLBoxRech, (QStringList{QStringLiteral("windows-1252"), QStringLiteral("a#\u21E5#"),
                                             QStringLiteral("c")}));
        // Index 0 belongs to the encoding row and is not an active rule, so two rules give three
        // entries and rule n sits at index n.
        QCOMPARE(w->ThLBoxDrap, (QList<bool>{false, true, false}));

        // -1 keeps the arrays whatever the list box shows; 0 keeps only the encoding row.
        {
            // Without the blocker the new text could count as an edit and renew the arrays, and
            // the check after MemInterface(-1) would prove nothing.
            const QSignalBlocker quiet(w->ListBoxRechRempl);  // as the list box shows it, not edited
            RuleCells::setTextAt(w->ListBoxRechRempl, 1, 1, QStringLiteral("changed"));
        }
        w->MemInterface(-1);
        QCOMPARE(w->ThLBoxRech.value(1), QStringLiteral("a#\u21E5#"));
        w->MemInterface(0);
        QCOMPARE(w->ThLBoxRech, QStringList{QStringLiteral("windows-1252")});
        QCOMPARE(w->ThLBoxDrap.size(), 1);
    }

    void encodingRowNames_data() {
        QTest::addColumn<bool>("internetNames");
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("dest");
        QTest::newRow("internet names") << true << "windows-1252" << "UTF-8";
        QTest::newRow("display names") << false << "WindowsANSI" << "UTF8";
    }
    void encodingRowNames() {
        QFETCH(bool, internetNames);
        QFETCH(QString, src);
        QFETCH(QString, dest);
        App::instance()->DrapNomEncod = internetNames;
        // Changing the flag alone rewrites nothing; the new destination makes the window write row
        // 0 again. Both cells are renewed, so the source name changes its form too, although the
        // source encoding stays the same.
        w->PopupEncodDest->setCurrentIndex(w->PopupEncodDest->findText(QStringLiteral("UTF8")));
        QCOMPARE(RuleCells::textAt(w->ListBoxRechRempl, 0, 1), src);
        QCOMPARE(RuleCells::textAt(w->ListBoxRechRempl, 0, 2), dest);
        QCOMPARE(w->ThLBoxRech.value(0), src);
        QCOMPARE(w->ThLBoxRepl.value(0), dest);
        // The line-ending popup leaves row 0 alone.
        RuleCells::setTextAt(w->ListBoxRechRempl, 0, 1, QStringLiteral("kept"));
        w->PopupEoF->setCurrentIndex(1);
        QCOMPARE(RuleCells::textAt(w->ListBoxRechRempl, 0, 1), QStringLiteral("kept"));
    }

    // Every settings control renews the preview and its mark at once.
    void previewFollowsTheControls() {
        // The rule is there from the start but its check box is off, so "abc" stays as it is until
        // the box is ticked further down.
        regler(w, QStringLiteral("WindowsANSI"), QStringLiteral("WindowsANSI"), 0,
               {{true, QStringLiteral("B"), QStringLiteral("x")}}, false, false);
        ouvrirFichier("abc\r\n");  // the text area shows every line break as LF
        QCOMPARE(marque(w), kEgal);

        // The text has only plain letters, the same in both encodings; the different destination
        // is enough to turn the mark to "≠".
        w->PopupEncodDest->setCurrentIndex(w->PopupEncodDest->findText(QStringLiteral("UTF8")));
        QCOMPARE(marque(w), kDiff);
        w->PopupEncodDest->setCurrentIndex(w->PopupEncodDest->findText(QStringLiteral("WindowsANSI")));
        QCOMPARE(marque(w), kEgal);

        // Row 1 asks for LF where the file has CR LF. The preview shows both as LF, so only the
        // mark can tell the difference. Row 0 keeps the file's own line endings, which brings "="
        // back.
        w->PopupEoF->setCurrentIndex(1);
        QCOMPARE(marque(w), kDiff);
        w->PopupEoF->setCurrentIndex(0);
        QCOMPARE(marque(w), kEgal);

        w->CheckBoxRechRempl->setChecked(true);  // "B" ignoring case finds "b"
        QCOMPARE(apercu(w), QStringLiteral("axc\n"));
        QCOMPARE(marque(w), kDiff);
        w->CheckBoxCasseSbl->setChecked(true);  // letter case counts: no "B"
        QCOMPARE(apercu(w), QStringLiteral("abc\n"));
        QCOMPARE(marque(w), kEgal);

        // The rule is now "c" to "x" with letter case still counting, so "abc" becomes "abx". The
        // array must hold the new text as soon as the cell is left.
        editerCellule(1, 1, QStringLiteral("c"));
        QCOMPARE(apercu(w), QStringLiteral("abx\n"));
        QCOMPARE(marque(w), kDiff);
        QCOMPARE(w->ThLBoxRech.value(1), QStringLiteral("c"));
        QVERIFY(messages().isEmpty());
        QVERIFY(Fncts::DrapMenu);
    }

    void sourceChangeMakesTheTextInvalid() {
        regler(w, QStringLiteral("WindowsANSI"), QStringLiteral("WindowsANSI"));
        ouvrirFichier("\xE9t\xE9");
        QCOMPARE(apercu(w), QStringLiteral("\u00E9t\u00E9"));
        // In UTF-8 the byte E9 opens a three-byte sequence. Here the first is followed by "t" and
        // the second by the end of the file, so neither is complete: the preview drops both and
        // keeps the "t".
        w->PopupEncodSrc->setCurrentIndex(w->PopupEncodSrc->findText(QStringLiteral("UTF8")));
        QCOMPARE(marque(w), kInval);
        QCOMPARE(apercu(w), QStringLiteral("t"));
        // The sound is expected exactly once or not at all, as x_Pouet::Pouet() says, so the test
        // holds with either answer.
        QCOMPARE(sons().count(QStringLiteral("Pouet")), x_Pouet::Pouet() ? 1 : 0);
        w->PopupEncodSrc->setCurrentIndex(w->PopupEncodSrc->findText(QStringLiteral("WindowsANSI")));
        QCOMPARE(marque(w), kEgal);
    }

    // A rule emptied by hand goes, with an alert, and the list box shows the arrays again.
    void emptiedRuleCellIsRemoved() {
        regler(w, QStringLiteral("WindowsANSI"), QStringLiteral("WindowsANSI"), 0,
               {{true, QStringLiteral("a"), QStringLiteral("1")}, {true, QStringLiteral("b"), QStringLiteral("2")}},
               true);
        ouvrirFichier("ab");
        QCOMPARE(apercu(w), QStringLiteral("12"));
        editerCellule(1, 1, QString());
        const auto m = messages();
        QCOMPARE(m.size(), 1);
        QCOMPARE(m[0].message, Localisation::Txt_AlerteListeRR());
        QCOMPARE(m[0].icon, 0);
        QCOMPARE(Plat::beepCount(), 1);
        // The encoding row and the "b" rule remain. That rule moves up from row 2 to row 1, and
        // "ab" now gives "a2" because nothing replaces the "a" any more.
        QCOMPARE(w->ThLBoxDrap.size(), 2);
        QCOMPARE(w->ListBoxRechRempl->rowCount(), 2);
        QCOMPARE(RuleCells::textAt(w->ListBoxRechRempl, 1, 1), QStringLiteral("b"));
        QCOMPARE(apercu(w), QStringLiteral("a2"));
    }

    // A check that only cleans a text still shows the cleaned list.
    void cleanedRuleCellIsShownAgain() {
        regler(w, QStringLiteral("WindowsANSI"), QStringLiteral("WindowsANSI"), 0,
               {{true, QStringLiteral("a"), QStringLiteral("1")}}, true);
        ouvrirFichier("ab");
        // The cleaned text is not spelled out: the cell must equal the array, and the preview "1b"
        // shows that the rule finds the "a" although no tab stands before it in the file.
        editerCellule(1, 1, QStringLiteral("\ta"));
        QVERIFY(messages().isEmpty());
        QCOMPARE(RuleCells::textAt(w->ListBoxRechRempl, 1, 1), w->ThLBoxRech.value(1));
        QCOMPARE(apercu(w), QStringLiteral("1b"));
    }

    void lineEndingReport_data() {
        QTest::addColumn<QByteArray>("bytes");  // empty: no file
        QTest::addColumn<bool>("alt");
        QTest::addColumn<QString>("name");      // empty: no dialog
        QTest::newRow("no file") << QByteArray() << true << "Chr(?\?), EndOfLine.?\?\?";
        // With mixed line endings one name is reported: a single CR LF wins over a lone LF, and a
        // lone LF wins over a lone CR, as the "lone LF and CR" row shows.
        QTest::newRow("CR LF and a lone LF") << QByteArray("a\r\nb\nc") << true << "Windows (CRLF 0D0A)";
        QTest::newRow("lone CRs") << QByteArray("a\rb\r") << true << "Macintosh (CR 0D)";
        QTest::newRow("lone LF and CR") << QByteArray("a\rb\nc") << true << "MacOS-Unix (LF 0A)";
        QTest::newRow("without Alt") << QByteArray("a\r\nb") << false << "";
    }
    void lineEndingReport() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, alt);
        QFETCH(QString, name);
        if (!bytes.isEmpty()) ouvrirFichier(bytes);
        // Set after the file is opened, because ouvrirFichier() resets the fakes. The report
        // appears only if Alt is down when the popup changes.
        Plat::setFakeKeys(alt, false, false);
        w->PopupEoF->setCurrentIndex(2);
        const auto m = messages();
        QCOMPARE(m.size(), name.isEmpty() ? 0 : 1);
        if (!name.isEmpty()) {
            QCOMPARE(m[0].message, Localisation::Txt_TypeFinLigne() + name);
            QCOMPARE(m[0].buttons.value(0), Localisation::Btn_Ok());
        }
        QCOMPARE(Plat::beepCount(), 0);
        QCOMPARE(w->ThPopEoF, QStringLiteral("\r\n"));  // the choice applies either way
    }

    void keepDatesRenewsOnlyTheSnapshot() {
        ouvrirFichier("abc");
        // A stand-alone sign that is none of the three marks: if the check box renewed the
        // preview, the mark would be written over it.
        w->StTextModif->setText(QStringLiteral("?"));
        w->CheckBoxConservDates->setChecked(true);
        QVERIFY(w->ThDrapConsvDates);
        QCOMPARE(marque(w), QStringLiteral("?"));
        w->CheckBoxConservDates->setChecked(false);
        QVERIFY(!w->ThDrapConsvDates);
    }

    void handlersSilentWhileCodeSetsTheControls() {
        ouvrirFichier("abc");
        // While this flag is false the handlers must do nothing. Each change below would otherwise
        // show: a "≠" mark, a line ending or date flag in the snapshot, or the report dialog,
        // since Alt is held. Setting the flag back must not catch up on them either.
        Fncts::AinitProg = false;
        Plat::setFakeKeys(true, false, false);
        w->PopupEncodDest->setCurrentIndex(w->PopupEncodDest->findText(QStringLiteral("UTF8")));
        w->PopupEoF->setCurrentIndex(1);
        w->CheckBoxConservDates->setChecked(true);
        Fncts::AinitProg = true;
        QCOMPARE(marque(w), kEgal);
        QVERIFY(w->ThPopEoF.isEmpty());
        QVERIFY(!w->ThDrapConsvDates);
        QVERIFY(messages().isEmpty());
    }

    void arrowKeysStepTheSource() {
        // The handler takes the key as a text of one character: code 30 steps up the list and code
        // 31 steps down.
        const QString up(QChar(30)), down(QChar(31));
        QComboBox* src = w->PopupEncodSrc;
        const int start = src->findText(QStringLiteral("WindowsANSI"));
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));

        QCOMPARE(w->CanvFocus_KeyDown(down), false);
        QCOMPARE(src->currentIndex(), start + 1);
        // The popup and EncodFich share one order, so a popup index serves directly as an index in
        // the list of encodings.
        QCOMPARE(w->ThEncodSrc, App::instance()->EncodFich.value(start + 1));
        QCOMPARE(RuleCells::textAt(w->ListBoxRechRempl, 0, 1), w->ThEncodSrc.internetName());
        // A source change hands the focus to the canvas, so further arrow keys go on stepping. The
        // focus may arrive later through the event loop, hence the wait.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->CanvFocus));
        w->CanvFocus_KeyDown(up);
        QCOMPARE(src->currentIndex(), start);
        w->CanvFocus_KeyDown(QStringLiteral("a"));
        QCOMPARE(src->currentIndex(), start);
        // Real arrow keys on the focus canvas reach the handler, though Qt gives them no text.
        QTest::keyClick(w->CanvFocus, Qt::Key_Down);
        QCOMPARE(src->currentIndex(), start + 1);
        QTest::keyClick(w->CanvFocus, Qt::Key_Up);
        QCOMPARE(src->currentIndex(), start);

        // No wrap at either end.
        src->setCurrentIndex(0);
        w->CanvFocus_KeyDown(up);
        QCOMPARE(src->currentIndex(), 0);
        src->setCurrentIndex(src->count() - 1);
        w->CanvFocus_KeyDown(down);
        QCOMPARE(src->currentIndex(), src->count() - 1);

        // Ignored while a batch runs or the interface is busy.
        w->EncodEnCours = true;
        // The last row is current, so an up key would move the selection if it were not ignored; a
        // down key would prove nothing here.
        w->CanvFocus_KeyDown(up);
        w->EncodEnCours = false;
        Fncts::DrapMenu = false;
        w->CanvFocus_KeyDown(up);
        Fncts::DrapMenu = true;
        QCOMPARE(src->currentIndex(), src->count() - 1);
    }

    void destinationLeavesTheFocus() {
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // The focus is first put on a known widget: unlike the source popup, a change of
        // destination must not pull it to the canvas.
        w->TextAreaFich->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->TextAreaFich));
        w->PopupEncodDest->setCurrentIndex(w->PopupEncodDest->findText(QStringLiteral("UTF8")));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->TextAreaFich));
    }
};

// Test mode is switched on before the test object exists, and so before initTestCase() opens the
// window. The moc file is included below because the Q_OBJECT class is declared in a .cpp file.
ORV_TEST_MAIN(TestSettings)
#include "test_settings.moc"
