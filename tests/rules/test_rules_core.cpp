// The rule list as plain data: file format, reading, check, sort, nesting, placeholders.
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <deque>

#include "rules/placeholders.h"
#include "rules/rulecheck.h"
#include "rules/rulefile.h"
#include "rules/ruleorder.h"
#include "testmain.h"

using namespace Rules;

namespace {

// Gives the table rows a real QByteArray: QTest turns a bare literal streamed with << into a
// QString, which would not fit a QByteArray column. The text ends at the first NUL, so a row
// cannot hold one.
QByteArray b(const char* s) {
    return QByteArray(s);
}

// The check as the rules state it, row by row with RemoveAt: the reference the hashed
// check must agree with.
struct Scripted {
    // Answers are taken from the front, one per question of whatever kind. Once they run out
    // next() gives 0, an answer that none of the questions accepts.
    std::deque<int> answers;
    std::deque<bool> alts;
    // Log of the questions in call order with their texts. Two runs that end with equal lists but
    // asked differently still differ here.
    QStringList asked;
    int next() {
        if (answers.empty()) return 0;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    // Each call uses up one entry, so the number of calls matters too: a check that asks for Alt
    // once too often shifts all later entries and drifts away from the reference.
    bool alt() {
        if (alts.empty()) return false;
        const bool a = alts.front();
        alts.pop_front();
        return a;
    }
    // The lambdas hold this, so the Scripted object must outlive the returned questions and stay
    // where it is while they are in use.
    CheckQuestions questions() {
        CheckQuestions q;
        q.identical = [this](const QString& s) {
            asked << QStringLiteral("I:") + s;
            return next();
        };
        q.duplicate = [this](const QString& s, const QString& a, const QString& bb) {
            asked << QStringLiteral("D:%1|%2|%3").arg(s, a, bb);
            return next();
        };
        // Loops are logged as L and plain chains as C, so the loop flag is compared along with the
        // texts.
        q.chain = [this](const QString& ri, const QString& pi, const QString& r, bool loop) {
            asked << QStringLiteral("%1:%2|%3|%4").arg(loop ? u8"L" : u8"C", ri, pi, r);
            return next();
        };
        q.altHeld = [this] { return alt(); };
        q.unknownAnswer = [this] { asked << QStringLiteral("?"); };
        return q;
    }
};

// Edits the three lists in place and compares each row with the kept rows above it, quadratic but
// easy to follow. The lists must have equal length and hold at least row 0; fin is the last index
// to look at.
CheckOutcome referenceCheck(QList<bool>& d, QStringList& s, QStringList& r, int fin, bool questions,
                            const CheckQuestions& q) {
    CheckOutcome out;
    const auto eq = [](const QString& x, const QString& y) { return x.compare(y, Qt::CaseInsensitive) == 0; };
    // Row 0 is purged too, but without setting changed, and it is neither removed nor compared
    // with the rules.
    s[0] = purgeRuleText(s[0]);
    r[0] = purgeRuleText(r[0]);
    // Shrinks with each removal. Rows beyond fin slide down but are not examined.
    int last = fin;
    int j = 1;
    while (j <= last) {
        const QString S = purgeRuleText(s[j]);
        const QString R = purgeRuleText(r[j]);
        // Set before any removal is decided, so a search text of a single TAB counts both as a
        // change and as a removed empty row.
        if (S != s[j] || R != r[j]) out.changed = true;
        bool removeJ = false;
        int removeI = -1;
        // Needs no question: rows with an empty search text go even when questions are off or have
        // been switched off on the way.
        if (S.isEmpty()) {
            removeJ = true;
            out.removedEmpty = true;
        } else if (questions) {
            // Exact comparison, unlike eq: a rule from a to A is not identical and goes on to the
            // comparison with earlier rows. An identical rule that is kept skips that comparison.
            if (S == R) {
                removeJ = q.identical(S) == 2;
                // Alt is read after the answer, so the answer just given still counts. From the
                // next row on nothing more is asked, while purging and the removal of empty rows
                // continue.
                if (q.altHeld()) questions = false;
            } else {
                // Starts at 1 to leave out row 0. The rows above j are already purged, so s[i] and
                // r[i] can be compared as they stand.
                for (int i = 1; i < j; ++i) {
                    int a = -1;
                    // Comes before the chain test, so an earlier row whose two texts both match S
                    // is reported as a duplicate and not as a chain.
                    if (eq(S, s[i])) {
                        a = q.duplicate(S, r[i], R);
                        // Answer 2 drops the later row. Answer 3 also drops it but first hands its
                        // replacement to the earlier one: a to x, then a to y, leaves a to y at
                        // the earlier position. Answer 1 keeps both and goes on to the next i.
                        if (a == 2)
                            removeJ = true;
                        else if (a == 3) {
                            r[i] = R;
                            removeJ = true;
                        }
                    } else if (eq(S, r[i])) {
                        // A chain is a to b followed by b to c; it is a loop when the later rule
                        // leads back, as in a to b followed by b to a. On answer 2 the chain is
                        // merged into a to c in row i, while a loop loses both rows.
                        const bool loop = eq(s[i], R);
                        a = q.chain(s[i], r[i], R, loop);
                        if (a == 2) {
                            removeJ = true;
                            if (loop)
                                removeI = i;
                            else
                                r[i] = R;
                        }
                    } else {
                        continue;
                    }
                    // Reached by 0 and, for a chain, by 3. The row is then treated as if it were
                    // kept, and the comparison goes on with the next i.
                    if (a != 1 && !removeJ) q.unknownAnswer();
                    // Asked after each finding, even when the row is about to go. Leaving the loop
                    // here does not cancel that removal, since removeJ is acted on further down.
                    if (q.altHeld()) {
                        questions = false;
                        break;
                    }
                    if (removeJ) break;
                }
            }
        }
        // j stays put after a removal, because the next row has moved into its place; advancing
        // would skip that row.
        if (removeJ) {
            d.removeAt(j);
            s.removeAt(j);
            r.removeAt(j);
            --last;
            // Row j goes first, so that the smaller index removeI is still valid. The second
            // removal moves the rows down once more, hence --j. With i = 1, j = 3 and last = 5,
            // the row once at 4 ends at 2, where j now points, and last is 3.
            if (removeI >= 0) {
                d.removeAt(removeI);
                s.removeAt(removeI);
                r.removeAt(removeI);
                --last;
                --j;
            }
        } else {
            // The purged texts are stored just for rows that stay; until here the list still held
            // the raw ones.
            s[j] = S;
            r[j] = R;
            ++j;
        }
    }
    return out;
}

}  // namespace

// QtTest finds the tests through the private slots and pairs each one with its table by name: a
// slot called x is run once per row of x_data. Renaming one without the other breaks the pair.
class TestRulesCore : public QObject {
    Q_OBJECT
private slots:
    void fileFormatRoundTrip();
    void splitLines_data();
    void splitLines();
    void splitLinesAcrossReads();
    void readLimits();
    void parseLines_data();
    void parseLines();
    void buildList_data();
    void buildList();
    void purge_data();
    void purge();
    void checkWithoutQuestions();
    void checkMatchesReference();
    void sort_data();
    void sort();
    void nesting_data();
    void nesting();
    void nestingMatchesPairTest();
    void nestingCacheFollowsChanges();
    void placeholders_data();
    void placeholders();
    void placeholderFieldRule_data();
    void placeholderFieldRule();
};

void TestRulesCore::fileFormatRoundTrip() {
    // Row 0 is off here because it is not written to the file: reading puts a fresh encoding row
    // in front, and that one is disabled. With true the comparison of the flags below would fail.
    const QList<bool> d{false, true, false, true};
    const QStringList s{u8"Encod Src", u8"œ", u8"   ", u8"a#↩︎#b"};
    const QStringList r{u8"Encod Dest", u8"oe", u8"😀é", u8""};
    const QByteArray bytes = formatRuleFile(d, s, r, 3);
    // Rows 1 to 3 as written: flag, TAB, search, TAB, replacement, CR LF, in UTF-8 without a BOM.
    // A search of spaces is kept, and an empty replacement still leaves its TAB.
    QCOMPARE(bytes, QByteArray("True\t\xC5\x93\toe\r\nFalse\t   \t\xF0\x9F\x98\x80\xC3\xA9\r\n"
                               "True\ta#\xE2\x86\xA9\xEF\xB8\x8E#b\t\r\n"));
    const LinesRead lines = splitTextLines(bytes, kMaxLastIndex + 1);
    const BuiltList back = buildRuleList(parseRuleLines(lines.lines), lines.overLimit);
    QVERIFY(!back.truncated);
    QCOMPARE(back.rows.drap, d);  // the encoding row comes back disabled
    QCOMPARE(back.rows.rech, s);
    QCOMPARE(back.rows.repl, r);
    QCOMPARE(formatRuleFile(back.rows.drap, back.rows.rech, back.rows.repl, 3), bytes);
    // With last index 0 there is no rule to write, and the encoding row alone gives an empty file.
    QCOMPARE(formatRuleFile({true}, {u8"x"}, {u8"y"}, 0), QByteArray());
}

void TestRulesCore::splitLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    // No bytes give no lines, not one empty line. In the same way a final line end closes the last
    // line without opening another.
    QTest::newRow("empty") << b("") << QStringList{};
    QTest::newRow("LF") << b("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("CR") << b("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("CR LF") << b("a\r\nb\r\n") << QStringList{"a", "b"};
    // CR LF is one end, so the CR after it closes an empty line. The last line counts even without
    // an end.
    QTest::newRow("mixed, no end") << b("a\r\n\rb\nc") << QStringList{"a", "", "b", "c"};
    QTest::newRow("LF CR is two ends") << b("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("BOM skipped") << b("\xEF\xBB\xBFTrue\ta") << QStringList{"True\ta"};
    QTest::newRow("BOM alone") << b("\xEF\xBB\xBF") << QStringList{};
    // Past the first bytes of the input the same three bytes are an ordinary character and stay in
    // the text as U+FEFF.
    QTest::newRow("BOM only at the start")
        << b("x\n\xEF\xBB\xBFy") << QStringList{"x", QChar(0xFEFF) + QStringLiteral("y")};
    // Invalid bytes vanish without a U+FFFD in their place. The literal is cut into pieces because
    // a hex escape takes in all hex digits that follow, so the b and c would become part of the
    // byte before them.
    QTest::newRow("lone continuation and bad lead") << b("a\x80"
                                                         "b\xC0\xAF"
                                                         "c\xF5z")
                                                    << QStringList{"abcz"};
    QTest::newRow("truncated sequences drop as one") << b("\xE2\x82"
                                                          "x\xF0\x9F\x98"
                                                          "y\xE2")
                                                     << QStringList{"xy"};
    // ED A0 80 would decode to U+D800 and F4 90 80 80 to U+110000. Both have the shape of UTF-8
    // but are not valid characters, so the whole sequence is dropped.
    QTest::newRow("surrogate and beyond U+10FFFF") << b("\xED\xA0\x80"
                                                        "a\xF4\x90\x80\x80"
                                                        "b")
                                                   << QStringList{"ab"};
    QTest::newRow("valid multi-byte kept")
        << b("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80") << QStringList{u8"é€😀"};
}

void TestRulesCore::splitLines() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    // The limit of 100 is well above the line count of each row, so overLimit must stay false.
    const LinesRead r = splitTextLines(bytes, 100);
    QCOMPARE(r.lines, lines);
    QVERIFY(!r.overLimit);
}

void TestRulesCore::splitLinesAcrossReads() {
    // The file is read 64 KiB at a time: a CR LF and a character cut by the boundary.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    QByteArray bytes = "\xEF\xBB\xBF";
    // The BOM takes 3 bytes and the letters 65532, so the CR is byte 65536, the last of the first
    // block, and its LF opens the second. A reader that forgets the CR between blocks would report
    // an extra empty line.
    bytes += QByteArray(65536 - 3 - 1, 'a');
    bytes += "\r\n";
    bytes += QByteArray(65536 - 1, 'b');
    bytes += "\xC3\xA9\n";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing flushes the buffered bytes; readTextLines opens the file again by its path.
    f.close();
    const LinesRead r = readTextLines(path, 10);
    QCOMPARE(r.status, ReadStatus::Ok);
    QCOMPARE(r.lines.size(), 2);
    QCOMPARE(r.lines[0], QString(65536 - 4, QLatin1Char('a')));
    QCOMPARE(r.lines[1], QString(65535, QLatin1Char('b')) + u8"é");
}

void TestRulesCore::readLimits() {
    QTemporaryDir dir;
    QCOMPARE(readTextLines(dir.filePath(QStringLiteral("none.txt")), 10).status, ReadStatus::CannotOpen);
    // A directory has a valid path but cannot be read as a file, and must give the same status as
    // a missing one.
    QCOMPARE(readTextLines(dir.path(), 10).status, ReadStatus::CannotOpen);

    // Exactly as many lines as the limit is still within it; the final line end does not count as
    // a fourth line.
    LinesRead r = splitTextLines("1\n2\n3\n", 3);
    QCOMPARE(r.lines, (QStringList{"1", "2", "3"}));
    QVERIFY(!r.overLimit);
    // Here the extra LF makes a fourth line, empty but counted. The first three are kept and the
    // flag tells that more followed.
    r = splitTextLines("1\n2\n3\n\n", 3);
    QCOMPARE(r.lines.size(), 3);
    QVERIFY(r.overLimit);

    // A list past the limit is cut to it and reported as cut.
    WorkLists w;
    w.drap = QList<bool>(kMaxLastIndex + 5, true);
    w.rech = QStringList(kMaxLastIndex + 5, QStringLiteral("x"));
    w.repl = w.rech;
    // Passing false for the reader's flag shows that the cut is found from the row count itself.
    // The limit is a last index, so kMaxLastIndex + 1 rows remain, row 0 included.
    const BuiltList big = buildRuleList(w, false);
    QCOMPARE(big.rows.drap.size(), kMaxLastIndex + 1);
    QCOMPARE(big.rows.rech.size(), kMaxLastIndex + 1);
    QVERIFY(big.truncated);
}

void TestRulesCore::parseLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("repl");
    // The letter case of the flag is free, but nothing else is: as the next rows show, a leading
    // space, 1 or yes all switch the rule off.
    QTest::newRow("true in small letters") << "true\ta\tb" << true << "a"
                                           << "b";
    QTest::newRow("leading space") << " True\ta\tb" << false << "a"
                                   << "b";
    QTest::newRow("1") << "1\ta\tb" << false << "a"
                       << "b";
    QTest::newRow("yes") << "yes\ta\tb" << false << "a"
                         << "b";
    QTest::newRow("two fields") << "True\ta" << true << "a"
                                << "";
    // Text after a third TAB is dropped and does not become part of the replacement.
    QTest::newRow("four fields") << "True\ta\tb\tc" << true << "a"
                                 << "b";
    QTest::newRow("flag alone") << "True" << true << ""
                                << "";
    // An empty line still gives a row, switched off and with empty texts. Parsing does not skip
    // it; dropping empty rules is the work of checkRuleList.
    QTest::newRow("empty line") << "" << false << ""
                                << "";
}

void TestRulesCore::parseLines() {
    QFETCH(QString, line);
    QFETCH(bool, on);
    const WorkLists w = parseRuleLines({line});
    // Comparing with one-element lists also checks that a line gives exactly one row and that no
    // encoding row is added at this stage.
    QCOMPARE(w.drap, QList<bool>{on});
    QFETCH(QString, search);
    QFETCH(QString, repl);
    QCOMPARE(w.rech, QStringList{search});
    QCOMPARE(w.repl, QStringList{repl});
}

void TestRulesCore::buildList_data() {
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");  // "-" for the one-file form
    QTest::addColumn<QList<bool>>("drap");
    QTest::addColumn<QStringList>("rech");
    QTest::addColumn<QStringList>("repl");
    QTest::addColumn<bool>("truncated");
    // Even an empty file gives a usable list, because row 0 is supplied, switched off.
    QTest::newRow("empty file") << b("") << b("-") << QList<bool>{false} << QStringList{"Encod Src"}
                                << QStringList{"Encod Dest"} << false;
    // The header is recognised whatever its letter case and then kept as written, with its own
    // flag. No second encoding row is put before it.
    QTest::newRow("header in other capitals")
        << b("TRUE\tencod src\tENCOD DEST\r\nTrue\ta\tb\r\n") << b("-") << QList<bool>{true, true}
        << QStringList{"encod src", "a"} << QStringList{"ENCOD DEST", "b"} << false;
    QTest::newRow("no header: the encoding row is put first")
        << b("False\ta\tb\n") << b("-") << QList<bool>{false, false} << QStringList{"Encod Src", "a"}
        << QStringList{"Encod Dest", "b"} << false;
    // Lines are paired up to the shorter file, so 3 and 5 lines give 3 rules, and the two left
    // over are reported as a cut. Paired rules are switched on, since word files carry no flags.
    QTest::newRow("two files of 3 and 5 lines")
        << b("a\nb\nc\n") << b("1\n2\n3\n4\n5\n") << QList<bool>{false, true, true, true}
        << QStringList{"Encod Src", "a", "b", "c"} << QStringList{"Encod Dest", "1", "2", "3"} << true;
    QTest::newRow("two files, tabs kept whole")
        << b("a\tx\n") << b("b\n") << QList<bool>{false, true} << QStringList{"Encod Src", "a\tx"}
        << QStringList{"Encod Dest", "b"} << false;
    // The header pair becomes row 0 and is on like any other pair, unlike the encoding row that is
    // supplied when none is found.
    QTest::newRow("two files with the header lines")
        << b("encod src\na\n") << b("Encod Dest\nb\n") << QList<bool>{true, true}
        << QStringList{"encod src", "a"} << QStringList{"Encod Dest", "b"} << false;
    // No pair can be formed, so row 0 stands alone. This is not reported as a cut, although the
    // second file has lines left over.
    QTest::newRow("empty first word file") << b("") << b("x\ny\n") << QList<bool>{false}
                                           << QStringList{"Encod Src"} << QStringList{"Encod Dest"} << false;
}

void TestRulesCore::buildList() {
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QList<bool>, drap);
    QFETCH(QStringList, rech);
    QFETCH(QStringList, repl);
    QFETCH(bool, truncated);
    const LinesRead a = splitTextLines(first, 100);
    // A lone - in the second column selects the one-file form. Both forms end in buildRuleList,
    // which is where the encoding row is settled.
    const BuiltList built =
        second == "-" ? buildRuleList(parseRuleLines(a.lines), false)
                      : buildRuleList(pairWordLines(a.lines, splitTextLines(second, 100).lines), false);
    QCOMPARE(built.rows.drap, drap);
    QCOMPARE(built.rows.rech, rech);
    QCOMPARE(built.rows.repl, repl);
    QCOMPARE(built.truncated, truncated);
}

void TestRulesCore::purge_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // NUL and U+001F are appended as QChar because a NUL inside the literal would end the string
    // there. U+001F is the last code before the space, which must stay.
    QTest::newRow("controls, TAB, CR, LF, NUL") << QString(u8"a\tb\r\nc") + QChar(0) + QChar(0x1F) << "abc";
    QTest::newRow("spaces stay") << "  a  "
                                 << "  a  ";
    QTest::newRow("DEL and U+0085 stay") << u8"a\u007F\u0085" << u8"a\u007F\u0085";
}

void TestRulesCore::purge() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(purgeRuleText(in), out);
}

void TestRulesCore::checkWithoutQuestions() {
    QList<bool> d{true, true, false, true, true, true};
    // Rows 1 and 5 are empty after purging and go, leaving 4 of 6. The row of three spaces is not
    // empty, and x to x stays because questions are off. The purged TAB in row 1 and the CR LF in
    // row 3 count as changes.
    QStringList s{u8"Src\t", u8"\t", u8"   ", u8"a\r\nb", u8"x", u8""};
    QStringList r{u8"", u8"y", u8"z", u8"c", u8"x", u8"w"};
    Scripted script;
    const CheckOutcome out = checkRuleList(d, s, r, 5, false, script.questions());
    QVERIFY(out.removedEmpty);
    QVERIFY(out.changed);
    QVERIFY(script.asked.isEmpty());
    QCOMPARE(s, (QStringList{u8"Src", u8"   ", u8"ab", u8"x"}));
    QCOMPARE(r, (QStringList{u8"", u8"z", u8"c", u8"x"}));
    QCOMPARE(d, (QList<bool>{true, false, true, true}));

    // Rows after the last index given are not looked at; row 0 is never removed.
    d = {true, true, true};
    s = {u8"", u8"", u8""};
    r = {u8"", u8"", u8""};
    // Questions are on here, yet with last index 0 there is no rule to ask about, and the two
    // empty rows behind it stay.
    const CheckOutcome only0 = checkRuleList(d, s, r, 0, true, script.questions());
    QVERIFY(!only0.removedEmpty);
    QVERIFY(!only0.changed);
    QCOMPARE(s.size(), 3);
}

void TestRulesCore::checkMatchesReference() {
    // Small alphabets make every kind of finding common; answers and Alt are random.
    QRandomGenerator rng(20240611);
    // Pairs such as a and A bring out the comparisons that ignore case. The empty text and the TAB
    // both end up empty, but just the TAB counts as a change.
    const QStringList words{u8"a", u8"A", u8"b", u8"B", u8"c", u8"", u8"\t", u8"ab"};
    for (int round = 0; round < 400; ++round) {
        const int n = 1 + int(rng.bounded(12));
        QList<bool> d{false};
        QStringList s{u8"src"}, r{u8"dst"};
        for (int i = 1; i <= n; ++i) {
            d << rng.bounded(2);
            s << words[int(rng.bounded(words.size()))];
            r << words[int(rng.bounded(words.size()))];
        }
        Scripted one, two;
        // Both scripts get the same 40 entries, so the two checks can differ just through their
        // own behaviour. Answers run from 0 to 3 to include unknown ones, and Alt is held about
        // once in 12 so that most rounds go on asking for a while.
        for (int k = 0; k < 40; ++k) {
            const int a = int(rng.bounded(4));
            const bool alt = rng.bounded(12) == 0;
            one.answers.push_back(a);
            two.answers.push_back(a);
            one.alts.push_back(alt);
            two.alts.push_back(alt);
        }
        // Copied before the first check runs, since both checks edit their lists in place.
        QList<bool> d2 = d;
        QStringList s2 = s, r2 = r;
        const CheckOutcome got = checkRuleList(d, s, r, n, true, one.questions());
        const CheckOutcome want = referenceCheck(d2, s2, r2, n, true, two.questions());
        // The questions are compared first: QCOMPARE leaves the test at the first difference, and
        // a wrong question says more than the lists that result from it.
        QCOMPARE(one.asked, two.asked);
        QCOMPARE(s, s2);
        QCOMPARE(r, r2);
        QCOMPARE(d, d2);
        QCOMPARE(got.removedEmpty, want.removedEmpty);
        QCOMPARE(got.changed, want.changed);
    }
}

void TestRulesCore::sort_data() {
    QTest::addColumn<QStringList>("rech");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("longest first, equal lengths keep their order")
        << QStringList{"src", "abc", "abcde", "xyz", "vwxyz"}
        << QStringList{"src", "abcde", "vwxyz", "abc", "xyz"};
    QTest::newRow("row 0 never moves") << QStringList{"s", "a", "abcdef"} << QStringList{"s", "abcdef", "a"};
    // The texts have 2, 1 and 3 characters, so abc leads. Counted in UTF-8 bytes they have 4, 4
    // and 3, and abc would come last.
    QTest::newRow("characters, not bytes or UTF-16 units")
        << QStringList{"s", u8"éé", u8"😀", u8"abc"} << QStringList{"s", u8"abc", u8"éé", u8"😀"};
    QTest::newRow("one rule") << QStringList{"s", "a"} << QStringList{"s", "a"};
    QTest::newRow("all empty") << QStringList{"s", "", "", ""} << QStringList{"s", "", "", ""};
}

void TestRulesCore::sort() {
    QFETCH(QStringList, rech);
    QFETCH(QStringList, sorted);
    QList<bool> d;
    QStringList r;
    for (int i = 0; i < rech.size(); ++i) {
        d << (i % 2 == 0);
        // The replacement records the row's index before the sort, so afterwards it tells where
        // each rule came from.
        r << QString::number(i);
    }
    const QList<bool> d0 = d;
    const QStringList s0 = rech;
    sortRuleList(d, rech, r, int(rech.size()) - 1);
    QCOMPARE(rech, sorted);
    for (int i = 0; i < rech.size(); ++i) {
        // Each rule keeps its own flag and replacement.
        const int from = r[i].toInt();
        QCOMPARE(rech[i], s0[from]);
        QCOMPARE(d[i], d0[from]);
    }
    // Equal lengths keep their order: the replacements of the empty texts stay ascending.
    if (sorted.size() > 2 && sorted[1].isEmpty()) QCOMPARE(r, (QStringList{"0", "1", "2", "3"}));
}

void TestRulesCore::nesting_data() {
    QTest::addColumn<QStringList>("rech");
    QTest::addColumn<bool>("nested");
    // Order matters: nesting means that an earlier text occurs, ignoring case, in a later one. The
    // same two texts the other way round do not count, so a longest-first order leaves no nesting
    // among rules except between equal texts.
    QTest::newRow("ab then xABy") << QStringList{"src", "ab", "xABy"} << true;
    QTest::newRow("xABy then ab") << QStringList{"src", "xABy", "ab"} << false;
    QTest::newRow("xaby then ab") << QStringList{"src", "xaby", "ab"} << false;
    QTest::newRow("same text twice") << QStringList{"src", "Foo", "foo"} << true;
    // Row 0 takes part here although it is not a rule: UTF-8 occurs in xutf-8y.
    QTest::newRow("row 0 inside a rule") << QStringList{"UTF-8", "xutf-8y"} << true;
    QTest::newRow("no rule") << QStringList{"UTF-8"} << false;
    // An empty text is contained in any text, so without an exception for it this list would count
    // as nested.
    QTest::newRow("empty texts nest nothing") << QStringList{"", "", "a", "", "b"} << false;
    QTest::newRow("non-Latin case") << QStringList{"s", u8"É", u8"xéy"} << true;
    // Joined with TABs, the last two rows would read xb, TAB, ay and contain the first rule's
    // text. A match has to lie within a single row.
    QTest::newRow("text across two rows is not found") << QStringList{"s", "b\ta", "xb", "ay"} << false;
}

void TestRulesCore::nesting() {
    QFETCH(QStringList, rech);
    QFETCH(bool, nested);
    QCOMPARE(hasNesting(rech, int(rech.size()) - 1), nested);
}

void TestRulesCore::nestingMatchesPairTest() {
    QRandomGenerator rng(7);
    // Few, short parts make matches frequent; both cases of é cover letters outside ASCII, and the
    // empty part adds to the empty texts.
    const QStringList parts{u8"a", u8"b", u8"A", u8"ab", u8"ba", u8"é", u8"É", u8""};
    for (int round = 0; round < 500; ++round) {
        QStringList rech;
        // From 0 to 7, giving 1 to 8 rows. With n = 0 there is no pair, and both sides must say
        // false.
        const int n = int(rng.bounded(8));
        for (int i = 0; i <= n; ++i) {
            QString t;
            const int len = int(rng.bounded(4));
            for (int k = 0; k < len; ++k) t += parts[int(rng.bounded(parts.size()))];
            rech << t;
        }
        // The definition spelled out, pair by pair: a non-empty earlier text found in a later one.
        // Both loops stop at the first hit.
        bool pair = false;
        for (int i = 0; i < n && !pair; ++i)
            for (int k = i + 1; k <= n && !pair; ++k)
                pair = !rech[i].isEmpty() && rech[k].contains(rech[i], Qt::CaseInsensitive);
        QVERIFY2(hasNesting(rech, n) == pair, qPrintable(rech.join(QLatin1Char('|'))));
    }
}

void TestRulesCore::nestingCacheFollowsChanges() {
    NestingCache cache;
    QStringList rech{"s", "ab", "xaby"};
    QVERIFY(cache.value(rech, 2));
    // Changed in place, with the row count and last index as before, so a cache that looks at
    // sizes alone would still answer true.
    rech[2] = QStringLiteral("xy");
    QVERIFY(!cache.value(rech, 2));
    QVERIFY(!cache.value(rech, 2));
    // The list is unchanged and just the last index is smaller, so the index has to be part of
    // what the cache compares.
    QVERIFY(!cache.value(rech, 1));
    rech << QStringLiteral("AB");
    // AB at index 3 contains ab from index 1 when case is ignored, so the answer must turn back to
    // true.
    QVERIFY(cache.value(rech, 3));
}

void TestRulesCore::placeholders_data() {
    const QString eof = kDefaultEoFPlaceholder;
    const QString tab = kDefaultTabPlaceholder;
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("repl");
    QTest::addColumn<QString>("lineEnd");
    QTest::addColumn<bool>("noConversion");
    QTest::addColumn<QString>("searchOut");
    QTest::addColumn<QString>("replOut");
    QTest::addColumn<bool>("alert");
    // The alert needs all of this at once: the rule is on, no conversion is chosen, the search
    // gains a line end, and the replacement holds neither placeholder. The rows below change these
    // conditions in turn.
    QTest::newRow("line end in the search only, no conversion") << true << "a" + eof + "b"
                                                                << "ab"
                                                                << "\n"
                                                                << true << "a\nb"
                                                                << "ab" << true;
    QTest::newRow("line end in both") << true << "a" + eof << "b" + eof << "\n"
                                      << true << "a\n"
                                      << "b\n"
                                      << false;
    QTest::newRow("rule disabled") << false << "a" + eof << "ab"
                                   << "\n"
                                   << true << "a\n"
                                   << "ab" << false;
    // A TAB placeholder puts no line end in the search: the line endings stay as chosen.
    QTest::newRow("TAB alone: no alert") << true << "a" + tab + "b" << "a-b"
                                         << "\n"
                                         << true << "a\tb"
                                         << "a-b" << false;
    QTest::newRow("line end and TAB in the search") << true << tab + "a" + eof << "x"
                                                    << "\n"
                                                    << true << "\ta\n"
                                                    << "x" << true;
    // A TAB placeholder in the replacement is enough to silence the alert, even though it brings
    // no line end.
    QTest::newRow("line end in the search, TAB in the replacement") << true << "a" + eof << "b" + tab
                                                                    << "\n"
                                                                    << true << "a\n"
                                                                    << "b\t" << false;
    // The placeholder becomes the line end passed in, here the two characters CR LF, and going
    // back must turn the pair into one placeholder again.
    QTest::newRow("conversion chosen: no alert") << true << eof << "x"
                                                 << "\r\n"
                                                 << false << "\r\n"
                                                 << "x" << false;
    QTest::newRow("placeholder in other letter case") << true << "aXEOLx"
                                                      << "b"
                                                      << "\n"
                                                      << false << "a\n"
                                                      << "b" << false;
}

void TestRulesCore::placeholders() {
    QFETCH(bool, on);
    QFETCH(QString, search);
    QFETCH(QString, repl);
    QFETCH(QString, lineEnd);
    QFETCH(bool, noConversion);
    QFETCH(QString, searchOut);
    QFETCH(QString, replOut);
    QFETCH(bool, alert);
    // Spots the one row written for a placeholder made of letters, which needs its own placeholder
    // in place of the default.
    const bool letters = search.contains(QLatin1String("XEOL"));
    const QString eof = letters ? QStringLiteral("xeolx") : kDefaultEoFPlaceholder;
    const QList<bool> d{true, on};
    // Row 0 has to come through untouched, as replacement starts at row 1.
    QStringList s{u8"Enc#↩︎#", search}, r{u8"Dest", repl};
    QCOMPARE(placeholdersForward(d, s, r, 1, eof, kDefaultTabPlaceholder, lineEnd, noConversion), alert);
    QCOMPARE(s, (QStringList{u8"Enc#↩︎#", searchOut}));
    QCOMPARE(r, (QStringList{u8"Dest", replOut}));
    placeholdersBackward(s, r, 1, eof, kDefaultTabPlaceholder, lineEnd);
    // Back to the placeholders as written in their field.
    QString expected = search;
    if (letters) expected.replace(QStringLiteral("XEOLx"), eof);
    QCOMPARE(s[1], expected);
    QCOMPARE(r[1], repl);

    // An empty placeholder changes nothing either way.
    QStringList s2{u8"", search}, r2{u8"", repl};
    placeholdersForward(d, s2, r2, 1, QString(), QString(), lineEnd, noConversion);
    placeholdersBackward(s2, r2, 1, QString(), QString(), lineEnd);
    QCOMPARE(s2[1], search);
    QCOMPARE(r2[1], repl);
}

void TestRulesCore::placeholderFieldRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("refused");
    QTest::newRow("default") << kDefaultEoFPlaceholder << kDefaultTabPlaceholder << false;
    QTest::newRow("empty") << "" << kDefaultTabPlaceholder << true;
    // The rule file splits at TABs and line ends, so a rule holding such a placeholder would fall
    // apart when read back.
    QTest::newRow("holds a TAB") << "#\t#" << kDefaultTabPlaceholder << true;
    QTest::newRow("holds a line end") << "#\n#" << kDefaultTabPlaceholder << true;
    // Placeholders are matched without regard to case, so two that differ just in capitals could
    // not be told apart.
    QTest::newRow("the other one in other capitals") << "#TAB#"
                                                     << "#tab#" << true;
    // The text is not trimmed before the test for emptiness, so a single space is accepted.
    QTest::newRow("spaces are fine") << " " << kDefaultTabPlaceholder << false;
}

void TestRulesCore::placeholderFieldRule() {
    QFETCH(QString, text);
    QFETCH(QString, other);
    QFETCH(bool, refused);
    QCOMPARE(placeholderRefused(text, other), refused);
}

// The class with Q_OBJECT is defined in this .cpp, so the code moc generates for it has to be
// included here, after the class.
ORV_TEST_MAIN(TestRulesCore)
#include "test_rules_core.moc"
