// The eight presets: their text form, read tolerantly, and switching them in the real window.
#include <QApplication>

#include "app/localisation.h"
#include "rules/listboxcells.h"
#include "rules/rulefile.h"
#include "prefs/prefsfile.h"
#include "settings/fenetre.h"
#include "settings/flaglists.h"
#include "settings/preset.h"

using namespace Fenetre;

// Presets::Screen travels through a QVariant as a test data column, so addColumn and QFETCH need
// it declared as a metatype. The macro specialises a Qt template and has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Presets::Screen)

namespace {

const QString kTab = QStringLiteral("\t");
const QString kEoFDef = Rules::kDefaultEoFPlaceholder;
const QString kTabDef = Rules::kDefaultTabPlaceholder;
// Start of every internal error box these tests expect. The routine's own report is appended to
// it, so the whole message can be compared at once.
const QString kBox = QStringLiteral("Error ! Please contact the authors.\r\n");

// Builds a stored text from its fields. An empty field still leaves its tabs, so {"1", "2", "",
// "4"} has two tabs in a row between 2 and 4, and the later fields keep their positions.
QString champs(const QStringList& fields) { return fields.join(kTab); }

// The screen the loader starts from in the tables below.
Presets::Screen ecranActuel() {
    // Rows 7 and 9 and the placeholders E and T are the value of no field in the presetRead table.
    // Finding them in a result therefore shows that the setting was kept from the screen and not
    // read from the text.
    Presets::Screen s;
    s.casseSbl = true;
    s.popEoF = 2;
    s.txtEoF = QStringLiteral("E");
    s.txtTab = QStringLiteral("T");
    s.encodSrc = 7;
    s.encodDest = 9;
    return s;
}
// Upper limit handed to parsePreset for both encoding rows: a stored 500 comes back as 88.
constexpr int kLastEncod = 88;

// The internal error boxes, kept apart from the messages with buttons that messages() returns.
QList<Plat::DialogRecord> boites() { return dialogues(Plat::DialogKind::Box); }

}  // namespace

// One window serves all the tests, so init() puts the presets, the popup and the flags back before
// each one. Qt Test runs the slots in the order they are declared, which
// openingLoadsTheFirstPreset depends on. The first tables call the text functions directly; the
// later tests move PopupNoRegl, which stores the screen into the TabList texts of the preset being
// left, then loads the chosen one into the ThLBox arrays and the fields.
class TestPresets : public QObject {
    Q_OBJECT
    WinMain* w = nullptr;

    // Four rules on screen as preset 1, every other preset empty.
    void quatreRegles() {
        // regler puts the encoding row in front of the rules, so four rules give arrays of five
        // with the flags False, True, False, True, True. Line-ending row 2 with case sensitivity
        // on is what later gives "CS-2".
        regler(w, QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"), 2,
               {{true, QStringLiteral("a"), QStringLiteral("1")},
                {false, QStringLiteral("b#\u21E5#"), QStringLiteral("2")},
                {true, QStringLiteral("c"), QString()},
                {true, QStringLiteral("d"), QStringLiteral("4")}},
               true, true);
    }
    int ligne(const QString& name) const { return w->PopupEncodSrc->findText(name); }
    // Writes the three texts of one preset straight into storage, without passing through the
    // screen. k counts from 0, so poser(2, ...) fills the preset that messages call number 3.
    void poser(int k, const QString& drap, const QString& rech, const QString& repl) {
        w->TabListDrap[k] = drap;
        w->TabListRech[k] = rech;
        w->TabListRepl[k] = repl;
    }

private slots:
    void initTestCase() {
        w = ouvrir();
        QVERIFY(w);
        // Retries with the event loop running, since the flag may be raised only after ouvrir()
        // has returned.
        QTRY_VERIFY(Fncts::DrapMenu);
        // hasFocus() is true only inside the active window, and switchingStoresAndShows checks
        // where the focus goes.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }
    void init() {
        // The first test looks at the window as its opening left it.
        if (QLatin1String(QTest::currentTestFunction()) == QLatin1String("openingLoadsTheFirstPreset")) return;
        // Preset 1 on screen, as the user left it; what the tests touch is reset first.
        Fncts::AinitProg = false;
        // The popup moves while the handlers are silent, so nothing is stored or loaded. The
        // silent handler does not update MemNo either, which is why the next line sets it by hand:
        // left at 5 by the previous test, it would send the next store into the wrong preset.
        w->PopupNoRegl->setCurrentIndex(0);
        w->MemNo = 0;
        for (int k = 0; k < Presets::kCount; ++k) poser(k, QString(), QString(), QString());
        Fncts::AinitProg = true;
        // Row 0 of the rules then shows internet names such as "windows-1252", the form
        // switchingStoresAndShows expects.
        App::instance()->DrapNomEncod = true;
        regler(w, QStringLiteral("WindowsANSI"), QStringLiteral("WindowsANSI"));
        // Comes last, so that dialogs and beeps caused by the preparation itself are not counted
        // against the test.
        Plat::resetFakes();
    }
    // A failed check returns from the test at once, so the flags are put back here and not at the
    // end of each test.
    void cleanup() {
        Fncts::AinitProg = true;
        Fncts::DrapMenu = true;
        w->EncodEnCours = false;
    }

    // Runs first: the window as its opening left it. With no preferences file, preset 1 is
    // the example preset and the seven others are empty.
    void openingLoadsTheFirstPreset() {
        QVERIFY(Plat::dialogRecords().isEmpty());
        QCOMPARE(Plat::beepCount(), 0);
        QCOMPARE(w->MemNo, 0);
        const Prefs::Example ex = Prefs::examplePreset();
        QCOMPARE(w->TabListDrap[0], ex.drap);  // loading writes no preset
        QCOMPARE(w->TabListRech[0], ex.rech);
        for (int k = 1; k < Presets::kCount; ++k) QVERIFY(w->TabListDrap[k].isEmpty());
        QCOMPARE(w->PopupEncodSrc->currentIndex(), 0);
        QCOMPARE(w->PopupEncodDest->currentIndex(), 0);
        QCOMPARE(w->PopupEoF->currentIndex(), 0);
        QCOMPARE(w->TextFieldTxtEoF->text(), kEoFDef);
        QCOMPARE(w->TextFieldTxtTab->text(), kTabDef);
        const QStringList rech = ex.rech.split(kTab);
        // The search text holds the placeholder, the popup row, then one field per rule. Fields
        // "p", "0", "a", "b" give n = 2 and three table rows, because the encoding row comes on
        // top of the rules.
        const int n = int(rech.size()) - 2;  // rules after the placeholder and the popup row
        QCOMPARE(w->ListBoxRechRempl->rowCount(), n + 1);
        QCOMPARE(w->ThLBoxDrap, QList<bool>(n + 1, false));
        // init() returned before setting DrapNomEncod for this test, so the expected text of row 0
        // follows whichever value the opening left.
        const bool noms = App::instance()->DrapNomEncod;
        QCOMPARE(w->ThLBoxRech.first(), noms ? w->ThEncodSrc.internetName() : w->PopupEncodSrc->currentText());
        // The offsets differ because the stored text has two fields before its first rule, while
        // the array has only row 0.
        QCOMPARE(w->ThLBoxRech.mid(1), rech.mid(2));
        QCOMPARE(w->ThTxtEoF, kEoFDef);
        QVERIFY(!w->EncodEnCours);
        QVERIFY(Fncts::AinitProg);

        // A settings change now runs with a proper rule count: no internal error box.
        Plat::resetFakes();
        // The handlers are live here, so each of these three changes goes through the settings
        // reaction. The checks below read the values it derives: popup row 1 must give LF, and row
        // 0 the name of the new destination encoding.
        w->PopupEoF->setCurrentIndex(1);
        w->CheckBoxRechRempl->setChecked(true);
        w->PopupEncodDest->setCurrentIndex(1);
        QVERIFY(Plat::dialogRecords().isEmpty());
        QCOMPARE(w->ThPopEoF, QStringLiteral("\n"));
        QCOMPARE(w->ThLBoxRepl.first(), noms ? w->ThEncodDest.internetName() : w->PopupEncodDest->currentText());
    }

    // "last" is the index of the last flag to write, not a count: -1 writes nothing and 2 writes
    // three fields. Flags the list does not have are written as False.
    void flagListsWritten_data() {
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QList<bool>>("flags");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << -1 << kTab << QList<bool>{true} << "";
        QTest::newRow("one") << 0 << kTab << QList<bool>{true} << "True";
        QTest::newRow("three") << 2 << kTab << QList<bool>{true, false, true} << "True\tFalse\tTrue";
        QTest::newRow("other separator") << 1 << ", " << QList<bool>{false, true} << "False, True";
        QTest::newRow("flags missing") << 2 << kTab << QList<bool>{true} << "True\tFalse\tFalse";
    }
    void flagListsWritten() {
        QFETCH(int, last);
        QFETCH(QString, separator);
        QFETCH(QList<bool>, flags);
        QFETCH(QString, text);
        QCOMPARE(Fncts::TransfTabDrapTxt(last, separator, flags), text);
        // Read back with its own number of fields, the text gives the elements it was made of.
        if (last < flags.size()) {
            // Splitting an empty text still gives one empty field, which would read back as
            // {false}. The count is therefore forced to 0 for the row that writes nothing. The
            // test above it leaves out "flags missing", whose text holds two fields the list never
            // had.
            const int count = text.isEmpty() ? 0 : int(text.split(separator).size());
            QCOMPARE(Fncts::TransfTxtTabDrap(count, separator, text), flags.mid(0, last + 1));
        }
    }

    // The count alone decides the length of the result: missing fields read as false, surplus ones
    // are ignored, and 0 or less gives an empty list.
    void flagListsRead_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<bool>>("flags");
        QTest::newRow("count 0") << 0 << "True" << QList<bool>{};
        QTest::newRow("count below 0") << -3 << "True" << QList<bool>{};
        QTest::newRow("letter case ignored") << 3 << "TRUE\ttrue\tTrUe" << QList<bool>{true, true, true};
        // A field must be the word True and nothing more, in any letter case; even a trailing
        // space makes it false. The final tab opens a fourth, empty field.
        QTest::newRow("other words") << 4 << "True \tyes\t1\t" << QList<bool>{false, false, false, false};
        QTest::newRow("fields missing") << 3 << "True\tTrue" << QList<bool>{true, true, false};
        QTest::newRow("empty text") << 1 << "" << QList<bool>{false};
        QTest::newRow("fewer than the text") << 1 << "True\tTrue" << QList<bool>{true};
    }
    void flagListsRead() {
        QFETCH(int, count);
        QFETCH(QString, text);
        QFETCH(QList<bool>, flags);
        QCOMPARE(Fncts::TransfTxtTabDrap(count, kTab, text), flags);
    }

    // One Screen is changed step by step, and each row takes a copy of its state at that point.
    // Moving a row or a change therefore alters the rows after it.
    void presetWritten_data() {
        QTest::addColumn<Presets::Screen>("screen");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("reports");
        Presets::Screen s;
        s.casseSbl = true;
        s.popEoF = 0;
        s.encodSrc = 12;
        s.encodDest = 5;
        s.txtEoF = kEoFDef;
        s.txtTab = kTabDef;
        s.drap = {true};
        s.rech = {QStringLiteral("windows-1252")};
        s.repl = {QStringLiteral("UTF-8")};
        // CS or CI carries the case setting and the digit the line-ending row, followed by the
        // flags. Row 0's names, "windows-1252" and "UTF-8", are not written: the popup rows 12 and
        // 5 stand in their place.
        QTest::newRow("encoding row alone")
            << s << QStringList{QStringLiteral("CS-0\tTrue"), kEoFDef + QStringLiteral("\t12"), kTabDef + QStringLiteral("\t5")}
            << QStringList();

        // Placeholders and encoding rows carry over from the row above, and the rules are appended
        // behind the existing row 0. The empty replacement must survive as two tabs in a row, or
        // "z" would move to the wrong rule.
        s.casseSbl = false;
        s.popEoF = 2;
        s.drap = {true, true, false, true};
        s.rech << QStringLiteral("a") << QStringLiteral("b#\u21A9\uFE0E#") << QStringLiteral("c");
        s.repl << QStringLiteral("x") << QString() << QStringLiteral("z");
        QTest::newRow("three rules")
            << s
            << QStringList{QStringLiteral("CI-2\tTrue\tTrue\tFalse\tTrue"),
                           kEoFDef + QStringLiteral("\t12\ta\tb#\u21A9\uFE0E#\tc"), kTabDef + QStringLiteral("\t5\tx\t\tz")}
            << QStringList();

        s.drap = {true, true};  // each text covers its own array
        QTest::newRow("arrays of different lengths")
            << s
            << QStringList{QStringLiteral("CI-2\tTrue\tTrue"), kEoFDef + QStringLiteral("\t12\ta\tb#\u21A9\uFE0E#\tc"),
                           kTabDef + QStringLiteral("\t5\tx\t\tz")}
            << QStringList();

        // Even with nothing in the arrays the texts stay complete: a False flag for row 0, both
        // placeholders and both encoding rows. Each empty array adds its own report.
        s.drap.clear();
        s.rech.clear();
        s.repl.clear();
        QTest::newRow("empty arrays")
            << s << QStringList{QStringLiteral("CI-2\tFalse"), kEoFDef + QStringLiteral("\t12"), kTabDef + QStringLiteral("\t5")}
            << QStringList{QStringLiteral("ChangeNoReglage, ThLBoxDrap.LastIndex = -1"),
                           QStringLiteral("ChangeNoReglage, ThLBoxRech.LastIndex = -1"),
                           QStringLiteral("ChangeNoReglage, ThLBoxRepl.LastIndex = -1")};
    }
    void presetWritten() {
        QFETCH(Presets::Screen, screen);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, reports);
        const Presets::Stored out = Presets::formatPreset(screen);
        QCOMPARE(out.reglage.drap, texts.value(0));
        QCOMPARE(out.reglage.rech, texts.value(1));
        QCOMPARE(out.reglage.repl, texts.value(2));
        QCOMPARE(out.reports, reports);

        // Read back, the same screen (row 0 gets its markers, empty arrays their row 0).
        const Presets::Loaded back =
            Presets::parsePreset(out.reglage, ecranActuel(), kLastEncod);
        QCOMPARE(back.screen.casseSbl, screen.casseSbl);
        QCOMPARE(back.screen.popEoF, screen.popEoF);
        QCOMPARE(back.screen.txtEoF, screen.txtEoF);
        QCOMPARE(back.screen.txtTab, screen.txtTab);
        QCOMPARE(back.screen.encodSrc, screen.encodSrc);
        QCOMPARE(back.screen.encodDest, screen.encodDest);
        // Arrays of different lengths are cut on reading and cannot come back as they were, so the
        // lists are compared only when the flags match the rules in number.
        if (screen.drap.size() == screen.rech.size() && !screen.drap.isEmpty()) {
            QCOMPARE(back.code, 0);
            QCOMPARE(back.screen.drap, screen.drap);
            QCOMPARE(back.screen.rech.mid(1), screen.rech.mid(1));
            QCOMPARE(back.screen.repl.mid(1), screen.repl.mid(1));
            QCOMPARE(back.screen.rech.value(0), QStringLiteral("Encod Src"));
            QCOMPARE(back.screen.repl.value(0), QStringLiteral("Encod Dest"));
        }
    }

    // Whatever the texts hold, reading gives a usable screen.
    void presetRead_data() {
        // The three texts are in the order flags, search, replacement. The expected columns give
        // the whole resulting screen, so a setting kept from ecranActuel() is checked as strictly
        // as one that was read.
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("casse");
        QTest::addColumn<int>("eof");
        QTest::addColumn<QStringList>("placeholders");
        QTest::addColumn<int>("src");
        QTest::addColumn<int>("dest");
        QTest::addColumn<QList<bool>>("drap");
        QTest::addColumn<QStringList>("rech");
        QTest::addColumn<QStringList>("repl");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("reports");
        const QString S = QStringLiteral("Encod Src"), D = QStringLiteral("Encod Dest");
        const QStringList ET{QStringLiteral("E"), QStringLiteral("T")}, pq{QStringLiteral("p"), QStringLiteral("q")};
        const QList<bool> f{false};
        const QStringList none;

        // Empty texts leave every setting as it was and are not reported, yet the lists still get
        // row 0 with its flag off.
        QTest::newRow("empty: the screen stays")
            << QStringList{"", "", ""} << true << 2 << ET << 7 << 9 << f << QStringList{S} << QStringList{D} << 0 << none;
        QTest::newRow("CS- and CR LF")
            << QStringList{"CS-2\tTrue\tFalse", "p\t12\ta", "q\t5\tb"} << true << 2 << pq << 12 << 5
            << QList<bool>{true, false} << QStringList{S, "a"} << QStringList{D, "b"} << 0 << none;
        // The prefix is read in any letter case, and row 7 is brought down to 3, the highest row
        // given.
        QTest::newRow("small letters, row beyond")
            << QStringList{"cs-7\tfalse", "p\t1", "q\t1"} << true << 3 << pq << 1 << 1 << f << QStringList{S}
            << QStringList{D} << 0 << none;
        // A row that is not a number becomes 0; the 2 on screen is not kept.
        QTest::newRow("CI- and a letter")
            << QStringList{"CI-x\tTRUE", "p\t1", "q\t1"} << false << 0 << pq << 1 << 1 << QList<bool>{true}
            << QStringList{S} << QStringList{D} << 0 << none;
        // A first field without the prefix, but followed by a flag, still replaces the settings:
        // case sensitivity goes off and the row becomes 0.
        QTest::newRow("minus one")
            << QStringList{"-1\tTrue", "p\t1", "q\t1"} << false << 0 << pq << 1 << 1 << QList<bool>{true}
            << QStringList{S} << QStringList{D} << 0 << none;
        QTest::newRow("fraction cut toward zero")
            << QStringList{"CS-2.9\tTrue", "p\t3.99", "q\t-0.5"} << true << 2 << pq << 3 << 0 << QList<bool>{true}
            << QStringList{S} << QStringList{D} << 0 << none;
        QTest::newRow("encoding rows beyond the table")
            << QStringList{"CI-1\tTrue", "p\t500", "q\t-3"} << false << 1 << pq << kLastEncod << 0
            << QList<bool>{true} << QStringList{S} << QStringList{D} << 0 << none;
        // Only the leading number counts. "Encod Src" has none and gives 0, while "  +12abc" gives
        // 12 after skipping the blanks and the sign and dropping the letters.
        QTest::newRow("a marker in place of the row")
            << QStringList{"CI-1\tTrue", "p\tEncod Src", "q\t  +12abc"} << false << 1 << pq << 0 << 12
            << QList<bool>{true} << QStringList{S} << QStringList{D} << 0 << none;
        // 1e0 is row 1, 5e-1 is 0.5 and is cut to 0, and the enormous exponent ends at the last
        // encoding row.
        QTest::newRow("exponents")
            << QStringList{"CI-1e0\tTrue", "p\t1e999999999999999", "q\t5e-1"} << false << 1 << pq << kLastEncod
            << 0 << QList<bool>{true} << QStringList{S} << QStringList{D} << 0 << none;
        // Four hundred nines are beyond the range of a double, yet they must still end at a limit:
        // 3 for the line ending, 0 when negative. Leading zeros do not count, so the last text
        // gives 42.
        QTest::newRow("huge digits and signs")
            << QStringList{"CI-" + QString(400, u'9') + "\tTrue", "p\t-" + QString(400, u'9'), "q\t00000000000000000000042"}
            << false << 3 << pq << 0 << 42 << QList<bool>{true} << QStringList{S} << QStringList{D} << 0 << none;
        // Four flags face two entries on each side, counting row 0. The shortest list decides, so
        // two rows remain and code 1 tells of the cut.
        QTest::newRow("flags two fields longer")
            << QStringList{"CI-0\tTrue\tTrue\tFalse\tTrue", "p\t1\ta", "q\t1\tb"} << false << 0 << pq << 1 << 1
            << QList<bool>{true, true} << QStringList{S, "a"} << QStringList{D, "b"} << 1 << none;
        // Here the replacements have no rule at all, so both search texts go too and only row 0 is
        // left.
        QTest::newRow("replacements shorter")
            << QStringList{"CI-0\tTrue\tTrue\tFalse", "p\t1\ta\tb", "q\t1"} << false << 0 << pq << 1 << 1
            << QList<bool>{true} << QStringList{S} << QStringList{D} << 1 << none;
        // A lone field is taken as row 0's flag. Case sensitivity and the line-ending row stay as
        // on screen, and the missing part is reported without changing the code.
        QTest::newRow("flags of one field")
            << QStringList{"True", "p\t1", "q\t1"} << true << 2 << pq << 1 << 1 << QList<bool>{true}
            << QStringList{S} << QStringList{D} << 0
            << QStringList{"ChangeNoReglage, ThLBoxDrap.LastIndex = 0"};
        // A lone field on either side is taken as the encoding row, 3 and 4 here, so the
        // placeholders E and T stay.
        QTest::newRow("sides of one field")
            << QStringList{"CI-1\tFalse", "3", "4"} << false << 1 << ET << 3 << 4 << f << QStringList{S}
            << QStringList{D} << 0
            << QStringList{"ChangeNoReglage, ThLBoxRech.LastIndex = 0", "ChangeNoReglage, ThLBoxRepl.LastIndex = 0"};
        // Reading passes control characters and empty placeholders through unchanged. They are
        // dealt with when the window loads the preset, as placeholdersLoaded shows.
        QTest::newRow("placeholders as stored")
            << QStringList{"CI-0\tFalse", "a\u0001b\t1", "\t1"} << false << 0 << QStringList{"a\u0001b", ""} << 1
            << 1 << f << QStringList{S} << QStringList{D} << 0 << none;
    }
    void presetRead() {
        QFETCH(QStringList, texts);
        QFETCH(bool, casse);
        QFETCH(int, eof);
        QFETCH(QStringList, placeholders);
        QFETCH(int, src);
        QFETCH(int, dest);
        QFETCH(QList<bool>, drap);
        QFETCH(QStringList, rech);
        QFETCH(QStringList, repl);
        QFETCH(int, code);
        QFETCH(QStringList, reports);
        const Presets::Loaded r =
            Presets::parsePreset({texts.value(0), texts.value(1), texts.value(2)}, ecranActuel(), kLastEncod);
        QCOMPARE(r.screen.casseSbl, casse);
        QCOMPARE(r.screen.popEoF, eof);
        QCOMPARE(r.screen.txtEoF, placeholders.value(0));
        QCOMPARE(r.screen.txtTab, placeholders.value(1));
        QCOMPARE(r.screen.encodSrc, src);
        QCOMPARE(r.screen.encodDest, dest);
        QCOMPARE(r.screen.drap, drap);
        QCOMPARE(r.screen.rech, rech);
        QCOMPARE(r.screen.repl, repl);
        QCOMPARE(r.code, code);
        QCOMPARE(r.reports, reports);
    }

    // A popup left without a row and a preset longer than the rule rows allow.
    void presetReadBounds() {
        Presets::Screen sansLigne = ecranActuel();
        // -1 is what a combo box gives when no row is chosen. With empty texts it would be kept
        // from the screen, so it has to be raised to 0.
        sansLigne.popEoF = -1;
        QCOMPARE(Presets::parsePreset({}, sansLigne, kLastEncod).screen.popEoF, 0);
        // A last row of -1 stands for a table without rows: the 7 on screen is over that limit,
        // and the result must still be 0, not -1.
        QCOMPARE(Presets::parsePreset({}, sansLigne, -1).screen.encodSrc, 0);

        const int rows = Rules::kMaxLastIndex + 1;
        QStringList drap{QStringLiteral("CI-0")}, rech{QStringLiteral("p"), QStringLiteral("0")},
            repl{QStringLiteral("q"), QStringLiteral("0")};
        // Every list ends up longer than the limit. The first True belongs to row 0, since the
        // flags have one field in front and the sides have two.
        for (int i = 0; i < rows + 5; ++i) {
            drap << QStringLiteral("True");
            rech << QStringLiteral("r%1").arg(i);
            repl << QString();
        }
        const Presets::Loaded r = Presets::parsePreset({champs(drap), champs(rech), champs(repl)}, ecranActuel(), 10);
        QCOMPARE(r.code, Presets::kCodeCut);
        QCOMPARE(r.screen.drap.size(), rows);
        QCOMPARE(r.screen.rech.size(), rows);
        QCOMPARE(r.screen.repl.size(), rows);
        // Row 0 is the encoding row, so r0 sits in row 1. With a limit of 5 rows, rows 1 to 4
        // would hold r0 to r3, hence rows - 2.
        QCOMPARE(r.screen.rech.last(), QStringLiteral("r%1").arg(rows - 2));
    }

    // Leaving a preset stores the screen into it; the other preset then shows, the rules box,
    // keep-dates box and every setting it does not hold staying as they were.
    void switchingStoresAndShows() {
        quatreRegles();
        // A copy taken before the switch, which replaces the array; the return to preset 1 is
        // compared with it.
        const QStringList rech = w->ThLBoxRech;
        const int src = ligne(QStringLiteral("WindowsANSI")), dest = ligne(QStringLiteral("UTF8"));
        // The focus starts on the popup, so finding it in the text area later proves that the
        // switch moved it.
        w->PopupNoRegl->setFocus();

        w->PopupNoRegl->setCurrentIndex(1);
        QCOMPARE(w->TabListDrap[0], QStringLiteral("CS-2\tFalse\tTrue\tFalse\tTrue\tTrue"));
        QCOMPARE(w->TabListRech[0], champs({kEoFDef, QString::number(src), "a", "b#\u21E5#", "c", "d"}));
        QCOMPARE(w->TabListRepl[0], champs({kTabDef, QString::number(dest), "1", "2", "", "4"}));
        QCOMPARE(w->MemNo, 1);
        // Preset 2 has empty texts, so the rules shrink to the encoding row while the popups,
        // boxes and placeholders stay as preset 1 had them.
        QCOMPARE(w->ListBoxRechRempl->rowCount(), 1);
        QVERIFY(!RuleCells::checkAt(w->ListBoxRechRempl, 0));
        QCOMPARE(w->ThLBoxRech, QStringList{QStringLiteral("windows-1252")});
        QCOMPARE(w->PopupEncodSrc->currentIndex(), src);
        QCOMPARE(w->PopupEncodDest->currentIndex(), dest);
        QCOMPARE(w->PopupEoF->currentIndex(), 2);
        QVERIFY(w->CheckBoxCasseSbl->isChecked() && w->CheckBoxRechRempl->isChecked());
        QCOMPARE(w->TextFieldTxtEoF->text(), kEoFDef);
        QVERIFY(Plat::dialogRecords().isEmpty());
        QCOMPARE(Plat::beepCount(), 0);
        QVERIFY(Fncts::AinitProg);
        // The focus may arrive only once events are handled, hence the retrying check.
        QTRY_VERIFY(w->TextAreaFich->hasFocus());

        // The screen changes under preset 2, then preset 1 comes back as it was stored.
        w->PopupEoF->setCurrentIndex(3);
        w->CheckBoxCasseSbl->setChecked(false);
        w->PopupNoRegl->setCurrentIndex(0);
        // Both changes made under preset 2 are in its text: CI for the unticked box and 3 for the
        // new line ending. Its single flag is row 0's.
        QCOMPARE(w->TabListDrap[1], QStringLiteral("CI-3\tFalse"));
        QCOMPARE(w->ThLBoxRech, rech);
        QCOMPARE(w->ThLBoxDrap, (QList<bool>{false, true, false, true, true}));
        QCOMPARE(w->ListBoxRechRempl->rowCount(), 5);
        QCOMPARE(w->PopupEoF->currentIndex(), 2);
        QVERIFY(w->CheckBoxCasseSbl->isChecked());
        // Popup row 2 stands for CR LF. The derived value has followed the popup back, not only
        // the display.
        QCOMPARE(w->ThPopEoF, QStringLiteral("\r\n"));
        QVERIFY(Plat::dialogRecords().isEmpty());

        // Set from code while the handlers are silent (as the preferences reader does): nothing.
        Fncts::AinitProg = false;
        // The popup now shows row 4 while MemNo stays 0. The next init() brings the two together
        // again.
        w->PopupNoRegl->setCurrentIndex(4);
        Fncts::AinitProg = true;
        QCOMPARE(w->MemNo, 0);
        QVERIFY(w->TabListDrap[4].isEmpty());
    }

    // Placeholders are cleaned on loading, and reset when empty or equal.
    void placeholdersLoaded_data() {
        QTest::addColumn<QString>("eof");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("shownEoF");
        QTest::addColumn<QString>("shownTab");
        QTest::newRow("kept") << "<n>" << "<t>" << "<n>" << "<t>";
        // U+0001, CR and U+001F are dropped and the visible characters stay.
        QTest::newRow("cleaned") << "<\u0001n\r>" << "<t\u001F>" << "<n>" << "<t>";
        QTest::newRow("both empty") << "" << "" << kEoFDef << kTabDef;
        // U+0002 alone leaves nothing once cleaned. The two placeholders are reset as a pair, so
        // the valid "<n>" goes as well.
        QTest::newRow("one empty once cleaned") << "<n>" << "\u0002" << kEoFDef << kTabDef;
        QTest::newRow("equal ignoring case") << "ab" << "AB" << kEoFDef << kTabDef;
    }
    void placeholdersLoaded() {
        QFETCH(QString, eof);
        QFETCH(QString, tab);
        QFETCH(QString, shownEoF);
        QFETCH(QString, shownTab);
        poser(3, QStringLiteral("CI-0\tFalse\tTrue"), eof + QStringLiteral("\t0\tx"),
              tab + QStringLiteral("\t0\ty"));
        w->PopupNoRegl->setCurrentIndex(3);
        QCOMPARE(w->TextFieldTxtEoF->text(), shownEoF);
        QCOMPARE(w->TextFieldTxtTab->text(), shownTab);
        QCOMPARE(w->ThTxtEoF, shownEoF);
        QCOMPARE(w->ThTxtTab, shownTab);
        QVERIFY(Plat::dialogRecords().isEmpty());
        // The fields' handlers hold the loaded texts: a refused edit brings them back.
        w->TextFieldTxtEoF->setText(shownTab);
        // The text offered is the tab placeholder, and the two may not be equal. The field returns
        // to the loaded text with a single beep; had the handler still held the text from before
        // the switch, the "kept" row would show it here.
        QCOMPARE(w->TextFieldTxtEoF->text(), shownEoF);
        QCOMPARE(Plat::beepCount(), 1);
    }

    void altOffersToCopy_data() {
        // Only answer 1 copies. Closing the dialog, answer 0, counts as a refusal.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("copied");
        QTest::newRow("Oui") << 1 << true;
        QTest::newRow("Non") << 2 << false;
        QTest::newRow("closed") << 0 << false;
    }
    void altOffersToCopy() {
        QFETCH(int, answer);
        QFETCH(bool, copied);
        quatreRegles();
        poser(2, QStringLiteral("CI-0\tFalse\tTrue"), QStringLiteral("p\t0\tzzz"), QStringLiteral("q\t0\tyyy"));
        // The key state and the answer must be ready before the popup moves, because the question
        // is asked inside setCurrentIndex.
        Plat::setFakeKeys(true, false, false);
        Plat::queueDialogAnswer(answer);
        w->PopupNoRegl->setCurrentIndex(2);

        const auto m = messages();
        QCOMPARE(m.size(), 1);
        // The message counts presets from 1: the one being left is index 0 and shows as 1, the
        // chosen one is index 2 and shows as 3.
        QCOMPARE(m[0].message, QStringLiteral("\u00CAtes-vous s\u00FBr de vouloir recopier le r\u00E9glage n\u00B0 1 sur le  le "
                                              "r\u00E9glage n\u00B0 3 ?\nCe dernier sera \u00E9cras\u00E9."));
        QCOMPARE(m[0].buttons, (QStringList{Localisation::Btn_Oui(), Localisation::Btn_Non(), QString()}));
        QCOMPARE(m[0].icon, 0);
        QCOMPARE(Plat::beepCount(), 0);
        // Leaving preset 1 stores the screen into its texts first, so a copy matches what
        // quatreRegles() put on screen. Without the copy, preset 3 keeps "zzz" and differs.
        QCOMPARE(w->TabListRech[2] == w->TabListRech[0], copied);
        if (copied) {
            QCOMPARE(w->TabListDrap[2], w->TabListDrap[0]);
            QCOMPARE(w->TabListRepl[2], w->TabListRepl[0]);
            QCOMPARE(w->ThLBoxRech.value(4), QStringLiteral("d"));
        } else {
            QCOMPARE(w->ThLBoxRech.value(1), QStringLiteral("zzz"));
            QCOMPARE(w->TabListRech[2], QStringLiteral("p\t0\tzzz"));
        }
        // Whatever the answer, the switch itself goes through; the question settles only which
        // rules are shown.
        QCOMPARE(w->MemNo, 2);
        QVERIFY(Fncts::AinitProg);
    }

    // Alt at an opening asks nothing: no preset is being left.
    void altAtOpeningAsksNothing() {
        class Seconde : public WinMain {};
        // The key is already down when the second window opens, so a question asked during the
        // first load would appear among the messages.
        Plat::setFakeKeys(true, false, false);
        Seconde f;
        f.Event_Opening();
        QVERIFY(messages().isEmpty());
        QCOMPARE(f.MemNo, 0);
        f.hide();
        // DrapMenu and the application's menus are not part of f, so they are put back for the
        // tests that follow.
        Fncts::DrapMenu = true;
        App::instance()->EnableMenuBoutons();
    }

    // What a damaged preset gives, as the switch reports it once the new settings show.
    void loadReports_data() {
        // "rows" counts the encoding row. "beeps" is 1 for a message, however many texts it joins,
        // and 0 for an internal error box.
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("shown");  // dialog texts, in order; "box:" a plain box
        QTest::addColumn<int>("beeps");
        const QString tronque = Localisation::Txt_ErreurListeRR();
        const QString vides = Localisation::Txt_AlerteListeRR();
        QTest::newRow("sound") << QStringList{"CI-0\tFalse\tTrue", "p\t0\ta", "q\t0\tb"} << 2 << QStringList() << 0;
        QTest::newRow("lengths differ")
            << QStringList{"CI-0\tFalse\tTrue\tTrue\tTrue", "p\t0\ta", "q\t0\tb"} << 2 << QStringList{tronque} << 1;
        // The first rule has nothing to search for and is removed with its flag and its
        // replacement, leaving row 0 and the rule "a".
        QTest::newRow("empty search text")
            << QStringList{"CI-0\tFalse\tTrue\tTrue", "p\t0\t\ta", "q\t0\tx\tb"} << 2 << QStringList{vides} << 1;
        // Three flags, three searches and two replacements are first cut to two rules, then the
        // one with an empty search goes: two rows remain. Both warnings come in one message, so
        // there is one beep.
        QTest::newRow("both")
            << QStringList{"CI-0\tFalse\tTrue\tTrue\tTrue", "p\t0\t\ta\tc", "q\t0\tx\tb"} << 2
            << QStringList{tronque + QStringLiteral("\r\n \r\n") + vides} << 1;
        QTest::newRow("flags of one field")
            << QStringList{"True", "p\t0", "q\t0"} << 1
            << QStringList{QStringLiteral("box:") + kBox + QStringLiteral("ChangeNoReglage, ThLBoxDrap.LastIndex = 0")}
            << 0;
    }
    void loadReports() {
        QFETCH(QStringList, texts);
        QFETCH(int, rows);
        QFETCH(QStringList, shown);
        QFETCH(int, beeps);
        poser(5, texts.value(0), texts.value(1), texts.value(2));
        QStringList seen;
        Plat::setDialogHook([&](const Plat::DialogRecord& r) {
            // Every report comes over the settings already shown.
            QCOMPARE(w->MemNo, 5);
            seen << (r.kind == Plat::DialogKind::Box ? QStringLiteral("box:") : QString()) + r.message;
        });
        w->PopupNoRegl->setCurrentIndex(5);
        // The hook refers to the local list "seen", so it is taken off before the function ends.
        Plat::setDialogHook({});
        QCOMPARE(seen, shown);
        QCOMPARE(Plat::beepCount(), beeps);
        QCOMPARE(w->ListBoxRechRempl->rowCount(), rows);
        QCOMPARE(w->ThLBoxDrap.size(), rows);
        for (const Plat::DialogRecord& r : messages()) {
            QCOMPARE(r.buttons, (QStringList{Localisation::Btn_Ok(), QString(), QString()}));
            QCOMPARE(r.icon, 0);
        }
        // What was cut or removed is stored back only when the preset is left.
        QCOMPARE(w->TabListDrap[5], texts.value(0));
        w->PopupNoRegl->setCurrentIndex(0);
        // The stored flags have one leading field and then a tab before each flag, so the tabs
        // count the rows: "CI-0", False, True has two tabs for two rows.
        QCOMPARE(w->TabListDrap[5].count(kTab), rows);
    }

    void impossibleCodeIsAnInternalError_data() {
        QTest::addColumn<int>("code");
        QTest::newRow("4") << 4;
        QTest::newRow("-1") << -1;
    }
    void impossibleCodeIsAnInternalError() {
        QFETCH(int, code);
        // Called directly, since the point is the code itself: an unknown one must give the
        // internal error box alone, without a message or a beep.
        w->ChangeNoReglErr(code);
        const auto b = boites();
        QCOMPARE(b.size(), 1);
        QCOMPARE(b[0].message, kBox + QStringLiteral("ChangeNoReglErr, RetErr = ") + QString::number(code));
        QVERIFY(messages().isEmpty());
        QCOMPARE(Plat::beepCount(), 0);
    }

    // Storing before any preset was loaded into the arrays: three reports, then a preset of
    // the encoding row alone.
    void storingEmptyArrays() {
        // Only the arrays are emptied. The fields and popups keep what init() set, which is where
        // the "CI-0", the placeholder and the encoding row below come from. The next init() fills
        // the arrays again.
        w->ThLBoxDrap.clear();
        w->ThLBoxRech.clear();
        w->ThLBoxRepl.clear();
        // The argument is the index of the preset to store into. It need not be the one on screen,
        // which is still 0 here.
        w->ChangeNoReglMem(6);
        const auto b = boites();
        QCOMPARE(b.size(), 3);
        QCOMPARE(b[0].message, kBox + QStringLiteral("ChangeNoReglage, ThLBoxDrap.LastIndex = -1"));
        QCOMPARE(b[1].message, kBox + QStringLiteral("ChangeNoReglage, ThLBoxRech.LastIndex = -1"));
        QCOMPARE(b[2].message, kBox + QStringLiteral("ChangeNoReglage, ThLBoxRepl.LastIndex = -1"));
        QCOMPARE(w->TabListDrap[6], QStringLiteral("CI-0\tFalse"));
        QCOMPARE(w->TabListRech[6], kEoFDef + kTab + QString::number(ligne(QStringLiteral("WindowsANSI"))));
        QCOMPARE(w->TabListDrap[5], QString());  // the others are left alone
    }
};

// A Q_OBJECT class defined in a .cpp needs its moc output included in the same file, after the
// class.
ORV_TEST_MAIN(TestPresets)
#include "test_presets.moc"
