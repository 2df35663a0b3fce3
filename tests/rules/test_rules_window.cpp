// The rule list in the real window: the list box and its events, the check's questions, the
// rule-list file, the placeholders and the editing buttons, with scripted dialogs and keys.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

#include "app/app.h"
#include "app/fncts.h"
#include "app/localisation.h"
#include "mainwindow/canvas.h"
#include "mainwindow/winmain.h"
#include "rules/listboxcells.h"
#include "rules/placeholders.h"
#include "rules/prepguard.h"
#include "rules/rulefile.h"
#include "testmain.h"
#include "testwindow.h"

namespace {

const QString kEoF = Rules::kDefaultEoFPlaceholder;
const QString kTab = Rules::kDefaultTabPlaceholder;
// Separates two messages that share one dialog: the load reports join "rows removed" or "list cut"
// to the sort question with it.
const QString kGap = QStringLiteral("\r\n \r\n");
// The check's dialogs carry this explanation under their message.
const QString kAltHint = kGap + QString(
                                    u8"Maintenir pressée la touche ⌥ tout en cliquant le bouton pour éviter "
                                    u8"les alertes suivantes.");

// A row as "1|search|replacement" (flag 1 or 0).
QString row(bool on, const QString& s, const QString& r) {
    return (on ? QStringLiteral("1|") : QStringLiteral("0|")) + s + QLatin1Char('|') + r;
}

// Every dialog shown so far: a message dialog as its text and its three captions, a plain
// box as "BOX " and its text.
QStringList shown() {
    // File and replace dialogs are left out, so an empty result does not mean that no dialog
    // opened; tests read those through records(). The captions are joined with bars even when
    // blank, which is why a one-button dialog ends in "[Ok||]".
    QStringList out;
    for (const Plat::DialogRecord& d : Plat::dialogRecords()) {
        if (d.kind == Plat::DialogKind::Message)
            out << d.message + QStringLiteral(" [") + d.buttons.join(QLatin1Char('|')) + QLatin1Char(']');
        else if (d.kind == Plat::DialogKind::Box)
            out << QStringLiteral("BOX ") + d.message;
    }
    return out;
}

QList<Plat::DialogRecord> records(Plat::DialogKind kind) {
    QList<Plat::DialogRecord> out;
    for (const Plat::DialogRecord& d : Plat::dialogRecords())
        if (d.kind == kind) out << d;
    return out;
}

// Alt as held right after each message dialog is answered, dialog by dialog.
void altOnAnswers(const QList<bool>& alts) {
    // The counter is shared because the hook is stored as a copyable function: copies of the
    // lambda then advance the same number. Past the end of the list value() gives false, so Alt
    // counts as released for later dialogs.
    auto next = std::make_shared<int>(0);
    Plat::setDialogHook([alts, next](const Plat::DialogRecord& d) {
        if (d.kind == Plat::DialogKind::Message) Plat::setFakeKeys(alts.value((*next)++), false, false);
    });
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // The marker text keeps a file that cannot be opened distinct from an empty one, which matters
    // where a save without rules must leave zero bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A failed QVERIFY leaves this helper, not the test that called it; the failure is recorded
    // and the test goes on without its file.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

// Drives one real window, opened once and shared by the tests, so state left behind by one reaches
// the next unless init() or the test resets it. The rule list exists twice: in the arrays
// ThLBoxDrap, ThLBoxRech and ThLBoxRepl, and in the table's cells. setList() fills both, arrays()
// and onScreen() read them back in the same text form, and many tests check that the two agree, or
// that a pending cell change has not been copied yet.
class TestRulesWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listBoxShowsArrays();
    void refillKeepsScrollInRange();
    void cellBackground_data();
    void cellBackground();
    void cellEditEndsThroughTheView_data();
    void cellEditEndsThroughTheView();
    void longTextsKeptWhole();
    void cellAction_data();
    void cellAction();
    void editEndFlags_data();
    void editEndFlags();

    void check_data();
    void check();
    void checkWithoutRows();
    void statusDot();

    void saveThenLoadIsByteForByte();
    void saveProposedName_data();
    void saveProposedName();
    void saveFailures_data();
    void saveFailures();
    void loadReports_data();
    void loadReports();
    void loadCancelled();
    void loadUnreadableKeepsList();

    void prepMinusOne();
    void prepRulesOff();
    void prepLineEndAlert_data();
    void prepLineEndAlert();
    void prepTabRuleKeepsLineEnds();
    void prepGuardRestoresOnThrow();
    void placeholderFields_data();
    void placeholderFields();

    void rulesAndCaseBoxes();
    void addThenEdit_data();
    void addThenEdit();
    void addAtTheLimit();
    void remove_data();
    void remove();
    void removeWhenCountsDisagree();
    void checkButton_data();
    void checkButton();
    void swapButton_data();
    void swapButton();
    void previewFollowsEachButton();

private:
    WinMain* w = nullptr;
    QTemporaryDir* dir = nullptr;
    QTableWidget* box() const { return w->ListBoxRechRempl; }
    void setList(const QStringList& rows);
    QStringList arrays() const;
    QStringList onScreen() const;
    // Row 0 holds the encodings rather than a rule, so comparisons of the rules alone leave it
    // out.
    QStringList rows1toN() const { return arrays().mid(1); }
    void select(const QList<int>& rows);
    QList<int> selectedRows() const;
    QLineEdit* editor() const;
};

void TestRulesWindow::initTestCase() {
    w = TestWindow::open();
    QVERIFY(w && w->ListBoxRechRempl && w->CanvPtitRond && w->TextFieldTxtEoF);
    // The window sets this flag from its event loop while starting, so the test waits for it
    // instead of reading it once.
    QTRY_VERIFY(Fncts::DrapMenu);
}

void TestRulesWindow::init() {
    // AinitProg is off while the controls get their defaults, so their change signals are treated
    // as start-up and not as user actions. MemInterface(-1) runs after the controls are set, and
    // the records are cleared last, so that dialogs or beeps raised by this setup do not count in
    // the test.
    TestWindow::freshFakes();
    dir = new QTemporaryDir;
    QVERIFY(dir->isValid());
    App* app = App::instance();
    app->DrapListRRFoc = false;
    app->DrapVrifListRR = true;
    app->DrapNomEncod = false;
    app->FichListRR.clear();
    Fncts::ArretUrg = false;
    Fncts::AinitProg = false;
    w->PopupEncodSrc->setCurrentIndex(w->PopupEncodSrc->findText(QStringLiteral("UTF8")));
    w->PopupEncodDest->setCurrentIndex(w->PopupEncodDest->findText(QStringLiteral("UTF8")));
    w->PopupEoF->setCurrentIndex(0);
    w->CheckBoxRechRempl->setChecked(true);
    w->CheckBoxCasseSbl->setChecked(false);
    w->TextFieldTxtEoF->setText(kEoF);
    w->TextFieldTxtTab->setText(kTab);
    Fncts::AinitProg = true;
    Fncts::DrapMenu = true;
    w->TexteFichier = EncText{};
    w->MemInterface(-1);
    setList({row(false, "S", "D")});
    box()->clearSelection();
    Plat::clearDialogRecords();
    Plat::clearSoundRecords();
}

void TestRulesWindow::cleanup() {
    // Comes first because a hook may refer to local variables of the test that has just ended, as
    // the one in prepLineEndAlert() does; a dialog shown later would then write to a dead
    // variable.
    Plat::setDialogHook({});
    // An answer still queued means that an expected dialog did not appear. Without this check it
    // would also be taken by the first dialog of the next test.
    QCOMPARE(Plat::pendingDialogAnswers(), 0);
    QVERIFY(!w->EncodEnCours);
    delete dir;
    dir = nullptr;
}

void TestRulesWindow::setList(const QStringList& rows) {
    // Fills the arrays directly and then has the table redrawn from them, with no check in
    // between. That lets a test start from lists the check would change, such as an empty search
    // or a text holding a TAB.
    w->ThLBoxDrap.clear();
    w->ThLBoxRech.clear();
    w->ThLBoxRepl.clear();
    for (const QString& r : rows) {
        // The bar is the separator, so a rule text in these tests cannot contain one. value()
        // turns a missing field into an empty text.
        const QStringList f = r.split(QLatin1Char('|'));
        w->ThLBoxDrap << (f[0] == QLatin1String("1"));
        w->ThLBoxRech << f.value(1);
        w->ThLBoxRepl << f.value(2);
    }
    // The argument is the index of the last row, not the number of rows: three rows give 2, and
    // the encoding row alone gives 0.
    w->AffListeRR(int(rows.size()) - 1);
}

QStringList TestRulesWindow::arrays() const {
    QStringList out;
    // The flags decide how many rows are read. If a text array is shorter, value() supplies an
    // empty text, so the mismatch shows up as a failed comparison rather than an index error.
    for (int i = 0; i < w->ThLBoxDrap.size(); ++i)
        out << row(w->ThLBoxDrap[i], w->ThLBoxRech.value(i), w->ThLBoxRepl.value(i));
    return out;
}

QStringList TestRulesWindow::onScreen() const {
    QStringList out;
    for (int i = 0; i < box()->rowCount(); ++i)
        out << row(RuleCells::checkAt(box(), i), RuleCells::textAt(box(), i, 1),
                   RuleCells::textAt(box(), i, 2));
    return out;
}

void TestRulesWindow::select(const QList<int>& rows) {
    // Clearing first makes the given rows the whole selection, since setRowSelected() is then
    // called row by row to add to it.
    box()->clearSelection();
    for (int r : rows) RuleCells::setRowSelected(box(), r, true);
}

QList<int> TestRulesWindow::selectedRows() const {
    QList<int> out;
    for (int i = 0; i < box()->rowCount(); ++i)
        if (RuleCells::rowSelected(box(), i)) out << i;
    return out;
}

QLineEdit* TestRulesWindow::editor() const {
    // Item views create their cell editors as children of the viewport. A closed editor is hidden
    // at once but deleted later by the event loop, so it can still be found here; the visibility
    // test tells it from an open one.
    const QList<QLineEdit*> eds = box()->viewport()->findChildren<QLineEdit*>();
    for (QLineEdit* e : eds)
        if (e->isVisible()) return e;
    return nullptr;
}

// ---- The list box --------------------------------------------------------------------------

void TestRulesWindow::listBoxShowsArrays() {
    setList({row(true, "S", "D"), row(true, "a", "b"), row(false, u8"é\u21E5", "")});
    QCOMPARE(onScreen(), arrays());
    QCOMPARE(box()->rowCount(), 3);
    QVERIFY(!w->EncodEnCours);
    QCOMPARE(w->RetNbEltsList(), 2);

    // Shrinking from three rows to one must drop the old rows and leave row 0 at the top of the
    // view.
    setList({row(false, "S", "D")});
    QCOMPARE(onScreen(), QStringList{row(false, "S", "D")});
    QCOMPARE(box()->rowAt(0), 0);
}

void TestRulesWindow::refillKeepsScrollInRange() {
    QStringList rows{row(false, "S", "D")};
    for (int i = 1; i < 50; ++i) rows << row(true, QString::number(i), QString());
    setList(rows);
    const QRect keep = box()->geometry();
    // About four rows fit, so the list must scroll. After the refill to index 45, rows 40 to 45
    // remain, which is more than fit, so row 40 can stay at the top.
    box()->resize(box()->width(), box()->rowHeight(0) * 4);
    box()->scrollToItem(box()->item(40, 0), QAbstractItemView::PositionAtTop);
    QCOMPARE(box()->rowAt(0), 40);
    w->AffListeRR(45);
    QCOMPARE(box()->rowAt(0), 40);

    box()->scrollToItem(box()->item(40, 0), QAbstractItemView::PositionAtTop);
    // The old top row, 40, no longer exists in a list of 10 rows. The scroll must end at the new
    // maximum instead of jumping back to row 0.
    w->AffListeRR(9);
    QCOMPARE(box()->rowCount(), 10);
    // As close to row 9 as the list lets the top go: the last row is in view.
    QCOMPARE(box()->verticalScrollBar()->value(), box()->verticalScrollBar()->maximum());
    QVERIFY(box()->rowAt(0) > 0);
    // The window is shared, so the list box gets its former size back for the tests that follow.
    box()->setGeometry(keep);
}

void TestRulesWindow::cellBackground_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("rowIndex");
    QTest::addColumn<QColor>("colour");
    // A colour that neither theme paints, so finding it afterwards proves that nothing was drawn
    // there. In the light theme that is the expected result for an odd row; the dark theme paints
    // even and odd rows alike, in two shades.
    const QColor untouched(0xFF, 0x00, 0xFF);
    QTest::newRow("light, row 0") << false << 0 << QColor(0xF3, 0xF6, 0xFA);
    QTest::newRow("light, odd row: the list's own") << false << 3 << untouched;
    QTest::newRow("dark, even row") << true << 2 << QColor(0x29, 0x26, 0x26);
    QTest::newRow("dark, odd row") << true << 1 << QColor(0x21, 0x1E, 0x1E);
}

void TestRulesWindow::cellBackground() {
    QFETCH(bool, dark);
    QFETCH(int, rowIndex);
    QFETCH(QColor, colour);
    Plat::setFakeDarkMode(dark);
    QImage img(20, 10, QImage::Format_ARGB32);
    img.fill(QColor(0xFF, 0x00, 0xFF));
    {
        // The inner block ends the painter before the pixels are read. The cell covers x from 5 to
        // 14, so the pixel at 10 lies inside it and the one at 2 outside.
        QPainter p(&img);
        QVERIFY(!w->ListBoxRechRempl_PaintCellBackground(p, QRect(5, 0, 10, 10), rowIndex, 1));
    }
    QCOMPARE(img.pixelColor(10, 5), colour);
    QCOMPARE(img.pixelColor(2, 5), QColor(0xFF, 0x00, 0xFF));  // only the cell
}

void TestRulesWindow::cellEditEndsThroughTheView_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("dialogs");
    QTest::newRow("Return") << "z" << int(Qt::Key_Return)
                            << QStringList{row(false, "S", "D"), row(true, "z", "b")} << QStringList{};
    // In a Qt item view Tab commits the text and can go on to open the next cell. Here it must
    // behave like Return, and the test ends by checking that no editor is left open.
    QTest::newRow("Tab ends the edit too")
        << "q" << int(Qt::Key_Tab) << QStringList{row(false, "S", "D"), row(true, "q", "b")} << QStringList{};
    QTest::newRow("emptied: the row goes and the user is told")
        << "" << int(Qt::Key_Return) << QStringList{row(false, "S", "D")}
        << QStringList{
               u8"Des lignes ont été supprimées car des cellules de mots à rechercher étaient vides. [Ok||]"};
}

void TestRulesWindow::cellEditEndsThroughTheView() {
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QStringList, after);
    QFETCH(QStringList, dialogs);
    setList({row(false, "S", "D"), row(true, "a", "b")});
    // The editor needs an active window and an enabled list box to take the keys sent to it.
    w->activateWindow();
    box()->setEnabled(true);
    box()->editItem(box()->item(1, 1));
    // Opening the editor sets DrapListRRFoc and clears DrapMenu, which marks the window as not
    // idle. Both must be reversed once the edit is over, or later cell changes would be ignored,
    // as cellAction() shows.
    QVERIFY(App::instance()->DrapListRRFoc);
    QVERIFY(!Fncts::DrapMenu);
    QLineEdit* ed = editor();
    QVERIFY(ed);
    ed->setText(typed);
    QTest::keyClick(ed, Qt::Key(key));
    // Qt's delegate queues the commit after Return, so the arrays change only when the event loop
    // runs; a plain comparison at this point would come too early.
    QTRY_COMPARE(arrays(), after);
    QCOMPARE(onScreen(), after);
    QCOMPARE(shown(), dialogs);
    QVERIFY(!App::instance()->DrapListRRFoc);
    QVERIFY(Fncts::DrapMenu);
    QVERIFY(!editor());
}

// Rule texts and placeholders have no length limit: a 40,000-character text comes back whole
// from the cell editor, and the placeholder fields hold such a text whole.
void TestRulesWindow::longTextsKeptWhole() {
    // A QLineEdit stops at 32,767 characters by default. This text has 40,003, so it comes back
    // cut if a field or the cell editor keeps that default.
    const QString longue = QString(40'000, u'x') + QStringLiteral("end");
    setList({row(false, "S", "D"), row(true, longue, "b")});
    w->activateWindow();
    box()->setEnabled(true);
    box()->editItem(box()->item(1, 1));
    QLineEdit* ed = editor();
    QVERIFY(ed);
    QCOMPARE(ed->text(), longue);
    // A cell editor opens with its text selected, so a key typed now would replace all of it.
    // Moving to the end without selecting makes the key append one character instead.
    ed->end(false);
    QTest::keyClick(ed, Qt::Key_Z);
    QTest::keyClick(ed, Qt::Key_Return);
    QTRY_VERIFY(!editor());
    QCOMPARE(arrays(), (QStringList{row(false, "S", "D"), row(true, longue + "z", "b")}));
    QCOMPARE(RuleCells::textAt(box(), 1, 1), longue + "z");

    for (QLineEdit* champ : {w->TextFieldTxtEoF, w->TextFieldTxtTab}) {
        champ->setText(longue);
        QCOMPARE(champ->text(), longue);
        champ->end(false);
        QTest::keyClick(champ, Qt::Key_Y);
        QCOMPARE(champ->text(), longue + "y");
        // Each field gets its default back before the loop moves on, so the two fields do not hold
        // the same text at once, a state that TextFieldTxtEoF refuses in placeholderFields().
        champ->setText(champ == w->TextFieldTxtEoF ? kEoF : kTab);
    }
}

void TestRulesWindow::cellAction_data() {
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("idle");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("follows");
    // A changed check box reaches the arrays when the program has started, the window is idle and
    // no work of its own is running. The other three cases each break one of these conditions, and
    // the change stays in the table.
    QTest::newRow("idle: taken at once") << true << true << false << true;
    QTest::newRow("changed by the program") << true << true << true << false;
    QTest::newRow("a cell is being edited") << true << false << false << false;
    QTest::newRow("before start-up") << false << true << false << false;
}

void TestRulesWindow::cellAction() {
    QFETCH(bool, started);
    QFETCH(bool, idle);
    QFETCH(bool, busy);
    QFETCH(bool, follows);
    setList({row(false, "S", "D"), row(true, "a", "b"), row(true, "", "x")});
    Fncts::AinitProg = started;
    Fncts::DrapMenu = idle;
    w->EncodEnCours = busy;
    RuleCells::setCheckAt(box(), 1, false);
    // The flags are put back before the comparisons, because a failed comparison leaves the test
    // at once and would hand a locked window to the next one.
    Fncts::AinitProg = true;
    Fncts::DrapMenu = true;
    w->EncodEnCours = false;
    // Taken without a check: the rule with an empty search stays.
    QCOMPARE(arrays(), (QStringList{row(false, "S", "D"), row(!follows, "a", "b"), row(true, "", "x")}));
    QVERIFY(shown().isEmpty());
}

void TestRulesWindow::editEndFlags_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("idle");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("runs");
    // The end of an edit is handled when DrapListRRFoc says a cell was being edited, or when the
    // window is idle and not busy. The first two cases satisfy one side each; the last two satisfy
    // neither.
    QTest::newRow("after an edit") << true << false << false << true;
    QTest::newRow("flags already say idle") << false << true << false << true;
    QTest::newRow("not editing, not idle") << false << false << false << false;
    QTest::newRow("not editing, busy") << false << true << true << false;
}

void TestRulesWindow::editEndFlags() {
    QFETCH(bool, editing);
    QFETCH(bool, idle);
    QFETCH(bool, busy);
    QFETCH(bool, runs);
    setList({row(false, "S", "D"), row(true, "a", "b")});
    {
        // With signals blocked the new text stays in the table alone, so the arrays can only
        // receive it from the direct call to the handler below. The TAB in it shows whether the
        // check ran after the copy.
        const QSignalBlocker quiet(box());
        RuleCells::setTextAt(box(), 1, 1, QStringLiteral("q\t"));
    }
    App::instance()->DrapListRRFoc = editing;
    Fncts::DrapMenu = idle;
    w->EncodEnCours = busy;
    w->ListBoxRechRempl_CellFocusLost(1, 1);
    // The flag is saved and cleared before the comparisons, since a failing one would return with
    // the shared window still marked busy. The handler must leave the flag as it found it, whether
    // it ran or not.
    const bool wasBusy = w->EncodEnCours;
    w->EncodEnCours = false;
    // A run copies, checks (the TAB goes) and leaves the window idle.
    QCOMPARE(arrays()[1], runs ? row(true, "q", "b") : row(true, "a", "b"));
    QCOMPARE(App::instance()->DrapListRRFoc, runs ? false : editing);
    QCOMPARE(bool(Fncts::DrapMenu), runs ? true : idle);
    QCOMPARE(wasBusy, busy);
    Fncts::DrapMenu = true;
}

// ---- The check -----------------------------------------------------------------------------

void TestRulesWindow::check_data() {
    // Answers are button numbers from 1 to 3 in caption order, and altAfter is the state of Alt
    // after each answer. The result removedEmpty is the return value of the check: true when rows
    // went because their search was empty, not when the user chose to delete a rule. In these
    // cases the beeps equal the number of questions, plus one if a text had to be cleaned.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("questions");
    QTest::addColumn<bool>("altAtStart");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QList<bool>>("altAfter");
    QTest::addColumn<QStringList>("dialogs");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("removedEmpty");
    QTest::addColumn<int>("beeps");

    const QString s0 = row(false, "S", "D");
    const auto ident = [](const QString& s) {
        return QString(u8"Le texte “") + s + u8"” est recherché et remplacé à l'identique." + kAltHint +
               u8" [Continuer|Supprimer|]";
    };
    // A is the replacement of the earlier rule and B that of the later one, while the text quoted
    // as searched twice is spelled as in the later rule: "Foo" followed by "foo" asks about "foo".
    const auto dup = [](const QString& s, const QString& a, const QString& b) {
        return QString(u8"Le texte “") + s +
               u8"” est recherché deux fois. Choisissez par quel texte le remplacer :\r\nA : “" + a +
               u8"”\r\nB : “" + b + u8"”" + kAltHint + u8" [Garder les deux|Garder A|Garder B]";
    };
    // The rule for a gives b, and another rule searches b and gives c. When c is a again the two
    // form a loop; joining them would give a rule that replaces a text by itself, so the second
    // button offers to delete both.
    const auto chain = [](const QString& a, const QString& b, const QString& c, bool loop) {
        return QString(u8"Le texte “") + a + u8"” est recherché pour être remplacé par “" + b +
               u8"” qui lui même est recherché pour être remplacé par “" + c + u8"”." + kAltHint +
               u8" [Garder les deux|" + (loop ? u8"Supprimer les deux" : u8"Jumeler les deux") + u8"|]";
    };

    // A TAB is stripped from every row, row 0 included, so a search of "\t" becomes empty and its
    // row goes. Three spaces are not empty and stay. The identical rule a to a also stays, because
    // no questions may be asked.
    QTest::newRow("no questions: cleaned, empty searches removed")
        << QStringList{row(false, "S\t", "D"), row(true, "\t", "x"), row(true, "   ", "y"),
                       row(true, "a", "a")}
        << false << false << QList<int>{} << QList<bool>{} << QStringList{}
        << QStringList{row(false, "S", "D"), row(true, "   ", "y"), row(true, "a", "a")} << true << 1;
    // Alt held before the check starts has the same effect on the questions as turning them off:
    // the identical rule and the duplicates stay as they are.
    QTest::newRow("Alt at the start: no question")
        << QStringList{s0, row(true, "abc", "abc"), row(true, "x", "y"), row(true, "x", "z")} << true << true
        << QList<int>{} << QList<bool>{} << QStringList{}
        << QStringList{s0, row(true, "abc", "abc"), row(true, "x", "y"), row(true, "x", "z")} << false << 0;
    QTest::newRow("identical, deleted")
        << QStringList{s0, row(true, "abc", "abc")} << true << false << QList<int>{2} << QList<bool>{}
        << QStringList{ident("abc")} << QStringList{s0} << false << 1;
    // Rule 2 repeats the search of rule 1, which would normally raise the "searched twice"
    // question. Once the user has kept it as an identical rule, that question is skipped, so there
    // is one dialog and not two.
    QTest::newRow("identical kept is not compared further")
        << QStringList{s0, row(true, "x", "y"), row(true, "x", "x")} << true << false << QList<int>{1}
        << QList<bool>{} << QStringList{ident("x")}
        << QStringList{s0, row(true, "x", "y"), row(true, "x", "x")} << false << 1;
    // This test for identical texts is case-sensitive, since "Abc" to "abc" does change a text.
    // Duplicates and chains are matched without regard to case, as the cases below show.
    QTest::newRow("identical counts letter case")
        << QStringList{s0, row(true, "Abc", "abc")} << true << false << QList<int>{} << QList<bool>{}
        << QStringList{} << QStringList{s0, row(true, "Abc", "abc")} << false << 0;
    QTest::newRow("searched twice, keep A")
        << QStringList{s0, row(true, "Foo", "x"), row(false, "foo", "y")} << true << false << QList<int>{2}
        << QList<bool>{} << QStringList{dup("foo", "x", "y")} << QStringList{s0, row(true, "Foo", "x")}
        << false << 1;
    // Keeping B moves its replacement into the earlier rule, which keeps its own flag and
    // spelling: the result is "Foo" to "y", enabled, although the later rule was off. A disabled
    // rule therefore still takes part in the comparison.
    QTest::newRow("searched twice, keep B with the first rule's flag")
        << QStringList{s0, row(true, "Foo", "x"), row(false, "foo", "y")} << true << false << QList<int>{3}
        << QList<bool>{} << QStringList{dup("foo", "x", "y")} << QStringList{s0, row(true, "Foo", "y")}
        << false << 1;
    // Joining a to b with b to c leaves one rule, a to c, in the place of the first.
    QTest::newRow("chain joined") << QStringList{s0, row(true, "a", "b"), row(true, "b", "c")} << true
                                  << false << QList<int>{2} << QList<bool>{}
                                  << QStringList{chain("a", "b", "c", false)}
                                  << QStringList{s0, row(true, "a", "c")} << false << 1;
    // Deleting both rules moves z from index 3 to index 1. The scan has to step back accordingly;
    // if it went on from its old index, z would be skipped and its question would not appear.
    QTest::newRow("loop, both deleted, the next rule still examined")
        << QStringList{s0, row(true, "a", "b"), row(true, "B", "A"), row(true, "z", "z")} << true << false
        << QList<int>{2, 1} << QList<bool>{} << QStringList{chain("a", "b", "A", true), ident("z")}
        << QStringList{s0, row(true, "z", "z")} << false << 2;
    // Each rule is compared with the earlier ones from the top: rule 2 with 1, then rule 3 with 1
    // and with 2. That gives three questions in this order.
    QTest::newRow("two earlier duplicates, asked in their order")
        << QStringList{s0, row(true, "a", "1"), row(true, "a", "2"), row(true, "A", "3")} << true << false
        << QList<int>{1, 1, 1} << QList<bool>{}
        << QStringList{dup("a", "1", "2"), dup("A", "1", "3"), dup("A", "2", "3")}
        << QStringList{s0, row(true, "a", "1"), row(true, "a", "2"), row(true, "A", "3")} << false << 3;
    // Alt is read again after an answer, so one answer given with Alt down ends the questions. The
    // cleaning still covers the whole list: the last row, a lone TAB, is removed and adds the
    // second beep.
    QTest::newRow("Alt on the first answer silences the rest")
        << QStringList{s0, row(true, "a", "1"), row(true, "a", "2"), row(true, "A", "3"), row(true, "\t", "")}
        << true << false << QList<int>{1} << QList<bool>{true} << QStringList{dup("a", "1", "2")}
        << QStringList{s0, row(true, "a", "1"), row(true, "a", "2"), row(true, "A", "3")} << true << 2;
    // Answer 0 matches none of the three buttons. The check reports it in a box, which adds no
    // beep, and keeps both rules.
    QTest::newRow("an answer that is no button")
        << QStringList{s0, row(true, "a", "1"), row(true, "a", "2")} << true << false << QList<int>{0}
        << QList<bool>{}
        << QStringList{dup("a", "1", "2"),
                       u8"BOX Error ! Please contact the authors.\r\nVerifListeRR, which Case ?"}
        << QStringList{s0, row(true, "a", "1"), row(true, "a", "2")} << false << 1;
    // The cleaning comes before the comparison: "a\t" becomes "a", which then equals its
    // replacement and raises the question with the cleaned text.
    QTest::newRow("cleaned text asked about as cleaned, beep after the last dialog")
        << QStringList{s0, row(true, "a\t", "a")} << true << false << QList<int>{1} << QList<bool>{}
        << QStringList{ident("a")} << QStringList{s0, row(true, "a", "a")} << false << 2;
}

void TestRulesWindow::check() {
    QFETCH(QStringList, rows);
    QFETCH(bool, questions);
    QFETCH(bool, altAtStart);
    QFETCH(QList<int>, answers);
    QFETCH(QList<bool>, altAfter);
    QFETCH(QStringList, dialogs);
    QFETCH(QStringList, after);
    QFETCH(bool, removedEmpty);
    QFETCH(int, beeps);
    setList(rows);
    Plat::clearDialogRecords();
    for (int a : answers) Plat::queueDialogAnswer(a);
    // Alt has to be set before the call because the check reads it at its start. The hook changes
    // it later, once a dialog has been answered.
    Plat::setFakeKeys(altAtStart, false, false);
    if (!altAfter.isEmpty()) altOnAnswers(altAfter);
    QCOMPARE(w->VerifListeRR(int(rows.size()) - 1, questions), removedEmpty);
    QCOMPARE(shown(), dialogs);
    // Questions carry icon 0, unlike the failure messages of load and save, which carry 1.
    for (const Plat::DialogRecord& d : records(Plat::DialogKind::Message)) QCOMPARE(d.icon, 0);
    QCOMPARE(arrays(), after);
    QCOMPARE(Plat::beepCount(), beeps);
}

void TestRulesWindow::checkWithoutRows() {
    // An index of -1 means there is not even an encoding row. The check reports this in a box and
    // returns false without asking or beeping.
    w->ThLBoxDrap.clear();
    w->ThLBoxRech.clear();
    w->ThLBoxRepl.clear();
    QVERIFY(!w->VerifListeRR(-1, true));
    QCOMPARE(
        shown(),
        QStringList{u8"BOX Error ! Please contact the authors.\r\nVerifListeRR, problem !\r\nFin_Nbre = -1"});
    QCOMPARE(Plat::beepCount(), 0);
    // Row 0 alone is the smallest valid list. It is cleaned like the others, and an empty second
    // text is no reason to remove it.
    setList({row(true, "S\t", "")});
    QVERIFY(!w->VerifListeRR(0, true));
    QCOMPARE(arrays(), QStringList{row(true, "S", "")});
}

void TestRulesWindow::statusDot() {
    const auto tip = [this] {
        // The tooltip is set while the dot is painted, so it has to be drawn first; grab() forces
        // that paint. Reading the tooltip directly would give the text of the previous state.
        w->CanvPtitRond->grab();
        return w->CanvPtitRond->toolTip();
    };
    const QString ignored = Localisation::Txt_PremLignIgnor();
    w->CanvPtitRond->setToolTip(QStringLiteral("before"));
    Fncts::AinitProg = false;
    QCOMPARE(tip(), QStringLiteral("before"));
    Fncts::AinitProg = true;

    // "ab" occurs in "xABy" when case is ignored and stands before it, so the shorter rule would
    // alter the text the longer one looks for. That is the nesting reported here. Row 0 takes no
    // part.
    setList({row(false, "Src", "D"), row(true, "ab", "x"), row(true, "xABy", "y")});
    {
        // Blocked signals keep the settings handler out of it: the tooltip must follow the box's
        // state at the moment of painting.
        const QSignalBlocker quiet(w->CheckBoxRechRempl);
        w->CheckBoxRechRempl->setChecked(false);
    }
    QCOMPARE(tip(), Localisation::PtitRond_HT() + ignored);
    {
        const QSignalBlocker quiet(w->CheckBoxRechRempl);
        w->CheckBoxRechRempl->setChecked(true);
    }
    QCOMPARE(tip(), Localisation::Txt_YaImbric() + ignored);
    const QImage yellow = w->CanvPtitRond->grab().toImage();
    const QImage picture = x_PtitPointJaune::PtitPointJaune().toImage();
    // A picture that did not load gives a null image with no pixels to compare, so this comparison
    // is skipped and the tooltip texts still decide the test.
    if (!picture.isNull())
        QCOMPARE(yellow.pixelColor(6, 6), picture.pixelColor(QPoint(6, 6) * picture.devicePixelRatio()));
    // Sorting puts "xABy" above "ab", so the longer text is handled first and the nesting is gone.
    // Row 0 keeps its place.
    w->TrierListeRR(2);
    QCOMPARE(arrays(), (QStringList{row(false, "Src", "D"), row(true, "xABy", "y"), row(true, "ab", "x")}));
    QCOMPARE(tip(), Localisation::Txt_YaPasImbric() + ignored);
    QCOMPARE(Localisation::Txt_YaPasImbric(),
             QString(u8"Il n'y a pas d'imbrication des premiers mots recherchés dans les suivants"));
}

// ---- The rule-list file --------------------------------------------------------------------

void TestRulesWindow::saveThenLoadIsByteForByte() {
    const QStringList rules{row(true, u8"œ", "oe"), row(false, u8"a" + kEoF + "b", "x"),
                            row(true, "   ", u8"😀")};
    setList(QStringList{row(true, "S", "D")} + rules);
    const QString path = dir->filePath(QStringLiteral("liste.txt"));
    Plat::queueFileAnswer(path);
    w->SauvListeRR();
    const QByteArray bytes = readAll(path);
    // One line per rule, without row 0: the word True or False, a TAB, the search, a TAB, the
    // replacement, then CR LF, in UTF-8 with no byte-order mark. The line-end placeholder is
    // written as its visible characters, since a real line end would break the row in two.
    QCOMPARE(bytes, QByteArray("True\t\xC5\x93\toe\r\nFalse\ta#\xE2\x86\xA9\xEF\xB8\x8E#b\tx\r\n"
                               "True\t   \t\xF0\x9F\x98\x80\r\n"));
    QCOMPARE(App::instance()->FichListRR, path);
    const QList<Plat::DialogRecord> save = records(Plat::DialogKind::Save);
    QCOMPARE(save.size(), 1);
    QCOMPARE(save[0].title, QString(u8"Sélectionner le dossier de sauvegarde :"));
    QCOMPARE(save[0].filter, QStringList{".txt"});
    // The default name contains "R/R", and a slash would be read as a folder separator, so the
    // dialog is offered "R-R" instead.
    QVERIFY(save[0].path.endsWith(QStringLiteral("/Orvandel Liste R-R.txt")));

    setList({row(false, "S", "D"), row(true, "old", "")});
    Plat::queueFileAnswer(path);
    w->LireListeRR(false);
    QCOMPARE(rows1toN(), rules);
    QCOMPARE(onScreen(), arrays());
    // The encoding row comes back disabled, with the current encodings' names.
    QCOMPARE(arrays()[0], row(false, w->PopupEncodSrc->currentText(), w->PopupEncodDest->currentText()));
    QVERIFY(shown().isEmpty());

    const QString again = dir->filePath(QStringLiteral("again.txt"));
    Plat::queueFileAnswer(again);
    w->SauvListeRR();
    // Saving what was loaded must give the same bytes, so the round trip loses neither the blank
    // search nor the character outside the basic plane.
    QCOMPARE(readAll(again), bytes);

    // Saving over a list that exists: the dialog asks first, and only a yes replaces it.
    setList({row(false, "S", "D")});
    // Both the second button and 0, which is no button, count as a refusal: the file keeps its
    // bytes and no error is shown.
    for (const int answer : {2, 0}) {
        Plat::clearDialogRecords();
        Plat::queueDialogAnswer(answer);
        Plat::queueFileAnswer(path);
        w->SauvListeRR();
        QCOMPARE(readAll(path), bytes);
        QCOMPARE(records(Plat::DialogKind::Replace).size(), 1);
        QCOMPARE(records(Plat::DialogKind::Replace)[0].message,
                 QStringLiteral("liste.txt already exists.\nDo you want to replace it?"));
        QVERIFY(shown().isEmpty());
    }
    Plat::queueDialogAnswer(1);
    Plat::queueFileAnswer(path);
    w->SauvListeRR();
    QCOMPARE(readAll(path), QByteArray());  // no rules: an empty file
}

void TestRulesWindow::saveProposedName_data() {
    QTest::addColumn<QString>("current");  // the current rule-list file, in the temporary folder
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("proposed");
    // The current list's name is reused with the extension .txt, but only while that file exists.
    // If there is none, or it has gone, the default name is proposed.
    QTest::newRow("none") << "" << false << "Orvandel Liste R-R.txt";
    QTest::newRow("a .csv list") << "Liste.csv" << true << "Liste.txt";
    QTest::newRow("no extension") << "Liste" << true << "Liste.txt";
    QTest::newRow("gone") << "Liste.csv" << false << "Orvandel Liste R-R.txt";
}

void TestRulesWindow::saveProposedName() {
    QFETCH(QString, current);
    QFETCH(bool, exists);
    QFETCH(QString, proposed);
    if (!current.isEmpty()) {
        App::instance()->FichListRR = dir->filePath(current);
        if (exists) writeFile(dir->filePath(current), "x");
    }
    const QString before = App::instance()->FichListRR;
    // A cancelled dialog still records the path it proposed, which is what this test reads.
    // Cancelling must leave the current file name alone and create nothing on disk.
    w->SauvListeRR();  // no answer queued: cancelled
    const QList<Plat::DialogRecord> save = records(Plat::DialogKind::Save);
    QCOMPARE(save.size(), 1);
    QVERIFY2(save[0].path.endsWith(QLatin1Char('/') + proposed), qPrintable(save[0].path));
    QCOMPARE(App::instance()->FichListRR, before);
    QVERIFY(!QFileInfo::exists(dir->filePath(proposed)));
    QCOMPARE(Localisation::NomDef_ListeRR(), QStringLiteral("Orvandel Liste R/R.txt"));
}

void TestRulesWindow::saveFailures_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    QTest::newRow("a folder is there") << "folder" << u8"Remplacement impossible ! [Ok||]";
    QTest::newRow("no such folder") << "missing/x.txt"
                                    << u8"Il y a eu une erreur pendant l'écriture du fichier. [Ok||]";
    // A root process can open a file in spite of its permission bits, so for root the refusal has
    // to come from looking at the permissions and not from a failed open.
    QTest::newRow("a read-only file, for root too") << "read-only.txt"
                                                    << u8"Il y a eu une erreur pendant l'écriture du fichier. [Ok||]";
}

void TestRulesWindow::saveFailures() {
    QFETCH(QString, target);
    QFETCH(QString, message);
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("folder")));
    const QString readOnly = dir->filePath(QStringLiteral("read-only.txt"));
    writeFile(readOnly, "old");
    QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
    setList({row(false, "S", "D"), row(true, "a", "b")});
    App::instance()->FichListRR = QStringLiteral("/before.txt");
    // Only an existing regular file leads to the replace question. An answer queued for the folder
    // or the missing path would stay unused and fail cleanup().
    if (QFileInfo(dir->filePath(target)).isFile()) Plat::queueDialogAnswer(1);  // yes, replace it
    Plat::queueFileAnswer(dir->filePath(target));
    w->SauvListeRR();
    QCOMPARE(shown(), QStringList{message});
    QCOMPARE(records(Plat::DialogKind::Message)[0].icon, 1);
    QCOMPARE(Plat::beepCount(), 1);
    // The current file name changes only after a successful save; here it must still be the
    // earlier one, and the folder and the old file must be intact.
    QCOMPARE(App::instance()->FichListRR, QStringLiteral("/before.txt"));
    QVERIFY(QFileInfo(dir->filePath(QStringLiteral("folder"))).isDir());
    QCOMPARE(readAll(readOnly), QByteArray("old"));
}

void TestRulesWindow::loadReports_data() {
    QTest::addColumn<QByteArray>("first");
    // A null array selects the form with one file, while an empty one that is not null stands for
    // an empty second file. loadReports() tells them apart with isNull().
    QTest::addColumn<QByteArray>("second");  // null: the one-file form
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("dialogs");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<bool>("row0On");
    QTest::addColumn<QStringList>("rules");
    const QString removed =
        u8"Des lignes ont été supprimées car des cellules de mots à rechercher étaient vides.";
    const QString cut =
        u8"Il n'y a pas le même nombre d'éléments dans chaque rubrique, la liste a été tronquée.";
    // Nesting, removed rows and a cut list are reported in one dialog: the earlier message is
    // passed as the prefix, followed by the gap and the sort question. That is why such a case
    // still beeps once.
    const auto sortQ = [](const QString& prefix) {
        return prefix +
               u8"Il y a des imbrications des premiers mots recherchés dans les suivants (la première "
               u8"ligne est ignorée).\r\nSouhaitez-vous trier la liste R/R ? [Trier liste R/R|Ne pas trier|]";
    };
    QTest::newRow("empty file") << QByteArray() << QByteArray() << QList<int>{} << QStringList{} << 0 << false
                                << QStringList{};
    // The line has a flag but no search text, so it becomes a rule with an empty search, which the
    // check removes.
    QTest::newRow("flag alone: the rule goes")
        << QByteArray("True\r\n") << QByteArray() << QList<int>{} << QStringList{removed + " [Ok||]"} << 1
        << false << QStringList{};
    QTest::newRow("nesting, sorted") << QByteArray("True\ta\tx\r\nTrue\tab\ty\r\n") << QByteArray()
                                     << QList<int>{1} << QStringList{sortQ("")} << 1 << false
                                     << QStringList{row(true, "ab", "y"), row(true, "a", "x")};
    QTest::newRow("nesting, not sorted")
        << QByteArray("True\ta\tx\r\nTrue\tab\ty\r\n") << QByteArray() << QList<int>{2}
        << QStringList{sortQ("")} << 1 << false << QStringList{row(true, "a", "x"), row(true, "ab", "y")};
    // The blank middle line becomes an empty rule and is removed. The remaining two are nested, so
    // the notice goes in front of the sort question instead of opening a dialog of its own.
    QTest::newRow("rows removed and nesting")
        << QByteArray("True\ta\tx\r\n\r\nTrue\tab\ty\r\n") << QByteArray() << QList<int>{2}
        << QStringList{sortQ(removed + kGap)} << 1 << false
        << QStringList{row(true, "a", "x"), row(true, "ab", "y")};
    // The first line is recognised as the encoding row whatever its letter case, and its flag is
    // taken over. Its two texts are not: row 0 shows the encodings currently selected in the
    // window.
    QTest::newRow("header line in other capitals")
        << QByteArray("TRUE\tencod src\tENCOD DEST\r\ntrue\ta\tb\r\n") << QByteArray() << QList<int>{}
        << QStringList{} << 0 << true << QStringList{row(true, "a", "b")};
    // The byte-order mark is skipped, so the first word still reads as True. A lone CR ends a
    // line, and the byte that is not valid UTF-8 is dropped, turning the search into "xz".
    QTest::newRow("CR ends, a byte-order mark, an invalid byte")
        << QByteArray("\xEF\xBB\xBFTrue\tx\xFFz\ty\rFalse\tz\tw\r") << QByteArray() << QList<int>{}
        << QStringList{} << 0 << false << QStringList{row(true, "xz", "y"), row(false, "z", "w")};
    QTest::newRow("two files of 3 and 5 lines")
        << QByteArray("a\nb\nc\n") << QByteArray("1\n2\n3\n4\n5\n") << QList<int>{}
        << QStringList{cut + kGap + " [Continuer||]"} << 1 << false
        << QStringList{row(true, "a", "1"), row(true, "b", "2"), row(true, "c", "3")};
    // The list is cut to two rules before the nesting is looked for, so c is gone and only a and
    // ab are sorted.
    QTest::newRow("two files, unequal, nesting, sorted")
        << QByteArray("a\r\nab\r\nc\r\n") << QByteArray("1\r\n2\r\n") << QList<int>{1}
        << QStringList{sortQ(cut + kGap)} << 1 << false
        << QStringList{row(true, "ab", "2"), row(true, "a", "1")};
    QTest::newRow("two files, header lines")
        << QByteArray("Encod Src\nx\n") << QByteArray("encod dest\ny\n") << QList<int>{} << QStringList{} << 0
        << true << QStringList{row(true, "x", "y")};
    // No search words give no rules, and the unused second file raises no message about a cut
    // list.
    QTest::newRow("empty first word file") << QByteArray("") << QByteArray("x\ny\n") << QList<int>{}
                                           << QStringList{} << 0 << false << QStringList{};
}

void TestRulesWindow::loadReports() {
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, dialogs);
    QFETCH(int, beeps);
    QFETCH(bool, row0On);
    QFETCH(QStringList, rules);
    const bool two = !second.isNull();
    const QString a = dir->filePath(QStringLiteral("a.txt"));
    const QString b = dir->filePath(QStringLiteral("b.txt"));
    writeFile(a, first);
    writeFile(b, second);
    setList({row(false, "S", "D"), row(true, "old", "")});
    Plat::queueFileAnswer(a);
    // The second name is queued only for the form with two files, so in the other form no answer
    // is left over.
    if (two) Plat::queueFileAnswer(b);
    for (int k : answers) Plat::queueDialogAnswer(k);
    w->LireListeRR(two);
    QCOMPARE(shown(), dialogs);
    QCOMPARE(Plat::beepCount(), beeps);
    QCOMPARE(rows1toN(), rules);
    QCOMPARE(w->ThLBoxDrap.value(0), row0On);
    QCOMPARE(w->ThLBoxRech.value(0), w->PopupEncodSrc->currentText());
    QCOMPARE(onScreen(), arrays());
    // With two files, the file of search words becomes the current rule list.
    QCOMPARE(App::instance()->FichListRR, a);
    const QList<Plat::DialogRecord> opens = records(Plat::DialogKind::Open);
    QCOMPARE(opens.size(), two ? 2 : 1);
    QCOMPARE(opens[0].title,
             two ? Localisation::Txt_SelectFichDeMotsRech() : Localisation::Txt_SelectFichDeMotsRR());
    QCOMPARE(opens[0].filter, (QStringList{".txt", ".csv", ".html", ".htm", ".xml"}));
}

void TestRulesWindow::loadCancelled() {
    const QStringList list{row(false, "S", "D"), row(true, "keep", "me")};
    setList(list);
    App::instance()->FichListRR = QStringLiteral("/before.txt");
    // No file answer is queued, so the dialog counts as cancelled.
    w->LireListeRR(false);
    const QString a = dir->filePath(QStringLiteral("a.txt"));
    writeFile(a, "x\n");
    Plat::queueFileAnswer(a);
    w->LireListeRR(true);  // the second dialog is cancelled
    // The first file had already been chosen when the second dialog was cancelled. Neither the
    // list nor the current file name may change until both are known.
    QCOMPARE(arrays(), list);
    QCOMPARE(App::instance()->FichListRR, QStringLiteral("/before.txt"));
    const QList<Plat::DialogRecord> opens = records(Plat::DialogKind::Open);
    QCOMPARE(opens.size(), 3);
    QCOMPARE(opens[2].title, QString(u8"Sélectionner le fichier de mots de remplacements :"));
    // The second dialog opens in the folder of the file chosen in the first.
    QCOMPARE(opens[2].path, dir->path());
    QVERIFY(shown().isEmpty());
}

void TestRulesWindow::loadUnreadableKeepsList() {
    const QStringList list{row(false, "S", "D"), row(true, "keep", "me")};
    setList(list);
    const QString gone = dir->filePath(QStringLiteral("gone.txt"));
    Plat::queueFileAnswer(gone);
    w->LireListeRR(false);
    QCOMPARE(shown(), QStringList{u8"Il y a eu une erreur pendant la lecture du fichier. [Ok||]"});
    QCOMPARE(records(Plat::DialogKind::Message)[0].icon, 1);
    QCOMPARE(Plat::beepCount(), 1);
    // The read fails before the list is touched, so the old rules stay in the arrays and on the
    // screen. Unlike after a cancelled dialog, the current file name has already moved to the
    // chosen file.
    QCOMPARE(arrays(), list);
    QCOMPARE(onScreen(), list);
    QCOMPARE(App::instance()->FichListRR, gone);
}

// ---- Placeholders --------------------------------------------------------------------------

void TestRulesWindow::prepMinusOne() {
    w->PrepListeRR(-1, true, true);
    QCOMPARE(
        shown(),
        QStringList{u8"BOX Error ! Please contact the authors.\r\nPrepListeRR, problem !\r\nFin_Nbre = -1"});
}

void TestRulesWindow::prepRulesOff() {
    const QStringList list{row(false, "S" + kEoF, "D"), row(true, "a" + kEoF, "b")};
    setList(list);
    {
        const QSignalBlocker quiet(w->CheckBoxRechRempl);
        w->CheckBoxRechRempl->setChecked(false);
    }
    // With the rules switched off the placeholders are left as typed, even in an enabled rule.
    w->PrepListeRR(1, true, true);
    QCOMPARE(arrays(), list);
    QVERIFY(shown().isEmpty());
    {
        const QSignalBlocker quiet(w->CheckBoxRechRempl);
        w->CheckBoxRechRempl->setChecked(true);
    }
    // An empty placeholder is reported before any row is handled. The index 0 shows that this
    // happens even when there is no rule to prepare.
    w->ThTxtTab.clear();
    w->PrepListeRR(0, true, true);
    QCOMPARE(shown(),
             QStringList{QString(u8"BOX Error ! Please contact the authors.\r\nPrepListeRR, problem !\r\n"
                                 u8"ThTxtEoF = '") +
                         kEoF + u8"'\r\nThTxtTab = ''"});
    QCOMPARE(arrays(), list);  // row 0 keeps its texts
}

void TestRulesWindow::prepLineEndAlert_data() {
    QTest::addColumn<bool>("interactive");
    QTest::newRow("preview") << true;
    QTest::newRow("batch launch") << false;
}

void TestRulesWindow::prepLineEndAlert() {
    QFETCH(bool, interactive);
    const QStringList list{row(true, "S", "D"), row(true, "a" + kEoF + "b", "ab"), row(true, kTab, "x"),
                           row(false, kEoF, "y"), row(true, "c" + kEoF, "d" + kEoF)};
    setList(list);
    bool stopAtDialog = false;
    // The hook reads ArretUrg while the dialog is up. A batch must already be marked as stopped by
    // then, not after the user has closed the message.
    Plat::setDialogHook([&](const Plat::DialogRecord&) { stopAtDialog = Fncts::ArretUrg; });
    w->PrepListeRR(4, true, interactive);
    // With no conversion chosen the line-end placeholder becomes "\n", in searches and
    // replacements and in the disabled rule as well. Several rules contain it, yet there is one
    // alert. Row 0 is left alone.
    QCOMPARE(arrays(), (QStringList{row(true, "S", "D"), row(true, "a\nb", "ab"), row(true, "\t", "x"),
                                    row(false, "\n", "y"), row(true, "c\n", "d\n")}));
    const QString alert =
        u8"Si vous recherchez / remplacez des fins de ligne, vous devez définir une conversion de fins de "
        u8"ligne.";
    QCOMPARE(shown(), QStringList{alert + (interactive ? QString(u8" [Ok||]") : QString(u8" [Arrêter||]"))});
    QCOMPARE(Plat::beepCount(), 1);
    QCOMPARE(stopAtDialog, !interactive);
    // The interactive form chooses a conversion for the user, entry 1 with "\n". The batch form
    // changes no setting and stops instead.
    QCOMPARE(w->PopupEoF->currentIndex(), interactive ? 1 : 0);
    QCOMPARE(w->ThPopEoF, interactive ? QStringLiteral("\n") : QString());
    QVERIFY(Fncts::AinitProg);
    // A false second argument runs the pass backwards: real line ends and TABs turn into their
    // placeholders again, which must give the original list exactly.
    w->PrepListeRR(4, false, false);
    QCOMPARE(arrays(), list);
    Fncts::ArretUrg = false;
    {
        // The popup goes back to its first entry with AinitProg off, so the change is not handled
        // as a new setting in the shared window.
        Fncts::AinitProg = false;
        w->PopupEoF->setCurrentIndex(0);
        Fncts::AinitProg = true;
    }
    w->ThPopEoF.clear();
}

// A rule that searches a TAB, with no line-end conversion chosen: no alert, and the line
// endings stay unconverted.
void TestRulesWindow::prepTabRuleKeepsLineEnds() {
    const QStringList list{row(true, "S", "D"), row(true, "a" + kTab + "b", "a-b")};
    setList(list);
    w->PrepListeRR(1, true, true);
    // The TAB placeholder is substituted just as the line-end one is, but it needs no conversion,
    // so neither the alert nor the change of popup may follow.
    QCOMPARE(arrays(), (QStringList{row(true, "S", "D"), row(true, "a\tb", "a-b")}));
    QVERIFY(shown().isEmpty());
    QCOMPARE(Plat::beepCount(), 0);
    QCOMPARE(w->PopupEoF->currentIndex(), 0);
    QCOMPARE(w->ThPopEoF, QString());
    w->PrepListeRR(1, false, false);
    QCOMPARE(arrays(), list);
}

void TestRulesWindow::prepGuardRestoresOnThrow() {
    const QStringList list{row(true, "S", "D"), row(true, "a" + kEoF, "b" + kTab)};
    setList(list);
    // A conversion is set, so the line-end placeholder becomes CR LF and no alert interrupts this
    // first part.
    w->ThPopEoF = QStringLiteral("\r\n");
    try {
        // The constructor substitutes the placeholders and the destructor puts them back. The
        // throw leaves the block, the unwinding destroys the guard, and the list must be whole
        // again when the handler is reached.
        PrepListeRRGuard guard(*w, 1, true);
        QCOMPARE(arrays()[1], row(true, "a\r\n", "b\t"));
        throw std::runtime_error("conversion failed");
    } catch (const std::runtime_error&) {
    }
    QCOMPARE(arrays(), list);
    // Clearing the conversion makes the second part raise the alert, which the hook turns into an
    // exception.
    w->ThPopEoF.clear();

    // The forward pass itself fails (its alert throws) after rows were substituted.
    const QStringList alerting{row(true, "S", "D"), row(true, "a" + kEoF, "b")};
    setList(alerting);
    Plat::setDialogHook([](const Plat::DialogRecord&) { throw std::runtime_error("dialog failed"); });
    // When a constructor throws, C++ does not run that object's destructor, so the guard has to
    // undo a half-finished pass inside the constructor itself. AinitProg must be on again as well.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, PrepListeRRGuard(*w, 1, true));
    QCOMPARE(arrays(), alerting);
    QVERIFY(Fncts::AinitProg);
}

void TestRulesWindow::placeholderFields_data() {
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("kept");
    // A placeholder may not be empty, contain a TAB or a line end, or equal the other field's text
    // when case is ignored. A refused text is replaced by the last accepted one with a beep and no
    // dialog. Before start-up the rules do not apply.
    QTest::newRow("last character deleted") << true << kTab << "" << false;
    QTest::newRow("a TAB pasted") << true << kTab << "#\t#" << false;
    QTest::newRow("a line end pasted") << true << kTab << "a\nb" << false;
    QTest::newRow("the other field's text, other letters") << true << "tt"
                                                           << "TT" << false;
    QTest::newRow("a new placeholder") << true << kTab << "@@" << true;
    QTest::newRow("before start-up anything goes") << false << kTab << "" << true;
}

void TestRulesWindow::placeholderFields() {
    QFETCH(bool, started);
    QFETCH(QString, other);
    QFETCH(QString, typed);
    QFETCH(bool, kept);
    w->TextFieldTxtTab->setText(other);
    // Setting up the other field may itself beep, so the count starts after it.
    Plat::clearSoundRecords();
    Fncts::AinitProg = started;
    w->TextFieldTxtEoF->setText(typed);
    Fncts::AinitProg = true;
    QCOMPARE(w->TextFieldTxtEoF->text(), kept ? typed : kEoF);
    // This copy holds the last accepted text, the one a refused entry falls back to, so it must
    // follow accepted changes and ignore refused ones.
    QCOMPARE(w->MemMeTextEoF, kept ? typed : kEoF);
    QCOMPARE(Plat::beepCount(), kept ? 0 : 1);
    QVERIFY(shown().isEmpty());
    // Nothing reaches the snapshot until the next settings change.
    QCOMPARE(w->ThTxtEoF, kEoF);
    // The defaults go back with AinitProg off, so no rule can refuse them whatever the fields hold
    // at that moment.
    Fncts::AinitProg = false;
    w->TextFieldTxtEoF->setText(kEoF);
    w->TextFieldTxtTab->setText(kTab);
    Fncts::AinitProg = true;
}

// ---- Editing -------------------------------------------------------------------------------

void TestRulesWindow::rulesAndCaseBoxes() {
    setList({row(false, "S", "D"), row(true, "a", "b")});
    {
        const QSignalBlocker quiet(box());  // a change not yet copied
        RuleCells::setTextAt(box(), 1, 1, QStringLiteral("z"));
    }
    Fncts::AinitProg = false;
    w->CheckBoxRechRempl->setChecked(false);
    w->CheckBoxCasseSbl->setChecked(true);
    Fncts::AinitProg = true;
    // Changes made before start-up reach neither the settings flags nor the arrays: both boxes
    // have moved, yet the flags keep their old values and the pending "z" is not copied.
    QVERIFY(w->ThDrapRechRemp);
    QVERIFY(!w->ThDrapCasseSbl);
    QCOMPARE(arrays()[1], row(true, "a", "b"));

    w->CheckBoxRechRempl->setChecked(true);
    // The case box is already ticked from the start-up part, and a check box signals only real
    // changes, so it is cleared first to make the next line count.
    w->CheckBoxCasseSbl->setChecked(false);
    w->CheckBoxCasseSbl->setChecked(true);
    QVERIFY(w->ThDrapRechRemp);
    QVERIFY(w->ThDrapCasseSbl);
    // A settings change first copies the table into the arrays, so the edit that was waiting in
    // the cell is picked up with it.
    QCOMPARE(arrays()[1], row(true, "z", "b"));
    w->CheckBoxRechRempl->setChecked(false);
    QVERIFY(!w->ThDrapRechRemp);
    QVERIFY(shown().isEmpty());
}

void TestRulesWindow::addThenEdit_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("dialogs");
    QTest::newRow("a rule typed") << "new"
                                  << QStringList{row(false, "S", "D"), row(true, "a", "b"),
                                                 row(true, "new", "")}
                                  << 0;
    QTest::newRow("left empty: removed, the user told")
        << "" << QStringList{row(false, "S", "D"), row(true, "a", "b")} << 1;
}

void TestRulesWindow::addThenEdit() {
    QFETCH(QString, typed);
    QFETCH(QStringList, after);
    QFETCH(int, dialogs);
    setList({row(false, "S", "D"), row(true, "a", "b")});
    box()->setEnabled(true);
    w->activateWindow();
    w->PushButtAdd_Pressed();
    QCOMPARE(w->RetNbEltsList(), 2);
    // The new row differs between the two copies: its flag is off in the arrays but ticked on the
    // screen. The end of the edit copies the screen, so a typed rule ends up enabled, and one left
    // empty is removed by the check.
    QCOMPARE(arrays()[2], row(false, "", ""));  // the edit's end copies the list box, not "+"
    QCOMPARE(box()->rowCount(), 3);
    QVERIFY(RuleCells::checkAt(box(), 2));
    QVERIFY(App::instance()->DrapListRRFoc);
    QLineEdit* ed = editor();
    QVERIFY(ed);
    ed->setText(typed);
    QTest::keyClick(ed, Qt::Key_Return);
    QTRY_COMPARE(arrays(), after);
    QCOMPARE(onScreen(), after);
    QCOMPARE(shown().size(), dialogs);
    QVERIFY(Fncts::DrapMenu);

    // Before start-up the button does nothing.
    Fncts::AinitProg = false;
    w->PushButtAdd_Pressed();
    Fncts::AinitProg = true;
    QCOMPARE(arrays(), after);
}

void TestRulesWindow::addAtTheLimit() {
    QStringList rows{row(false, "S", "D")};
    // The limit is an index, so the full list has kMaxLastIndex rules plus row 0. One more press
    // must beep, add no row and open no editor. The identical rules raise no question because
    // nothing here runs the check.
    for (int i = 1; i <= Rules::kMaxLastIndex; ++i) rows << row(true, QStringLiteral("w"), QString());
    setList(rows);
    w->PushButtAdd_Pressed();
    QCOMPARE(w->RetNbEltsList(), Rules::kMaxLastIndex);
    QCOMPARE(box()->rowCount(), Rules::kMaxLastIndex + 1);
    QCOMPARE(Plat::beepCount(), 1);
    QVERIFY(!App::instance()->DrapListRRFoc);
    setList({row(false, "S", "D")});
}

void TestRulesWindow::remove_data() {
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QList<int>>("kept");
    QTest::addColumn<QList<int>>("selectedAfter");
    QTest::newRow("nothing selected: a beep") << QList<int>{} << QList<int>{0, 1, 2, 3, 4, 5} << QList<int>{};
    QTest::newRow("row 0 alone: a beep") << QList<int>{0} << QList<int>{0, 1, 2, 3, 4, 5} << QList<int>{0};
    // After a removal the row that followed the last removed one is selected: row 5 moves up by
    // two and becomes 3. If nothing follows, the new last row is taken. Row 0 cannot be removed
    // and keeps its selection, so rows 0 to 3 leave 0 and the former row 4, now 1.
    QTest::newRow("rows 2 and 4") << QList<int>{2, 4} << QList<int>{0, 1, 3, 5} << QList<int>{3};
    QTest::newRow("the last row") << QList<int>{5} << QList<int>{0, 1, 2, 3, 4} << QList<int>{4};
    QTest::newRow("rows 0 to 3: row 0 stays, selected")
        << QList<int>{0, 1, 2, 3} << QList<int>{0, 4, 5} << QList<int>{0, 1};
}

void TestRulesWindow::remove() {
    QFETCH(QList<int>, selected);
    QFETCH(QList<int>, kept);
    QFETCH(QList<int>, selectedAfter);
    QStringList list{row(false, "S", "D")};
    for (int i = 1; i <= 5; ++i) list << row(true, QString::number(i), QString());
    setList(list);
    select(selected);
    w->PushButtSupp_Pressed();
    QStringList want;
    for (int k : kept) want << list[k];
    QCOMPARE(arrays(), want);
    QCOMPARE(onScreen(), want);
    QCOMPARE(selectedRows(), selectedAfter);
    // The beep means that nothing could be removed; a removal is silent.
    QCOMPARE(Plat::beepCount(), kept.size() == list.size() ? 1 : 0);
    QVERIFY(shown().isEmpty());
}

void TestRulesWindow::removeWhenCountsDisagree() {
    // The arrays hold a row the list box does not show: only the list box's rows are read.
    setList({row(false, "S", "D"), row(true, "a", ""), row(true, "b", "")});
    w->ThLBoxDrap << true;
    w->ThLBoxRech << QStringLiteral("ghost");
    w->ThLBoxRepl << QString();
    select({2});
    w->PushButtSupp_Pressed();
    // After the removal the arrays have three rows, last index 2, and the table has two, last
    // index 1. The difference is reported, then the arrays are filled from the table, which drops
    // the extra row.
    QCOMPARE(shown(), QStringList{u8"BOX Error ! Please contact the authors, PusgButtSupp\r\nThey should be "
                                  u8"equal\r\nDerEltRechRepl = 2\r\nListBoxRechRempl.LastRowIndex = 1"});
    QCOMPARE(arrays(), (QStringList{row(false, "S", "D"), row(true, "a", "")}));
    QCOMPARE(onScreen(), arrays());
}

void TestRulesWindow::checkButton_data() {
    QTest::addColumn<bool>("alt");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QList<bool>>("flags");
    // Flags before: 1 0 1 0 0.
    QTest::newRow("no selection, no key")
        << false << false << false << QList<int>{} << QList<bool>{true, true, true, true, true};
    QTest::newRow("Alt, no selection")
        << true << false << false << QList<int>{} << QList<bool>{true, false, false, false, false};
    QTest::newRow("Ctrl and Alt, rows 0 and 2")
        << true << true << false << QList<int>{0, 2} << QList<bool>{false, false, false, false, false};
    QTest::newRow("row 0 selected without Ctrl")
        << false << false << false << QList<int>{0, 3} << QList<bool>{true, false, true, true, false};
    QTest::newRow("Shift drops the selection")
        << false << false << true << QList<int>{3} << QList<bool>{true, true, true, true, true};
}

void TestRulesWindow::checkButton() {
    QFETCH(bool, alt);
    QFETCH(bool, ctrl);
    QFETCH(bool, shift);
    QFETCH(QList<int>, selected);
    QFETCH(QList<bool>, flags);
    const QStringList names{"S", "a", "b", "c", "d"};
    const QList<bool> before{true, false, true, false, false};
    QStringList list;
    for (int i = 0; i < 5; ++i) list << row(before[i], names[i], QString());
    setList(list);
    select(selected);
    Plat::setFakeKeys(alt, ctrl, shift);
    w->PushButtCheck_Pressed();
    QStringList want;
    for (int i = 0; i < 5; ++i) want << row(flags[i], names[i], QString());
    QCOMPARE(onScreen(), want);
    QCOMPARE(arrays(), want);  // as for one check box clicked
    QCOMPARE(selectedRows(), shift ? QList<int>{} : selected);
}

void TestRulesWindow::swapButton_data() {
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QList<int>>("swapped");
    // The rows are chosen as for the check button: the selection if there is one, row 0 only with
    // Ctrl, and the rules as a whole after Shift.
    QTest::newRow("Ctrl, no selection: row 0 too") << true << false << QList<int>{} << QList<int>{0, 1, 2};
    QTest::newRow("no selection") << false << false << QList<int>{} << QList<int>{1, 2};
    QTest::newRow("rows 0 and 2 without Ctrl") << false << false << QList<int>{0, 2} << QList<int>{2};
    QTest::newRow("Shift: the whole list") << false << true << QList<int>{1} << QList<int>{1, 2};
}

void TestRulesWindow::swapButton() {
    QFETCH(bool, ctrl);
    QFETCH(bool, shift);
    QFETCH(QList<int>, selected);
    QFETCH(QList<int>, swapped);
    const QStringList list{row(true, "S", "D"), row(false, "a", "b"), row(true, "c", "")};
    setList(list);
    select(selected);
    Plat::setFakeKeys(false, ctrl, shift);
    w->PushButtInvCol_Pressed();
    QStringList want;
    for (int i = 0; i < list.size(); ++i) {
        const QStringList f = list[i].split(QLatin1Char('|'));
        // The two texts change places and the flag stays. Swapping "c" with its empty replacement
        // gives an empty search, and that row is kept, so the button does not run the check.
        want << (swapped.contains(i) ? row(f[0] == "1", f[2], f[1]) : list[i]);
    }
    QCOMPARE(arrays(), want);
    QCOMPARE(onScreen(), want);
}

void TestRulesWindow::previewFollowsEachButton() {
    w->TexteFichier = EncText{QByteArray("abc"), TextEncoding::utf8()};
    setList({row(false, "S", "D"), row(true, "a", "x")});
    const auto preview = [this] { return w->TextAreaFich->toPlainText(); };
    // init() left this box clear, so ticking it is a real change and triggers the preview.
    w->CheckBoxCasseSbl->setChecked(true);  // a settings change: the preview is made
    QCOMPARE(preview(), QStringLiteral("xbc"));

    Plat::setFakeKeys(true, false, false);
    w->PushButtCheck_Pressed();  // Alt: unchecked
    QCOMPARE(preview(), QStringLiteral("abc"));
    Plat::setFakeKeys(false, false, false);
    w->PushButtCheck_Pressed();
    QCOMPARE(preview(), QStringLiteral("xbc"));

    setList({row(false, "S", "D"), row(true, "b", "y"), row(true, "c", "z")});
    // Filling the list does not refresh the preview, but the button does. After the swap the rules
    // search y and z, which "abc" does not contain; swapping back gives "ayz".
    w->PushButtInvCol_Pressed();  // y -> b, z -> c: nothing to replace
    QCOMPARE(preview(), QStringLiteral("abc"));
    w->PushButtInvCol_Pressed();
    QCOMPARE(preview(), QStringLiteral("ayz"));

    select({2});
    w->PushButtSupp_Pressed();
    // With the rule for c removed, only b is still replaced.
    QCOMPARE(preview(), QStringLiteral("ayc"));
    QVERIFY(shown().isEmpty());
    // The text is dropped so that later tests run without a file to preview.
    w->TexteFichier = EncText{};
}

ORV_TEST_MAIN(TestRulesWindow)
#include "test_rules_window.moc"
