/*
 * Exercises the Fncts helpers, the volume setting of App and the picture accessors, mostly against
 * the fakes of Plat. A test queues answers or sets the fake clock, keys or failures, makes its
 * call, then reads the records Plat kept of dialogs, sounds and beeps. Before a test or data row
 * starts, init() resets the fakes and the two dialog flags. The budget of PlayT outlives that
 * reset, so tests that play sounds call freshBudget() first, which moves the clock far ahead
 * instead.
 */
#include <QApplication>
#include <QDir>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <stdexcept>

#include "app/app.h"
#include "app/fncts.h"
#include "app/paths.h"
#include "testmain.h"

using namespace Qt::StringLiterals;

namespace {

// Expected dialog messages are compared character by character, so a plain line feed in place of
// this pair would not match.
const QString kEol = u"\r\n"_s;

// Runs one of the three dialogs with a harmless set of arguments.
void openDialog(const QString& kind) {
    // Any kind other than "box" or "load" ends in the save dialog, so a misspelt kind opens that
    // one instead of failing.
    if (kind == u"box"_s)
        Fncts::MyDialogBox(u"m"_s, QString(), u"Ok"_s, QString(), QString(), 0);
    else if (kind == u"load"_s)
        Fncts::MyDialogLoad(QString(), u"t"_s, u"text_almost"_s);
    else
        Fncts::MyDialogSave(QString(), u"t"_s, u"text"_s, u"a.txt"_s);
}

// The rate limit keeps its state for the whole run: each case starts far enough after the
// previous one that the whole budget is back.
void freshBudget() {
    // The start only moves forward: 1,000,000 on the first call, 2,000,000 on the second. The
    // longest advance made by a test is 60,000 ticks, so a new case cannot begin before the last
    // play of an earlier one.
    static qint64 base = 0;
    base += 1'000'000;
    Plat::setFakeTicks(base);
    // A failure switch left on, or records left over from before, would falsify the counts that
    // the caller checks next.
    Plat::setFakeSoundFailure(false);
    Plat::clearSoundRecords();
}

// Nothing in the loop moves the fake clock, so the calls form a burst on a single tick and no
// budget comes back between them.
void play(int times, Fncts::Sound* snd) {
    for (int i = 0; i < times; ++i) Fncts::PlayT(snd, true);
}

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the rows for the slot of
// the same name, which then runs once per row and reads its values with QFETCH, so column names
// and types must agree between the two.
class TestFncts : public QObject {
    Q_OBJECT
private slots:
    void init() {
        Plat::resetFakes();
        // These flags are shared by the whole program, and a failed check leaves its test at once.
        // Setting the idle state here keeps a flag left behind by one case from reaching the next.
        Fncts::DrapMenu = true;
        Fncts::DrapDiagBox = false;
    }

    // ---- Message dialog -------------------------------------------------------------------

    void myDialogBox_data() {
        // "pressed" is the answer queued for the dialog and "result" is what MyDialogBox must
        // return: 1, 2 and 3 for the captions in their order, 0 when the dialog is closed without
        // a button.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("result");
        const QStringList one{u"Ok"_s, QString(), QString()};
        const QStringList three{u"Oui"_s, u"Non"_s, u"Autre"_s};
        // Message and explanation are joined with a line holding one space between them: "A" and
        // "B" become "A", " ", "B" on three lines. With one of the two empty, the other stands
        // alone without the separator.
        QTest::newRow("message and explanation") << u"A"_s << u"B"_s << one << 0 << 1
                                                 << u"A"_s + kEol + u" "_s + kEol + u"B"_s << 1;
        QTest::newRow("explanation alone") << QString() << u"B"_s << one << 1 << 1 << u"B"_s << 1;
        QTest::newRow("message alone") << u"A"_s << QString() << one << 3 << 1 << u"A"_s << 1;
        // With both texts empty the dialog still gets a single space, not an empty string.
        QTest::newRow("nothing to say") << QString() << QString() << one << 0 << 1 << u" "_s << 1;
        QTest::newRow("cancel") << u"A"_s << QString() << three << 2 << 2 << u"A"_s << 2;
        QTest::newRow("alternate") << u"A"_s << QString() << three << 2 << 3 << u"A"_s << 3;
        QTest::newRow("closed without a button") << u"A"_s << QString() << three << 0 << 0 << u"A"_s << 0;
        QTest::newRow("no icon") << u"A"_s << QString() << one << -1 << 1 << u"A"_s << 1;
    }
    void myDialogBox() {
        QFETCH(QString, message);
        QFETCH(QString, explanation);
        QFETCH(QStringList, captions);
        QFETCH(int, icon);
        QFETCH(int, pressed);
        QFETCH(QString, shown);
        QFETCH(int, result);
        // The answer must be waiting before the call, because MyDialogBox opens the dialog and
        // returns its answer in one go.
        Plat::queueDialogAnswer(pressed);
        QCOMPARE(Fncts::MyDialogBox(message, explanation, captions[0], captions[1], captions[2], icon),
                 result);
        const auto recs = Plat::dialogRecords();
        // Checking the count first also protects the index: a failed QCOMPARE returns before
        // recs[0] is read from an empty list.
        QCOMPARE(recs.size(), 1);
        QCOMPARE(recs[0].kind, Plat::DialogKind::Message);
        QCOMPARE(recs[0].message, shown);
        // The whole text goes in the main text; the platform's explanation stays empty.
        QCOMPARE(recs[0].explanation, QString());
        // The three captions arrive in the order given, and empty ones are passed on as empty
        // instead of being dropped.
        QCOMPARE(recs[0].buttons, captions);
        QCOMPARE(recs[0].icon, icon);
    }

    // An empty first caption does not stop the dialog. A report of kind Box comes first, quoting
    // the empty caption between apostrophes, then the requested dialog opens and the result is 1
    // as usual.
    void emptyActionCaptionIsReportedThenShown() {
        Plat::queueDialogAnswer(1);
        QCOMPARE(Fncts::MyDialogBox(u"A"_s, QString(), QString(), QString(), QString(), 0), 1);
        const auto recs = Plat::dialogRecords();
        QCOMPARE(recs.size(), 2);
        QCOMPARE(recs[0].kind, Plat::DialogKind::Box);
        QCOMPARE(recs[0].message, u"Error !"_s + kEol + u"Please contact the authors."_s + kEol +
                                      u"My DialogBox, BtnAct = ''"_s);
        QCOMPARE(recs[1].kind, Plat::DialogKind::Message);
    }

    // ---- Flags around every dialog --------------------------------------------------------

    void flagsHeldWhileOpenAndPutBack_data() {
        // Three kinds, two starting states and two outcomes give 12 rows, named like "box, idle"
        // or "save, busy, dialog throws".
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("idleBefore");
        QTest::addColumn<bool>("throws");
        for (const QString& kind : {u"box"_s, u"load"_s, u"save"_s})
            for (bool idle : {true, false})
                for (bool throws : {false, true})
                    QTest::addRow("%s, %s%s", qPrintable(kind), idle ? "idle" : "busy",
                                  throws ? ", dialog throws" : "")
                        << kind << idle << throws;
    }
    void flagsHeldWhileOpenAndPutBack() {
        QFETCH(QString, kind);
        QFETCH(bool, idleBefore);
        QFETCH(bool, throws);
        Fncts::DrapMenu = idleBefore;
        // Both start at the opposite of what is expected, so the checks below fail if the hook
        // never runs.
        bool menuDuring = true, diagDuring = false;
        // The hook runs while the dialog is open, the only moment at which the temporary flag
        // values can be seen from outside.
        Plat::setDialogHook([&](const Plat::DialogRecord&) {
            menuDuring = Fncts::DrapMenu;
            diagDuring = Fncts::DrapDiagBox;
            if (throws) throw std::runtime_error("dialog failed");
        });
        // The exception has to travel through the dialog function up to the caller, and the flags
        // must be put back on that path too, not just on a normal return.
        if (throws)
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, openDialog(kind));
        else
            openDialog(kind);
        // The hook refers to local variables of this function, so it is taken off before the
        // checks, which return early when one fails.
        Plat::setDialogHook(nullptr);
        QVERIFY(!menuDuring);
        QVERIFY(diagDuring);
        // The earlier value must come back, not simply true: in the "busy" rows DrapMenu was false
        // before the call and has to be false after it.
        QCOMPARE(Fncts::DrapMenu.load(), idleBefore);
        QVERIFY(!Fncts::DrapDiagBox);
    }

    // ---- File dialogs ---------------------------------------------------------------------

    void fileDialogsStartFolderAndFilter_data() {
        QTest::addColumn<QString>("initial");   // relative to a temporary folder; "-" for none
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("startIn");   // relative to the temporary folder; "docs", "app"
        QTest::addColumn<QStringList>("extensions");
        // The order of the extensions counts, since the lists are compared as a whole.
        // "text_almost" stands for these five, "text" for .txt alone, and "any" gives an empty
        // list.
        const QStringList quasi{u".txt"_s, u".csv"_s, u".html"_s, u".htm"_s, u".xml"_s};
        QTest::newRow("a folder") << u"sub"_s << u"text_almost"_s << u"sub"_s << quasi;
        // A file as starting point is reduced to its folder. For the save dialog its name is
        // dropped as well, in favour of the proposed one.
        QTest::newRow("a file") << u"sub/f.txt"_s << u"any"_s << u"sub"_s << QStringList();
        QTest::newRow("none") << u"-"_s << u"text"_s << u"docs"_s << QStringList{u".txt"_s};
        // A folder that is not there would be offered as the file's name.
        QTest::newRow("none, no documents folder") << u"-"_s << u"text"_s << u"app"_s << QStringList{u".txt"_s};
    }
    void fileDialogsStartFolderAndFilter() {
        QFETCH(QString, initial);
        QFETCH(QString, filter);
        QFETCH(QString, startIn);
        QFETCH(QStringList, extensions);
        QTemporaryDir tmp;
        QVERIFY(QDir(tmp.path()).mkpath(u"sub"_s));
        QFile f(tmp.filePath(u"sub/f.txt"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // A dash in the row becomes a null string here, which is how the dialog functions are told
        // that there is no starting point.
        const QString init = initial == u"-"_s ? QString() : tmp.filePath(initial);
        // A home folder of the test's own, with a documents folder or without one.
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", tmp.filePath(u"home"_s).toLocal8Bit());
        // Runs on every way out, failed checks included. As it is declared after tmp it is
        // destroyed first, so HOME no longer points into the temporary folder when that folder is
        // removed.
        const auto restoreHome = qScopeGuard([home] { qputenv("HOME", home); });
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Confirms that the lookup followed the new HOME. Without this check the next step could
        // create a folder outside the temporary one.
        QVERIFY(docs.startsWith(tmp.path()));
        // The folder is made for the "docs" row only. In the "app" row it stays absent, and the
        // dialogs are expected to start in RetDossCetApp() instead.
        if (startIn == u"docs"_s) QVERIFY(QDir().mkpath(docs));
        const QString start = startIn == u"docs"_s ? docs
                              : startIn == u"app"_s ? Fncts::RetDossCetApp()
                                                    : tmp.filePath(startIn);

        // One answer serves two dialogs: the load dialog takes it, and the save dialog finds none
        // and returns an empty string.
        Plat::queueFileAnswer(u"/chosen/in.txt"_s);
        QCOMPARE(Fncts::MyDialogLoad(init, u"Ouvrir"_s, filter), u"/chosen/in.txt"_s);
        QCOMPARE(Fncts::MyDialogSave(init, u"Enregistrer"_s, filter, u"Nom proposé.txt"_s), QString());
        const auto recs = Plat::dialogRecords();
        QCOMPARE(recs.size(), 2);
        QCOMPARE(recs[0].kind, Plat::DialogKind::Open);
        QCOMPARE(recs[0].title, u"Ouvrir"_s);
        QCOMPARE(recs[0].path, start);
        QCOMPARE(recs[0].filter, extensions);
        QCOMPARE(recs[1].kind, Plat::DialogKind::Save);
        QCOMPARE(recs[1].title, u"Enregistrer"_s);
        // The save dialog gets folder and proposed name as one path, accents kept, while the load
        // dialog gets the folder alone.
        QCOMPARE(recs[1].path, start + u"/Nom proposé.txt"_s);
        QCOMPARE(recs[1].filter, extensions);
    }

    // ---- Beeps and pauses -----------------------------------------------------------------

    void beepNbT_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<int>("ticks");
        QTest::newRow("none") << 0 << 0 << 0;
        QTest::newRow("negative") << -2 << 0 << 0;
        QTest::newRow("one, no wait") << 1 << 1 << 0;
        // The waits lie between the beeps: three beeps have two gaps, 20 ticks together, and
        // nothing follows the last beep, as the row with one beep and 0 ticks shows.
        QTest::newRow("three, two waits") << 3 << 3 << 20;
    }
    void beepNbT() {
        QFETCH(int, count);
        QFETCH(int, beeps);
        QFETCH(int, ticks);
        Plat::setFakeTicks(500);
        Fncts::BeepNbT(count);
        QCOMPARE(Plat::beepCount(), beeps);
        // The pauses move the fake clock themselves, so the time spent can be read from it: 500
        // becomes 520 for three beeps. The cast is there because QCOMPARE wants the same type on
        // both sides.
        QCOMPARE(Plat::ticks(), qint64(500 + ticks));
    }

    // A pause of 0 must not move the clock at all. A pause of 10 from tick 7 must reach at least
    // 17, and going beyond is allowed.
    void pauseWaitsAtLeastItsTicks() {
        Plat::setFakeTicks(7);
        Fncts::Pause(0);
        QCOMPARE(Plat::ticks(), qint64(7));
        Fncts::Pause(10);
        QVERIFY(Plat::ticks() >= 17);
    }

    // ---- Sounds ---------------------------------------------------------------------------

    void soundsAreFoundOnceAndKept() {
        Fncts::Sound* bop = x_Bop::Bop();
        QVERIFY(bop);
        // The same pointer comes back on a second call, so callers share one object, and a change
        // to its Volume is seen by them all.
        QCOMPARE(x_Bop::Bop(), bop);
        QCOMPARE(bop->Resource(), u":/Bop.wav"_s);
        QVERIFY(x_Zoum::Zoum());
        QVERIFY(x_Pouet::Pouet());
    }

    // Gap after a full burst of 50 accepted plays, and how many of a second burst pass.
    void playTRateLimit_data() {
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("accepted");
        // One play comes back per 12 whole ticks, rounded down: 23 ticks give 1, and 599 give 49
        // because 49 x 12 is 588 and the 50th needs 600.
        QTest::newRow("no time") << 0 << 0;
        QTest::newRow("11 ticks") << 11 << 0;
        QTest::newRow("12 ticks") << 12 << 1;
        QTest::newRow("23 ticks") << 23 << 1;
        QTest::newRow("24 ticks") << 24 << 2;
        QTest::newRow("599 ticks") << 599 << 49;
        QTest::newRow("600 ticks") << 600 << 50;
        // 60000 / 12 would be 5000 plays, but the budget never grows beyond 50.
        QTest::newRow("long silence") << 60000 << 50;
    }
    void playTRateLimit() {
        QFETCH(int, gap);
        QFETCH(int, accepted);
        freshBudget();
        Fncts::Sound snd(u":/Bop.wav"_s);
        // The first 50 calls use up the budget on one tick and the 51st is refused without leaving
        // a record.
        play(51, &snd);
        QCOMPARE(Plat::soundRecords().size(), 50);
        Plat::clearSoundRecords();
        Plat::advanceFakeTicks(gap);
        // Sixty calls are more than the budget can hold, so the upper limit of 50 shows in the
        // count.
        play(60, &snd);
        QCOMPARE(Plat::soundRecords().size(), accepted);
    }

    // Time is counted from the last accepted play. The try after 11 ticks is refused, and the one
    // 2 ticks later passes since 13 is at least 12. If the refusal had restarted the count, only 2
    // ticks would be there. The total is 50 + 1 = 51.
    void playTRefusedPlayKeepsLastTick() {
        freshBudget();
        Fncts::Sound snd(u":/Bop.wav"_s);
        play(50, &snd);
        Plat::advanceFakeTicks(11);
        play(1, &snd);
        Plat::advanceFakeTicks(2);  // 13 ticks after the last accepted play
        play(1, &snd);
        QCOMPARE(Plat::soundRecords().size(), 51);
    }

    // A null sound costs as much as a real one, though it leaves no record: 49 null plays leave 1
    // of 50, so just one of the two real plays is recorded.
    void playTChargesNoSound() {
        freshBudget();
        Fncts::Sound snd(u":/Bop.wav"_s);
        play(49, nullptr);
        play(2, &snd);
        QCOMPARE(Plat::soundRecords().size(), 1);
    }

    void playTFailureDelaysBudget() {
        freshBudget();
        Fncts::Sound snd(u":/Bop.wav"_s);
        play(49, nullptr);
        Plat::setFakeSoundFailure(true);
        play(1, &snd);  // the 50th play fails: no budget comes back for 120 ticks
        Plat::setFakeSoundFailure(false);
        // Only the time past the 120 ticks counts. At 130 that is 10 ticks, short of the 12 a play
        // needs; 2 ticks later it is 12 and one play passes. The count of 0 in between shows that
        // the failed play left no record either.
        Plat::advanceFakeTicks(130);
        play(1, &snd);
        QCOMPARE(Plat::soundRecords().size(), 0);
        Plat::advanceFakeTicks(2);
        play(1, &snd);
        QCOMPARE(Plat::soundRecords().size(), 1);
    }

    void defVolSon_data() {
        QTest::addColumn<int>("volume");
        QTest::addColumn<bool>("set");
        QTest::addColumn<int>("result");
        // The range is 0 to 100, both ends included, and a value outside it is replaced by 80
        // instead of being cut to the nearest end.
        QTest::newRow("above range") << 101 << true << 80;
        QTest::newRow("below range") << -1 << true << 80;
        QTest::newRow("silent") << 0 << true << 0;
        QTest::newRow("loudest") << 100 << true << 100;
        // When "set" is false the number passed is ignored, and the value stored just before, 33,
        // comes back.
        QTest::newRow("only read") << 55 << false << 33;
    }
    void defVolSon() {
        QFETCH(int, volume);
        QFETCH(bool, set);
        QFETCH(int, result);
        App app;
        // Starts from 33, a value that differs from 80 and from the other expected settings, so a
        // call that changes nothing cannot pass for one that does.
        QCOMPARE(app.DefVolSon(33, true), 33);
        QCOMPARE(app.DefVolSon(volume, set), result);
        // Reads the stored value back. The -1 is out of range but has no effect, because nothing
        // is set by this call.
        QCOMPARE(app.DefVolSon(-1, false), result);
        // The setting must reach the three shared sound objects, and below it must also reach the
        // platform when one is played.
        for (Fncts::Sound* s : {x_Bop::Bop(), x_Zoum::Zoum(), x_Pouet::Pouet()}) QCOMPARE(s->Volume, result);
        freshBudget();
        Fncts::PlayT(x_Zoum::Zoum(), true);
        QCOMPARE(Plat::soundRecords().value(0).volume, result);
    }

    void picturesLoadAtTheirDesignSize_data() {
        QTest::addColumn<QPixmap>("picture");
        QTest::addColumn<QSize>("size");
        QTest::newRow("PtitPointVert") << x_PtitPointVert::PtitPointVert() << QSize(12, 12);
        QTest::newRow("PtitPointJaune") << x_PtitPointJaune::PtitPointJaune() << QSize(12, 12);
        QTest::newRow("PtitPointGris") << x_PtitPointGris::PtitPointGris() << QSize(12, 12);
        QTest::newRow("DragDrop_128") << x_DragDrop_128::DragDrop_128() << QSize(128, 128);
        QTest::newRow("IconApp_128") << x_IconApp_128::IconApp_128() << QSize(128, 128);
        QTest::newRow("Kalvo_Logo_Lm") << x_Kalvo_Logo_Lm::Kalvo_Logo_Lm() << QSize(148, 22);
        QTest::newRow("Kalvo_Logo_Dm") << x_Kalvo_Logo_Dm::Kalvo_Logo_Dm() << QSize(148, 22);
    }
    void picturesLoadAtTheirDesignSize() {
        QFETCH(QPixmap, picture);
        QFETCH(QSize, size);
        QVERIFY(!picture.isNull());
        // The size is divided by the pixel ratio of the picture: 24 x 24 pixels at ratio 2 count
        // as 12 x 12. A denser picture therefore passes as long as it is drawn at the same size.
        QCOMPARE(picture.deviceIndependentSize().toSize(), size);
    }

    // ---- Text clean-up and small utilities --------------------------------------------------

    void purgeTexte_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("remove");
        QTest::addColumn<QString>("collapse");
        QTest::addColumn<bool>("trim");
        QTest::addColumn<bool>("removeEol");
        QTest::addColumn<QString>("expected");
        const QString tab = u"\t"_s;
        const QString nul(QChar(u'\0'));
        // The bell and NUL characters go although no argument names them. The tab goes because it
        // is in the removal set, and the line ending because removeEol is true.
        QTest::newRow("usual arguments") << u"x\ty\r\nz\u0007"_s + nul << -1 << tab << QString() << false
                                         << true << u"xyz"_s;
        QTest::newRow("collapse and trim") << u"  a   b  "_s << 0 << QString() << u" "_s << true << false
                                           << u"a b"_s;
        // The cut comes after trimming, so the space that ends up last in "a " is not trimmed
        // away.
        QTest::newRow("cut after trim") << u"a b"_s << 2 << QString() << u" "_s << true << false << u"a "_s;
        QTest::newRow("cut") << u"abcdef"_s << 3 << QString() << QString() << false << false << u"abc"_s;
        QTest::newRow("no limit, 0") << u"abcdef"_s << 0 << QString() << QString() << false << false
                                     << u"abcdef"_s;
        QTest::newRow("no limit, -1") << u"abcdef"_s << -1 << QString() << QString() << false << false
                                      << u"abcdef"_s;
        QTest::newRow("line endings and tab kept") << u"a\tb\r\nc"_s << -1 << QString() << QString() << false
                                                   << false << u"a\tb\r\nc"_s;
        QTest::newRow("empty") << QString() << -1 << tab << QString() << false << true << QString();
        QTest::newRow("only NUL") << nul + nul << -1 << tab << QString() << false << true << QString();
        // Characters from U+007F to U+009F are not treated as control characters to remove; only
        // those given in the removal set would go.
        QTest::newRow("DEL and C1 stay") << u"a\u007F\u0085\u009Fb"_s << -1 << tab << QString() << false
                                         << true << u"a\u007F\u0085\u009Fb"_s;
        QTest::newRow("further letter, both cases") << u"axXb"_s << -1 << u"x"_s << QString() << false
                                                    << false << u"ab"_s;
        QTest::newRow("collapse ignores case") << u"aAb"_s << -1 << QString() << u"a"_s << false << false
                                               << u"ab"_s;
        // Trimming takes its characters from the collapse set, here "a" in both cases, and not
        // from white space in general. With an empty set, as in the next row, it leaves the text
        // alone.
        QTest::newRow("trim ignores case") << u"Abca"_s << -1 << QString() << u"a"_s << true << false
                                           << u"bc"_s;
        QTest::newRow("trim without collapse set") << u"  a "_s << -1 << QString() << QString() << true
                                                   << false << u"  a "_s;
        // Removal comes first, so no tab is left to collapse. The other way round would not show
        // in "ab", but a run kept as one tab would.
        QTest::newRow("removed before collapsing") << u"a\t\tb"_s << -1 << tab << tab << true << false
                                                   << u"ab"_s;
        QTest::newRow("cut counts characters") << u"éèê"_s << 2 << QString() << QString() << false << false
                                               << u"éè"_s;
        // The limit counts whole characters, not UTF-16 units: the first one takes two units, yet
        // a limit of 1 keeps it complete.
        QTest::newRow("cut keeps a wide character whole") << u"😀😀x"_s << 1 << QString() << QString()
                                                          << false << false << u"😀"_s;
        QTest::newRow("wide character removed") << u"a😀b"_s << -1 << u"😀"_s << QString() << false << false
                                                << u"ab"_s;
    }
    void purgeTexte() {
        QFETCH(QString, text);
        QFETCH(int, maxLength);
        QFETCH(QString, remove);
        QFETCH(QString, collapse);
        QFETCH(bool, trim);
        QFETCH(bool, removeEol);
        QFETCH(QString, expected);
        QCOMPARE(Fncts::PurgeTexte(text, maxLength, remove, collapse, trim, removeEol), expected);
    }

    void menuLabEt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("reported");
        // Kinds 0, 1 and 3 convert both ways and kind 2 only when escaping. Any other kind tried
        // here returns the text unchanged and is reported in a dialog.
        QTest::newRow("escape doubled") << u"a&&b"_s << true << 3 << u"a&&&&b"_s << false;
        QTest::newRow("escape, kind 2") << u"a&b"_s << true << 2 << u"a&&b"_s << false;
        QTest::newRow("unescape, kind 0") << u"a&&b"_s << false << 0 << u"a&b"_s << false;
        QTest::newRow("unescape, kind 1") << u"a&&b"_s << false << 1 << u"a&b"_s << false;
        // Pairs are replaced from left to right: the first two become one and the third has no
        // partner, so it stays, which gives "&&".
        QTest::newRow("unescape three") << u"&&&"_s << false << 3 << u"&&"_s << false;
        QTest::newRow("unescape four") << u"&&&&"_s << false << 3 << u"&&"_s << false;
        QTest::newRow("unescape, kind 2 leaves it") << u"a&&b"_s << false << 2 << u"a&&b"_s << false;
        QTest::newRow("kind 4") << u"a&b"_s << true << 4 << u"a&b"_s << true;
        QTest::newRow("kind -1") << u"a&&b"_s << false << -1 << u"a&&b"_s << true;
    }
    void menuLabEt() {
        QFETCH(QString, text);
        QFETCH(bool, escape);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        QFETCH(bool, reported);
        QCOMPARE(Fncts::MenuLabEt(text, escape, kind), expected);
        const auto recs = Plat::dialogRecords();
        QCOMPARE(recs.size(), reported ? 1 : 0);
        if (reported)
            QCOMPARE(recs[0].message, u"Error !"_s + kEol + u"Please contact the authors."_s + kEol +
                                          u"MenuLabEt, CeTypObj = "_s + QString::number(kind));
    }

    void escapeThenUnescapeGivesTheTextBack() {
        // Kind 2 is left out because it does not unescape, so its text would come back still
        // doubled. The sample has a single, a double and a final ampersand.
        for (int kind : {0, 1, 3}) {
            const QString t = u"R&D && co &"_s;
            QCOMPARE(Fncts::MenuLabEt(Fncts::MenuLabEt(t, true, kind), false, kind), t);
        }
    }

    void buildDescriptionAndControlKey() {
        QCOMPARE(Fncts::TypeCompil(), u"Linux 64-bit (Kalvo2024r1.1)"_s);
        // Only the second of the three fake keys decides: it alone gives true, and the other two
        // together give false.
        Plat::setFakeKeys(false, true, false);
        QVERIFY(Fncts::KbAsyncShCutKey());
        Plat::setFakeKeys(true, false, true);
        QVERIFY(!Fncts::KbAsyncShCutKey());
    }
};

// The .moc include that follows holds the meta-object code for the class above. It is needed
// because Q_OBJECT stands in a .cpp file; without it the program does not link.
ORV_TEST_MAIN(TestFncts)
#include "test_fncts.moc"
