// The conversion of one text: line endings, rules (row 0, the case option, chains, the
// pieces a big text is run in), the settling of the source encoding and the cleaning.
#include <QRandomGenerator>

#include "testmain.h"
#include "engine/conversion.h"
#include "engine/textsearch.h"

namespace {

// Source and destination get the same encoding, so a test sees the effect of endings and rules
// alone. Leaving out eol gives an empty ending, which means no conversion of line endings. Search
// and replace is not set up here: a test that needs it calls setRules on the result.
InterfaceTh snapshot(const QString& src, const QString& eol = QString()) {
    InterfaceTh th;
    th.ThEncodSrc = TextEncoding::byName(src);
    th.ThEncodDest = th.ThEncodSrc;
    th.ThPopEoF = eol;
    return th;
}

// The three lists are parallel and indexed by row. Row 0 stands apart: it ignores the case option,
// and ordinary rules begin at row 1. A test of ordinary rules therefore fills row 0 with false and
// a filler text.
void setRules(InterfaceTh& th, const QList<bool>& on, const QStringList& search, const QStringList& repl) {
    th.ThDrapRechRemp = true;
    th.ThLBoxDrap = on;
    th.ThLBoxRech = search;
    th.ThLBoxRepl = repl;
}

// The rules applied the plain way, one whole-text pass each: what the engine must match.
QString naiveRules(QString text, const QList<std::pair<QString, QString>>& rules, bool caseSensitive) {
    // Each rule works on the text the previous one left, so a replacement can be found by a later
    // rule but not by its own.
    for (const auto& [s, r] : rules) {
        if (caseSensitive) {
            text.replace(s, r);
            continue;
        }
        // Matches are looked for in a lowered copy and cut out of the original at the same
        // positions. That holds only while lowering keeps the length of the text, as it does for
        // ASCII.
        QString out;
        const QString fs = s.toLower();
        qsizetype pos = 0;
        const QString ft = text.toLower();  // ASCII-only texts here: lower == simple folding
        // The next search starts behind the match, so matches do not overlap: "aa" in "aaa" is
        // found at 0, pos becomes 2 and the last "a" stays. The search text must not be empty,
        // since pos would then not move and the loop would not end.
        for (qsizetype at = ft.indexOf(fs); at >= 0; at = ft.indexOf(fs, pos)) {
            out += QStringView(text).sliced(pos, at - pos);
            out += r;
            pos = at + s.size();
        }
        // The rest after the last match, or the whole text when nothing matched and pos is still
        // 0.
        out += QStringView(text).sliced(pos);
        text = out;
    }
    return text;
}

}  // namespace

// The class has no members and each slot builds its own texts and snapshot, so the slots can run
// alone or in any order. A slot ending in _data fills the table its namesake is run over, once per
// row, and its column types must be those the namesake fetches.
class TestConversion : public QObject {
    Q_OBJECT
private slots:
    void lineEndings_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("eol");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("changed");
        const QString mixed = QStringLiteral("a\rb\nc\r\nd");
        QTest::newRow("mixed to CR LF") << mixed << "\r\n" << "a\r\nb\r\nc\r\nd" << true;
        QTest::newRow("mixed to LF") << mixed << "\n" << "a\nb\nc\nd" << true;
        QTest::newRow("mixed to CR") << mixed << "\r" << "a\rb\rc\rd" << true;
        // Only CR followed by LF is a pair. In the other order each unit is an ending of its own,
        // so the two units become two CR LF.
        QTest::newRow("LF CR is two endings") << "a\n\rb" << "\r\n" << "a\r\n\r\nb" << true;
        // The first CR stands alone because a CR follows it, and the second takes the LF with it:
        // three units, two endings.
        QTest::newRow("CR CR LF") << "\r\r\n" << "\n" << "\n\n" << true;
        QTest::newRow("ending at both ends") << "\nx\r" << "\r\n" << "\r\nx\r\n" << true;
        QTest::newRow("already CR LF") << "a\r\nb\r\n" << "\r\n" << "a\r\nb\r\n" << false;
        QTest::newRow("already LF") << "a\nb" << "\n" << "a\nb" << false;
        QTest::newRow("no ending") << "abc" << "\r\n" << "abc" << false;
        // An empty ending leaves even mixed endings as they are and reports no change.
        QTest::newRow("no conversion") << mixed << "" << mixed << false;
        QTest::newRow("empty") << "" << "\r\n" << "" << false;
    }

    void lineEndings() {
        QFETCH(QString, text);
        QFETCH(QString, eol);
        QFETCH(QString, expected);
        QFETCH(bool, changed);
        const QString original = text;
        // Starts as the opposite of the expected answer, so a call that forgets to write it fails
        // the comparison below.
        bool didChange = !changed;
        const QString shared = text;  // the input is shared: converting must not touch it
        QCOMPARE(Engine::replaceLineEndings(shared, eol, &didChange), expected);
        QCOMPARE(didChange, changed);
        QCOMPARE(text, original);
        // The text is given away here, so the check that it was left untouched has to come before
        // this line.
        QCOMPARE(Engine::replaceLineEndings(std::move(text), eol), expected);  // in place
        // Comparing the addresses and not the contents shows that the very same buffer comes back
        // when there is nothing to convert.
        if (!changed) QCOMPARE(Engine::replaceLineEndings(shared, eol).constData(), shared.constData());  // no copy
    }

    // A long text exercises the vector paths and the growth from the back.
    void lineEndingsLong() {
        QString text, crlf;
        for (int i = 0; i < 5000; ++i) {
            const QString word = QString::number(i * 7919);
            const char* ends[] = {"\n", "\r", "\r\n"};
            // An ending is always followed by the digits of the next word, so a lone CR never
            // meets an LF and forms a pair by accident. The words have 1 to 8 digits, which puts
            // the endings at shifting offsets.
            text += word + QLatin1String(ends[i % 3]);
            crlf += word + QStringLiteral("\r\n");
        }
        // The text grows here: 3334 of the 5000 lines end in a single unit and gain one each. The
        // next check goes the other way and shrinks it.
        QCOMPARE(Engine::replaceLineEndings(text, QStringLiteral("\r\n")), crlf);
        QCOMPARE(Engine::replaceLineEndings(crlf, QStringLiteral("\n")), QString(crlf).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }

    // The kernels of a big text's line endings, against a plain reading: random texts with
    // endings at every place of a block, dense or sparse, and units that only look like CR
    // or LF in one of their bytes. The copy stays within the room it is promised.
    void lineEndingKernels_data() {
        QTest::addColumn<QString>("eol");
        QTest::newRow("to CR LF") << "\r\n";
        QTest::newRow("to LF") << "\n";
        QTest::newRow("to CR") << "\r";
    }

    void lineEndingKernels() {
        QFETCH(QString, eol);
        // 0x0D0A and 0x0A0D are single characters made of the bytes of CR and LF, and 0x0D00 has
        // the CR value in its high byte. A kernel comparing bytes instead of whole units would
        // count them. Real CR and LF fill four of the nine places, so pairs and runs come up
        // often.
        const char16_t pool[] = {u'\r', u'\n', u'\r', u'\n', 0x0D0A, 0x0A0D, 0x0D00, 0x000B, 0x00E9};
        QRandomGenerator rng(21);
        for (int round = 0; round < 3000; ++round) {
            std::u16string text;
            // From 0 to 99 units, so empty texts and texts shorter than a vector block are covered
            // too.
            const int len = rng.bounded(0, 100);
            // From 1 to 30. With 1 each unit comes from the pool, which gives runs of endings;
            // with 30 about one in thirty does.
            const int density = 1 + rng.bounded(30);
            while (int(text.size()) < len)
                text += rng.bounded(density) ? char16_t(u'a' + rng.bounded(26)) : pool[rng.bounded(int(std::size(pool)))];
            QString expected;
            qsizetype endings = 0;
            for (size_t i = 0; i < text.size(); ++i) {
                const char16_t u = text[i];
                if (u != u'\r' && u != u'\n') {
                    expected += QChar(u);
                    continue;
                }
                expected += eol;
                ++endings;
                // Steps over the LF of a pair, so CR LF counts once. The bound is tested first
                // because a CR may be the last unit.
                if (u == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            }
            const qsizetype n = qsizetype(text.size());
            QCOMPARE(TextSearch::countLineBreaks(text.data(), n), endings);
            // The worst case, where each unit is an ending: two LF turned into CR LF need 2 * 2 =
            // 4 units.
            const qsizetype room = n * eol.size();
            // The 16 extra units are a guard zone. No text here contains '#', so a write past the
            // promised room shows up in the last check of the round.
            std::vector<char16_t> out(size_t(room) + 16, u'#');
            const qsizetype k = TextSearch::copyWithEndings(text.data(), n, reinterpret_cast<const char16_t*>(eol.constData()),
                                                            eol.size(), out.data());
            QCOMPARE(QStringView(out.data(), k).toString(), expected);
            QCOMPARE(QStringView(out.data() + room, 16).toString(), QString(16, u'#'));
        }
    }

    void replaceAll_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("repl");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact leaves other case") << "abc ABC" << "abc" << "X" << true << "X ABC";
        QTest::newRow("ignoring case") << "abc ABC aBc" << "abc" << "X" << false << "X X X";
        // Matches at 0 and 2, and the "a" at 4 is left over.
        QTest::newRow("left to right, no overlap") << "aaaaa" << "aa" << "b" << true << "bba";
        QTest::newRow("accented letters") << "École école ÉCOLE" << "école" << "X" << false << "X X X";
        QTest::newRow("exact accented") << "École école" << "école" << "X" << true << "École X";
        // The final form of sigma at the end of the second word has to match the ordinary one, in
        // the text and in the search alike.
        QTest::newRow("final sigma folds") << "ΣΟΦΟΣ σοφος" << "σοφος" << "X" << false << "X X";
        // Folding goes one character to one character: sharp s is not widened to "ss", while its
        // capital form in the next row does fold to it.
        QTest::newRow("sharp s is not ss") << "STRASSE straße" << "straße" << "X" << false << "STRASSE X";
        QTest::newRow("capital sharp s") << "STRAẞE" << "straße" << "X" << false << "X";
        QTest::newRow("Kelvin sign") << "\u212A k" << "k" << "X" << false << "X X";
        // The two letters are a case pair stored as surrogates, so folding has to look at whole
        // characters and not at single UTF-16 units.
        QTest::newRow("outside the BMP") << "\U00010400\U00010428" << "\U00010428" << "X" << false << "XX";
        QTest::newRow("replacement found again is not rescanned") << "ab" << "a" << "aa" << true << "aab";
        // An empty search matches nothing. QString::replace would instead insert the replacement
        // between the letters.
        QTest::newRow("empty search") << "abc" << "" << "X" << true << "abc";
        QTest::newRow("replace by nothing") << "a-b-c" << "-" << "" << true << "abc";
        QTest::newRow("whole text") << "abc" << "ABC" << "" << false << "";
    }

    void replaceAll() {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(QString, repl);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, expected);
        QCOMPARE(Engine::replaceAll(text, search, repl, caseSensitive), expected);
    }

    void rules_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<bool>>("on");
        QTest::addColumn<QStringList>("search");
        QTest::addColumn<QStringList>("repl");
        QTest::addColumn<bool>("caseOption");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        const QStringList enc{"UTF-8", "ISO-8859-1"};
        // The search list is longer than the other two here, and with n at 0 only row 0 counts.
        // "utf-8" is found by "UTF-8" although the case option is on.
        QTest::newRow("row 0 ignores case even with the option")
            << "charset=utf-8" << QList<bool>{true} << enc << QStringList{"ISO-8859-1"} << true << 0 << "charset=ISO-8859-1";
        QTest::newRow("row 0 off") << "utf-8" << QList<bool>{false} << QStringList{"UTF-8"} << QStringList{"X"} << false << 0
                                   << "utf-8";
        QTest::newRow("row 0 empty search") << "abc" << QList<bool>{true} << QStringList{""} << QStringList{"X"} << false << 0
                                            << "abc";
        QTest::newRow("case option on") << "abc ABC" << QList<bool>{false, true} << QStringList{"", "abc"}
                                        << QStringList{"", "X"} << true << 1 << "X ABC";
        QTest::newRow("case option off") << "abc ABC" << QList<bool>{false, true} << QStringList{"", "abc"}
                                         << QStringList{"", "X"} << false << 1 << "X X";
        QTest::newRow("chain a to b to c") << "a" << QList<bool>{false, true, true} << QStringList{"", "a", "b"}
                                           << QStringList{"", "b", "c"} << true << 2 << "c";
        // With row 1 off, "a" never becomes "b", so row 2 has nothing to find.
        QTest::newRow("disabled rule skipped") << "a" << QList<bool>{false, false, true} << QStringList{"", "a", "b"}
                                               << QStringList{"", "b", "c"} << true << 2 << "a";
        // n is the index of the last row used, not a number of rules: at 1 the chain stops at "b".
        QTest::newRow("rows above n not read") << "a" << QList<bool>{false, true, true} << QStringList{"", "a", "b"}
                                               << QStringList{"", "b", "c"} << true << 1 << "b";
        QTest::newRow("n below 1: row 0 only") << "utf-8 a" << QList<bool>{true, true} << QStringList{"UTF-8", "a"}
                                               << QStringList{"X", "b"} << true << 0 << "X a";
        // n may exceed the last row, and the length of the lists then sets the limit.
        QTest::newRow("n past the arrays") << "a" << QList<bool>{false, true} << QStringList{"", "a"} << QStringList{"", "b"}
                                           << true << 9 << "b";
        // The first rule joins the lines into "a b", which the second then finds. Running all the
        // rules on one line at a time would miss it.
        QTest::newRow("rules across lines") << "a\nb" << QList<bool>{false, true, true} << QStringList{"", "\n", "a b"}
                                            << QStringList{"", " ", "X"} << true << 2 << "X";
        QTest::newRow("rule makes a line") << "a;b" << QList<bool>{false, true, true} << QStringList{"", ";", "a\nb"}
                                           << QStringList{"", "\n", "ok"} << true << 2 << "ok";
    }

    void rules() {
        QFETCH(QString, text);
        QFETCH(QList<bool>, on);
        QFETCH(QStringList, search);
        QFETCH(QStringList, repl);
        QFETCH(bool, caseOption);
        QFETCH(int, n);
        QFETCH(QString, expected);
        InterfaceTh th = snapshot(QStringLiteral("UTF8"));
        setRules(th, on, search, repl);
        th.ThDrapCasseSbl = caseOption;
        QCOMPARE(Engine::RecherchRempl(text, n, th), expected);
    }

    // A big text is run through the rules in pieces cut at line breaks; the result must be
    // the one of whole-text passes, also where matches sit at the cuts.
    void rulesInPiecesMatchWholePasses_data() {
        QTest::addColumn<bool>("caseSensitive");
        QTest::newRow("exact") << true;
        QTest::newRow("ignoring case") << false;
    }

    void rulesInPiecesMatchWholePasses() {
        QFETCH(bool, caseSensitive);
        // A fixed seed gives the same text on each run, so a failure can be repeated.
        QRandomGenerator rng(42);
        const QStringList words{"alpha", "Beta", "gamma", "DELTA", "ab", "ba", "a", "lph", "Alp"};
        QString text;
        while (text.size() < 200000) {
            text += words.at(rng.bounded(int(words.size())));
            const int sep = rng.bounded(10);
            text += sep == 0 ? QStringLiteral("\r\n") : sep == 1 ? QStringLiteral("\n") : sep == 2 ? QStringLiteral("\r") : QStringLiteral(" ");
        }
        // The rules feed one another, so their order shows in the result. Ignoring case, "ab" goes
        // to "ba", "bba", "ca" and at last "c". In the exact run "BB" does not match, and "bba"
        // ends as "bb".
        QList<std::pair<QString, QString>> rules{{"alpha", "ALP"}, {"alp", "x"}, {"ab", "ba"}, {"b", "bb"},
                                                 {"BB", "c"}, {"delta gamma", "dg"}, {"a", ""}};
        InterfaceTh th = snapshot(QStringLiteral("UTF8"));
        th.ThDrapCasseSbl = caseSensitive;
        // Row 0 is off with a filler, so the seven rules sit in rows 1 to 7 and their number is
        // also the index of the last row, as passed for n.
        QList<bool> on{false};
        QStringList s{""}, r{""};
        for (const auto& [a, b] : rules) on << true, s << a, r << b;
        setRules(th, on, s, r);
        QCOMPARE(Engine::RecherchRempl(text, int(rules.size()), th), naiveRules(text, rules, caseSensitive));
    }

    // A file converted whole in the batch goes through each step a block at a time, looking at
    // the stop between blocks: with a stop that never comes, every step gives exactly what it
    // gives in one go, whatever the block (characters, surrogate pairs, CR LF pairs and matches
    // cut by its borders). Seeded random texts, rules and blocks; the last rounds are long
    // enough for the rules to run line by line.
    void blocksLikeWhole() {
        // The order matters: long texts draw mostly from the first three entries, which must stay
        // plain letters. "\xff" is never valid in UTF-8, so decoding has something to skip.
        const QList<QByteArray> alphabet{"a", "A", "b", "\r", "\n", "\r\n", "\xc3\xa9", "\xc3\x89", "\xf0\x90\x90\x80",
                                         "\xf0\x90\x90\xa8", "\xff", " "};
        const QStringList pieces{"a", "A", "b", "ab", "Ab", "\u00e9", "\u00c9", "\U00010400", "\U00010428", "\r", "\n", ""};
        const QStringList eols{"", "\n", "\r\n", "\r"};
        const std::atomic<bool> never{false};
        QRandomGenerator rng(20250117);
        for (int round = 0; round < 3000; ++round) {
            // The last 40 of the 3000 rounds.
            const bool longText = round >= 2960;
            QByteArray bytes;
            const int count = longText ? 20000 + rng.bounded(20000) : rng.bounded(60);
            // The long texts are mostly "a", "A" and "b", for matches everywhere, in lines longer
            // than a piece of the line-by-line road.
            for (int i = 0; i < count; ++i) {
                // A long text draws from the full alphabet about once in 20000 pieces, so it has a
                // line break seldom if at all, and its lines run to thousands of letters. Short
                // texts always use the full alphabet.
                const bool rare = !longText || rng.bounded(20000) == 0;
                bytes += alphabet.at(rng.bounded(rare ? int(alphabet.size()) : 3));
            }
            InterfaceTh th = snapshot(QStringLiteral("UTF8"), eols.at(rng.bounded(int(eols.size()))));
            th.ThDrapCasseSbl = rng.bounded(2) == 1;
            // Rules without line breaks most of the time: those run line by line.
            const bool lines = rng.bounded(4) != 0;
            QList<bool> on{rng.bounded(4) == 0};
            QStringList s{QStringLiteral("a")}, r{QStringLiteral("\u00e9")};
            const int rules = 1 + rng.bounded(3);
            const auto word = [&](bool search) {
                QString w;
                // The limit is drawn anew at each turn. The first piece is always added, a second
                // two times in three, a third one time in three after that, and never a fourth.
                for (int k = 0; k < 1 + rng.bounded(3); ++k) {
                    QString p = pieces.at(rng.bounded(int(pieces.size())));
                    if (lines && (p == u"\r" || p == u"\n")) p = QStringLiteral("b");
                    w += p;
                }
                // An empty search would make a rule that does nothing, so it becomes "a". An empty
                // replacement is kept, since it tests deletion.
                return search && w.isEmpty() ? QStringLiteral("a") : w;
            };
            for (int k = 0; k < rules; ++k) on << true, s << word(true), r << word(false);
            setRules(th, on, s, r);
            // Never 0. Short texts get blocks of 1 to 64, and at 1 each pair and each longer match
            // is cut by a border.
            const qsizetype block = 1 + rng.bounded(longText ? 5000 : 64);
            const QByteArray at = "round " + QByteArray::number(round) + ", block " + QByteArray::number(block);

            bool valid = true, blockValid = true;
            const QString decoded = Engine::decodeSource(bytes, th, &valid);
            // One Halt serves all the calls of the round that go by blocks, so the check at the
            // end of the round covers them together.
            Engine::Halt halt(never, block);
            QVERIFY2(Engine::decodeSource(bytes, th, &blockValid, &halt) == decoded && blockValid == valid, at.constData());
            const Engine::Converted whole = Engine::process(decoded, rules, th);
            // Both runs start from the text decoded in one go, so a difference here comes from the
            // processing and not from the decoding.
            const Engine::Converted blocks = Engine::process(decoded, rules, th, &halt);
            QVERIFY2(blocks.text == whole.text && blocks.changed == whole.changed, at.constData());
            const EncText read{bytes, th.ThEncodSrc};
            QVERIFY2(Engine::sameText(read, whole.text, th.ThEncodSrc, &halt) ==
                         Engine::sameText(read, whole.text, th.ThEncodSrc), at.constData());
            // A decoded text must count as the same as its own bytes, also where they contain
            // "\xff", which is skipped on both sides.
            QVERIFY2(Engine::sameText(read, decoded, th.ThEncodSrc, &halt), at.constData());
            QVERIFY(!halt.seen());
        }
    }

    void reEncLFtexte_data() {
        QTest::addColumn<QString>("src");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("eol");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("changed");
        QTest::newRow("same encoding, nothing to do") << "WindowsANSI" << QByteArray("caf\xe9\r") << "WindowsANSI" << ""
                                                      << "café\r" << false;
        // The bytes are neither converted nor checked against their tag: C3 A9, tagged UTF8, is
        // read as the two Latin-1 characters "Ã" and "©". The text then counts as unchanged, since
        // the bytes are the same.
        QTest::newRow("read under another source: same bytes retaken")
            << "ISOLatin1" << QByteArray("caf\xc3\xa9") << "UTF8" << "" << "cafÃ©" << false;
        // The CR first becomes LF, which the rule turns into "+". With the rules run first, no LF
        // would be there to find and the result would be "x\ny".
        QTest::newRow("endings then rules see the new ending") << "UTF8" << QByteArray("x\ry") << "UTF8" << "\n" << "x+y" << true;
        QTest::newRow("empty") << "UTF8" << QByteArray() << "UTF8" << "\r\n" << "" << false;
    }

    void reEncLFtexte() {
        QFETCH(QString, src);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, tag);
        QFETCH(QString, eol);
        QFETCH(QString, expected);
        QFETCH(bool, changed);
        InterfaceTh th = snapshot(src, eol);
        // The same rule for all the rows: row 1 turns LF into "+", so a text without LF after the
        // endings are converted is left alone.
        setRules(th, {false, true}, {"", "\n"}, {"", "+"});
        const EncText text{bytes, TextEncoding::byName(tag)};
        const Engine::Converted c = Engine::ReEncLFtexte(text, 1, th);
        QVERIFY(c.hasConverter);
        QCOMPARE(c.text, expected);
        QCOMPARE(c.changed, changed);
        // The comparison with the original bytes has to agree with the flag set during the
        // conversion.
        QCOMPARE(Engine::sameText(text, c.text, th.ThEncodSrc), !changed);
    }

    // Bytes the source encoding rejects are skipped while decoding, and the caller is told:
    // the text is the one of the cleaned bytes.
    void reEncLFtexteSkipsInvalidBytes() {
        InterfaceTh th = snapshot(QStringLiteral("UTF8"), QStringLiteral("\r\n"));
        // Two kinds of invalid input: a byte that UTF-8 never uses, and a three-byte character cut
        // short at the end of the text.
        const QByteArray bytes("caf\xc3\xa9\xff\n\xe2\x82");
        const Engine::Converted c = Engine::ReEncLFtexte(EncText{bytes, th.ThEncodSrc}, 0, th);
        QVERIFY(!c.valid);
        QCOMPARE(c.text, QStringLiteral("café\r\n"));
        // Cleaning the bytes first and then converting has to give the same text as skipping while
        // decoding, but now with nothing invalid to report.
        const EncText cleaned{Engine::cleanInvalid(bytes, th.ThEncodSrc), th.ThEncodSrc};
        QCOMPARE(Engine::ReEncLFtexte(cleaned, 0, th).text, c.text);
        QVERIFY(Engine::ReEncLFtexte(cleaned, 0, th).valid);
    }

    // No converter from the source encoding: nothing is processed, and the caller is told.
    void reEncLFtexteWithoutConverter() {
        InterfaceTh th = snapshot(QStringLiteral("MacArmenian"), QStringLiteral("\r\n"));
        // The ending and the rule would both alter "a\nb", so getting it back as it was proves
        // that neither step ran.
        setRules(th, {false, true}, {"", "a"}, {"", "b"});
        const Engine::Converted c = Engine::ReEncLFtexte(EncText{QByteArray("a\nb"), th.ThEncodSrc}, 1, th);
        QVERIFY(!c.hasConverter);
        QCOMPARE(c.text, QStringLiteral("a\nb"));
    }

    // A change of letter case alone is a difference, even though searches can ignore case.
    void sameTextCountsLetterCase() {
        const TextEncoding u8 = TextEncoding::utf8();
        QVERIFY(Engine::sameText(EncText{"Abc", u8}, QStringLiteral("Abc"), u8));
        QVERIFY(!Engine::sameText(EncText{"Abc", u8}, QStringLiteral("abc"), u8));
    }

    void cleaning_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("cleaned");
        QTest::newRow("ascii") << "ASCII" << QByteArray("\x41\xff\xff\x42") << QByteArray("AB");
        QTest::newRow("all invalid") << "ASCII" << QByteArray("\xff\xfe") << QByteArray();
        QTest::newRow("empty") << "ASCII" << QByteArray() << QByteArray();
        // The invalid byte goes, while the two-byte and three-byte characters around it keep all
        // their bytes.
        QTest::newRow("utf8 keeps characters whole") << "UTF8" << QByteArray("\xc3\xa9\xff\xe2\x82\xac") << QByteArray("\xc3\xa9\xe2\x82\xac");
        QTest::newRow("1252 unassigned bytes") << "WindowsANSI" << QByteArray("a\x81\x8d\x8f\x90\x9d\xe9") << QByteArray("a\xe9");
        // F0 is dropped without taking the 88 behind it, which begins a valid pair. The last 88
        // has no second byte and goes too.
        QTest::newRow("double-byte pairs whole") << "MacJapanese" << QByteArray("\x88\x9f\xf0\x88\x9f\x88") << QByteArray("\x88\x9f\x88\x9f");
    }

    void cleaning() {
        QFETCH(QString, member);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, cleaned);
        // Starts as true, so the call has to clear it for the test to pass.
        bool stillInvalid = true;
        QCOMPARE(Engine::cleanInvalid(bytes, TextEncoding::byName(member), &stillInvalid).toHex(), cleaned.toHex());
        QVERIFY(!stillInvalid);
    }

    // A processed text the source encoding cannot hold (a rule put in "€"): cleaned of it.
    void cleanUnencodable() {
        const TextEncoding latin1 = TextEncoding::byName(u"ISOLatin1");
        QCOMPARE(Engine::cleanUnencodable(QStringLiteral("1 € = 1 \u20ac!"), latin1), QStringLiteral("1  = 1 !"));
        // Inside a text U+FEFF is removed like other characters Latin-1 cannot hold, and the emoji
        // goes with both its surrogates. At the very start, as in the next check, U+FEFF is kept.
        QCOMPARE(Engine::cleanUnencodable(QStringLiteral("a\uFEFFb\U0001F600c"), latin1), QStringLiteral("abc"));
        QCOMPARE(Engine::cleanUnencodable(QStringLiteral("\uFEFFabc"), latin1), QStringLiteral("\uFEFFabc"));
        QCOMPARE(Engine::cleanUnencodable(QStringLiteral("ok"), latin1), QStringLiteral("ok"));
    }
};

ORV_TEST_MAIN(TestConversion)
#include "test_conversion.moc"
