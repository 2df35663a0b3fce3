// The table of offered encodings: its build at the application's opening, the pruning of
// the first popup fill and the 67 rows both encoding popups list (presets store row numbers,
// so this list must not change).
#include <QComboBox>

#include "testmain.h"
#include "app/app.h"
#include "app/fncts.h"
#include "engine/encodtable.h"

namespace {

// The order counts as much as the names: popupsListTheOfferedRows compares this list position by
// position with both popups, with EncodFich and with TampTab, so a name inserted or moved shifts
// the rows after it. Rows count from 0, which puts WindowsANSI at 56 and WindowsLatin1 at 63, the
// two numbers used there.
const QStringList kRows{
    "UTF8",
    "UTF16",
    "UTF16BE",
    "UTF16LE",
    "UTF32",
    "UTF32BE",
    "UTF32LE",
    "ASCII",
    "DOSArabic",
    "DOSBalticRim",
    "DOSCanadianFrench",
    "DOSChineseSimplif",
    "DOSCyrillic",
    "DOSGreek",
    "DOSGreek1",
    "DOSGreek2",
    "DOSHebrew",
    "DOSIcelandic",
    "DOSLatin1",
    "DOSLatin2",
    "DOSLatinUS",
    "DOSNordic",
    "DOSPortuguese",
    "DOSRussian",
    "DOSTurkish",
    "ISOLatin1",
    "ISOLatin2",
    "ISOLatin3",
    "ISOLatin4",
    "ISOLatin5",
    "ISOLatin6",
    "ISOLatin7",
    "ISOLatin8",
    "ISOLatin9",
    "ISOLatinArabic",
    "ISOLatinCyrillic",
    "ISOLatinGreek",
    "ISOLatinHebrew",
    "KOI8_R",
    "MacArabic",
    "MacCentralEurRoman",
    "MacChineseSimp",
    "MacChineseTrad",
    "MacCroatian",
    "MacCyrillic",
    "MacDingbats",
    "MacGreek",
    "MacHebrew",
    "MacIcelandic",
    "MacJapanese",
    "MacKorean",
    "MacRoman",
    "MacRomanian",
    "MacSymbol",
    "MacThai",
    "MacTurkish",
    "WindowsANSI",
    "WindowsArabic",
    "WindowsBalticRim",
    "WindowsCyrillic",
    "WindowsGreek",
    "WindowsHebrew",
    "WindowsKoreanJohab",
    "WindowsLatin1",
    "WindowsLatin2",
    "WindowsLatin5",
    "WindowsVietnamese"
};

QStringList rowsOf(const QComboBox& box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i) out << box.itemText(i);
    return out;
}

// Keeps the text of the Box records, which are the program's internal reports; dialogs of another
// kind are passed over, so an empty result says nothing about them.
QStringList boxes() {
    QStringList out;
    for (const Plat::DialogRecord& r : Plat::dialogRecords())
        if (r.kind == Plat::DialogKind::Box) out << r.message;
    return out;
}

// prune reads an entry through two callables, one for the code and one for the internet name, so
// this pair is enough to give it tables made by hand.
struct Fake {
    quint32 code;
    QString inet;
};

}  // namespace

// Follows the table through its two states. Event_Opening appends 89 entries to EncodFich; the
// first CreerEncodPopup prunes them to the 67 of kRows, and later popups are filled from the
// pruned table. The last test calls EncodTable::prune directly.
class TestEncodTable : public QObject {
    Q_OBJECT
private slots:
    // TampTab is reached without an App, so it outlives the one a test creates; left filled, it
    // would carry the names of one test into the next.
    void init() {
        Plat::resetFakes();
        AppEncodings::TampTab().clear();  // as at the start of a run
    }

    // The table before pruning has 22 entries more than kRows. WindowsANSI stands at 78 here and
    // at 56 once pruned, WindowsVietnamese at 88 and then 66.
    void tableBuiltAtOpening() {
        App app;
        app.Event_Opening();
        QCOMPARE(Fncts::DefAppEncod, TextEncoding::utf8());
        QCOMPARE(app.EncodFich.size(), 89);
        QCOMPARE(app.EncodFich.at(0).name(), QStringLiteral("UTF8"));
        QCOMPARE(app.EncodFich.at(78).name(), QStringLiteral("WindowsANSI"));
        QCOMPARE(app.EncodFich.at(88).name(), QStringLiteral("WindowsVietnamese"));
        QVERIFY(boxes().isEmpty());
    }

    // A second build reports but still appends, hence 2 x 89 = 178 entries. The number in the
    // message is the last index found before appending, 88 for 89 entries, on the scale where -1
    // means empty.
    void secondBuildReports() {
        App app;
        app.Event_Opening();
        app.Event_Opening();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Error ! Please contact the authors.\nCreerEncodTab\n"
                                                     "EncodFich should be empty (-1), and has 88 items")});
        QCOMPARE(app.EncodFich.size(), 178);
    }

    // The first call prunes and fills, the second fills from the table already pruned; equal rows
    // in both boxes show that pruning is not applied twice with another result.
    void popupsListTheOfferedRows() {
        App app;
        app.Event_Opening();
        QComboBox src, dest;
        src.addItem(QStringLiteral("MacRoman"));  // the design-time rows go
        dest.addItem(QStringLiteral("ISO Latin1"));
        app.CreerEncodPopup(&src);
        app.CreerEncodPopup(&dest);
        QCOMPARE(rowsOf(src), kRows);
        QCOMPARE(rowsOf(dest), kRows);
        QCOMPARE(src.currentIndex(), -1);  // the preset load chooses the rows
        QCOMPARE(app.EncodFich.size(), kRows.size());
        for (int i = 0; i < kRows.size(); ++i) QCOMPARE(app.EncodFich.at(i).name(), kRows.at(i));
        QCOMPARE(AppEncodings::TampTab(), kRows);
        QVERIFY(boxes().isEmpty());
        // windows-1252 is offered twice: the later entry duplicates the one the program keeps
        QCOMPARE(app.EncodFich.at(63).code(), app.EncodFich.at(56).code());
    }

    // A null popup skips the filling, not the pruning. The call with a real box that follows must
    // find the pruned table in order and report nothing.
    void nilPopupStillPrunes() {
        App app;
        app.Event_Opening();
        app.CreerEncodPopup(nullptr);
        QCOMPARE(app.EncodFich.size(), kRows.size());
        QComboBox box;
        app.CreerEncodPopup(&box);
        QCOMPARE(rowsOf(box), kRows);
        QVERIFY(boxes().isEmpty());
    }

    // Without Event_Opening, EncodFich stays empty (last index -1) while TampTab still gets its 89
    // names (last index 88). The mismatch gives two reports, and the design-time row is gone
    // although nothing replaces it.
    void fillBeforeTableReports() {
        App app;
        QComboBox box;
        box.addItem(QStringLiteral("MacRoman"));
        app.CreerEncodPopup(&box);
        QCOMPARE(boxes(), (QStringList{
                              QStringLiteral("Error ! Please contact the authors. CreerEncodPopup\nEncodFich.LastIndex = -1\n"
                                             "TampTab.LastIndex = 88"),
                              QStringLiteral("Error ! Please contact the authors. CreerEncodPopup\nFin_iNbre = -1\n"
                                             "EncodFich.LastIndex = -1\nTampTab.LastIndex = 88")}));
        QCOMPARE(box.count(), 0);
    }

    // The pruning on tables the registry does not produce.
    void prune_data() {
        // The first three columns are parallel lists: index i of codes, inets and names describes
        // one entry. The fourth holds the names expected to remain, in order.
        QTest::addColumn<QList<quint32>>("codes");
        QTest::addColumn<QStringList>("inets");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("kept");
        // Entry 2 repeats code 1 of entry 0. The earlier one stays and C goes, although its
        // internet name and display name are its own.
        QTest::newRow("equal codes") << QList<quint32>{1, 2, 1, 3} << QStringList{"a", "b", "c", "d"}
                                     << QStringList{"A", "B", "C", "D"} << QStringList{"A", "B", "D"};
        QTest::newRow("internet name in another case") << QList<quint32>{1, 2} << QStringList{"x-Foo", "X-FOO"}
                                                       << QStringList{"A", "B"} << QStringList{"A"};
        QTest::newRow("display name in another case") << QList<quint32>{1, 2} << QStringList{"a", "b"}
                                                      << QStringList{"Foo", "FOO"} << QStringList{"Foo"};
        // An entry without an internet name goes wherever it stands: first, or two in a row at the
        // end, where a loop that steps forward after a removal would miss the second.
        QTest::newRow("empty internet names, anywhere") << QList<quint32>{1, 2, 3, 4} << QStringList{"", "b", "", ""}
                                                        << QStringList{"A", "B", "C", "D"} << QStringList{"B"};
        // B repeats the internet name of the first entry and C its code, yet both stay: duplicates
        // of the windows-1252 entry named WindowsANSI are spared.
        QTest::newRow("windows-1252 keeps its duplicates")
            << QList<quint32>{1280, 7, 1280} << QStringList{"windows-1252", "windows-1252", "x"}
            << QStringList{"WindowsANSI", "B", "C"} << QStringList{"WindowsANSI", "B", "C"};
        // The sparing depends on the name of the entry met first. Here that is Other, so the
        // WindowsANSI after it is dropped as an ordinary duplicate.
        QTest::newRow("no exception under another name")
            << QList<quint32>{1280, 1280} << QStringList{"windows-1252", "windows-1252"} << QStringList{"Other", "WindowsANSI"}
            << QStringList{"Other"};
    }

    void prune() {
        QFETCH(QList<quint32>, codes);
        QFETCH(QStringList, inets);
        QFETCH(QStringList, names);
        QFETCH(QStringList, kept);
        QList<Fake> table;
        for (int i = 0; i < codes.size(); ++i) table.append(Fake{codes.at(i), inets.at(i)});
        // prune takes the last index, not the count, and returns the new last index, shortening
        // the table and the names together. With "equal codes" it is given 3 for four entries,
        // keeps three and returns 2.
        const int n = EncodTable::prune(
            table, names, int(table.size()) - 1, [](const Fake& f) { return f.code; },
            [](const Fake& f) { return f.inet; });
        QCOMPARE(names, kept);
        QCOMPARE(table.size(), kept.size());
        QCOMPARE(n, int(kept.size()) - 1);
    }
};

ORV_TEST_MAIN(TestEncodTable)
#include "test_encodtable.moc"
