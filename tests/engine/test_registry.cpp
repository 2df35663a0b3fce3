// The encoding registry: its 89 members, and for every member that can be offered the
// decoding, validity, cleaning and strict encoding of every byte and lead/trail pair,
// checked against the reference dumps committed in data/encodings/.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QtEndian>

#include "testmain.h"
#include "platform/textencoding.h"

namespace {

struct Member {
    const char* name;
    quint32 code;
    const char* internetName;
};

// The registry as the program promises it: stored presets depend on names and order.
const Member kMembers[] = {
    {"UTF8", 0x8000100, "UTF-8"},
    {"UTF16", 0x100, "UTF-16"},
    {"UTF16BE", 0x10000100, "UTF-16BE"},
    {"UTF16LE", 0x14000100, "UTF-16LE"},
    {"UTF32", 0xC000100, "UTF-32"},
    {"UTF32BE", 0x18000100, "UTF-32BE"},
    {"UTF32LE", 0x1C000100, "UTF-32LE"},
    {"ASCII", 0x600, "US-ASCII"},
    {"DOSArabic", 0x419, "IBM864"},
    {"DOSBalticRim", 0x406, "IBM775"},
    {"DOSCanadianFrench", 0x418, "IBM863"},
    {"DOSChineseSimplif", 0x421, "GBK"},
    {"DOSCyrillic", 0x413, "IBM855"},
    {"DOSGreek", 0x405, "cp737"},
    {"DOSGreek1", 0x411, "IBM851"},
    {"DOSGreek2", 0x41C, "IBM869"},
    {"DOSHebrew", 0x417, "IBM862"},
    {"DOSIcelandic", 0x416, "IBM861"},
    {"DOSLatin1", 0x410, "IBM850"},
    {"DOSLatin2", 0x412, "IBM852"},
    {"DOSLatinUS", 0x400, "IBM437"},
    {"DOSNordic", 0x41A, "IBM865"},
    {"DOSPortuguese", 0x415, "IBM860"},
    {"DOSRussian", 0x41B, "IBM866"},
    {"DOSTurkish", 0x414, "IBM857"},
    {"ISOLatin1", 0x201, "ISO-8859-1"},
    {"ISOLatin2", 0x202, "ISO-8859-2"},
    {"ISOLatin3", 0x203, "ISO-8859-3"},
    {"ISOLatin4", 0x204, "ISO-8859-4"},
    {"ISOLatin5", 0x209, "ISO-8859-9"},
    {"ISOLatin6", 0x20A, "ISO-8859-10"},
    {"ISOLatin7", 0x20D, "ISO-8859-13"},
    {"ISOLatin8", 0x20E, "ISO-8859-14"},
    {"ISOLatin9", 0x20F, "ISO-8859-15"},
    {"ISOLatinArabic", 0x206, "ISO-8859-6"},
    {"ISOLatinCyrillic", 0x205, "ISO-8859-5"},
    {"ISOLatinGreek", 0x207, "ISO-8859-7"},
    {"ISOLatinHebrew", 0x208, "ISO-8859-8"},
    {"KOI8_R", 0xA02, "KOI8-R"},
    {"MacArabic", 0x4, "x-mac-arabic"},
    {"MacArmenian", 0x18, ""},
    {"MacBengali", 0xD, ""},
    {"MacBurmese", 0x13, ""},
    {"MacCeltic", 0x27, ""},
    {"MacCentralEurRoman", 0x1D, "x-mac-centraleurroman"},
    {"MacChineseSimp", 0x19, "x-mac-simp-chinese"},
    {"MacChineseTrad", 0x2, "x-mac-trad-chinese"},
    {"MacCroatian", 0x24, "x-mac-croatian"},
    {"MacCyrillic", 0x7, "x-mac-cyrillic"},
    {"MacDevanagari", 0x9, ""},
    {"MacDingbats", 0x22, "x-mac-dingbats"},
    {"MacEthiopic", 0x1C, ""},
    {"MacExtArabic", 0x1F, ""},
    {"MacGaelic", 0x28, ""},
    {"MacGeorgian", 0x17, ""},
    {"MacGreek", 0x6, "x-mac-greek"},
    {"MacGujarati", 0xB, ""},
    {"MacGurmukhi", 0xA, ""},
    {"MacHebrew", 0x5, "x-mac-hebrew"},
    {"MacIcelandic", 0x25, "x-mac-icelandic"},
    {"MacJapanese", 0x1, "x-mac-japanese"},
    {"MacKannada", 0x10, ""},
    {"MacKhmer", 0x14, ""},
    {"MacKorean", 0x3, "x-mac-korean"},
    {"MacLaotian", 0x16, ""},
    {"MacMalayalam", 0x11, ""},
    {"MacMongolian", 0x1B, ""},
    {"MacOriya", 0xC, ""},
    {"MacRoman", 0x0, "macintosh"},
    {"MacRomanian", 0x26, "x-mac-romanian"},
    {"MacSinhalese", 0x12, ""},
    {"MacSymbol", 0x21, "x-mac-symbol"},
    {"MacTamil", 0xE, ""},
    {"MacTelugu", 0xF, ""},
    {"MacThai", 0x15, "x-mac-thai"},
    {"MacTibetan", 0x1A, ""},
    {"MacTurkish", 0x23, "x-mac-turkish"},
    {"MacVietnamese", 0x1E, ""},
    {"WindowsANSI", 0x500, "windows-1252"},
    {"WindowsArabic", 0x506, "windows-1256"},
    {"WindowsBalticRim", 0x507, "windows-1257"},
    {"WindowsCyrillic", 0x502, "windows-1251"},
    {"WindowsGreek", 0x503, "windows-1253"},
    {"WindowsHebrew", 0x505, "windows-1255"},
    {"WindowsKoreanJohab", 0x510, "Johab"},
    {"WindowsLatin1", 0x500, "windows-1252"},
    {"WindowsLatin2", 0x501, "windows-1250"},
    {"WindowsLatin5", 0x504, "windows-1254"},
    {"WindowsVietnamese", 0x508, "windows-1258"},
};

QByteArray hex(const char* h) { return QByteArray::fromHex(h); }

// The bytes of a text without lone surrogates in a Unicode form, character by character (UTF-8
// as Qt writes it); a marked form writes a little-endian mark before any text.
QByteArray oneByOne(const QString& member, const QString& text) {
    if (member == u"UTF8") return text.toUtf8();
    const bool be = member.endsWith(u"BE");
    const bool marked = (member == u"UTF16" || member == u"UTF32") && !text.isEmpty();
    QByteArray r;
    char b[4];
    if (member.startsWith(u"UTF16")) {
        if (marked) r = hex("fffe");
        for (const QChar c : text) {
            if (be) qToBigEndian<quint16>(c.unicode(), b);
            else qToLittleEndian<quint16>(c.unicode(), b);
            r.append(b, 2);
        }
        return r;
    }
    if (marked) r = hex("fffe0000");
    for (const char32_t c : text.toUcs4()) {
        if (be) qToBigEndian<quint32>(c, b);
        else qToLittleEndian<quint32>(c, b);
        r.append(b, 4);
    }
    return r;
}

QString units(const QString& s) {
    QStringList l;
    for (QChar c : s) l << QString::asprintf("%04X", c.unicode());
    return l.join(u' ');
}

// One reference dump: byte string -> decoded text, and the byte strings the encoder must
// write where several decode to the same text.
struct Dump {
    QHash<QByteArray, QString> map;
    QSet<QByteArray> preferred;
    QSet<int> leads;
};

bool readDump(const QString& member, Dump& d) {
    QFile f(qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/tests/engine/data/encodings/") + member +
            QStringLiteral(".txt"));
    if (!f.open(QIODevice::ReadOnly)) return false;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> cols = line.split('\t');
        const QByteArray bytes = QByteArray::fromHex(cols.at(0));
        QString text;
        for (const QByteArray& u : cols.at(1).split(' ')) text.append(QChar(char16_t(u.toUInt(nullptr, 16))));
        d.map.insert(bytes, text);
        if (cols.size() > 2 && cols.at(2) == "*") d.preferred.insert(bytes);
        if (bytes.size() == 2) d.leads.insert(uchar(bytes.at(0)));
    }
    return !d.map.isEmpty();
}

}  // namespace

class TestRegistry : public QObject {
    Q_OBJECT
private slots:
    void members() {
        QCOMPARE(TextEncoding::memberCount(), int(std::size(kMembers)));
        QSet<QString> folded;
        for (int i = 0; i < TextEncoding::memberCount(); ++i) {
            const TextEncoding e = TextEncoding::member(i);
            QCOMPARE(e.position(), i);
            QCOMPARE(e.name(), QLatin1String(kMembers[i].name));
            QCOMPARE(e.code(), kMembers[i].code);
            QCOMPARE(e.internetName(), QLatin1String(kMembers[i].internetName));
            QCOMPARE(e.hasConverter(), !e.internetName().isEmpty());
            QCOMPARE(TextEncoding::byName(e.name().toUpper()), e);
            folded.insert(e.name().toCaseFolded());
        }
        QCOMPARE(folded.size(), 89);  // display names differ even ignoring case
        QVERIFY(TextEncoding::member(89).isNull());
        QVERIFY(TextEncoding::member(-1).isNull());
        QCOMPARE(TextEncoding::utf8().name(), QStringLiteral("UTF8"));
        QCOMPARE(TextEncoding::member(78).code(), 1280u);
        QCOMPARE(TextEncoding::member(78).internetName(), QStringLiteral("windows-1252"));
    }

    // A member without a mapping reads nothing, accepts only the empty text and writes nothing.
    void memberWithoutConverter() {
        const TextEncoding e = TextEncoding::byName(u"MacArmenian");
        QVERIFY(!e.hasConverter());
        QVERIFY(e.isValidData(QByteArray()));
        QVERIFY(!e.isValidData("A"));
        QCOMPARE(e.decode("A"), QString());
        QByteArray out;
        QVERIFY(!e.encode(u"A", out));
        QVERIFY(!TextEncoding().hasConverter());
    }

    void tables_data() {
        QTest::addColumn<QString>("member");
        for (int i = 8; i < TextEncoding::memberCount(); ++i)
            if (TextEncoding::member(i).hasConverter())
                QTest::newRow(qPrintable(TextEncoding::member(i).name())) << TextEncoding::member(i).name();
    }

    // Every byte and every lead/trail pair decodes, validates and cleans as the reference says.
    void tables() {
        QFETCH(QString, member);
        const TextEncoding e = TextEncoding::byName(member);
        Dump d;
        QVERIFY2(readDump(member, d), "reference dump missing");
        for (int b = 0; b < 256; ++b) {
            const QByteArray one(1, char(b));
            const bool valid = d.map.contains(one);
            QVERIFY2(e.isValidData(one) == valid, qPrintable(QString::asprintf("byte %02X", b)));
            QCOMPARE(units(e.decode(one)), units(d.map.value(one)));
            QCOMPARE(e.removeInvalid(one), valid ? one : QByteArray());
        }
        for (int lead : std::as_const(d.leads)) {
            for (int t = 0; t < 256; ++t) {
                const char pair[2] = {char(lead), char(t)};
                const QByteArray two(pair, 2);
                const QByteArray trail(1, char(t));
                if (d.map.contains(two)) {
                    QVERIFY2(e.isValidData(two), two.toHex().constData());
                    QCOMPARE(units(e.decode(two)), units(d.map.value(two)));
                    QCOMPARE(e.removeInvalid(two), two);
                } else {
                    // An unassigned pair: an ASCII trail is read again on its own.
                    const QByteArray kept = (t < 0x80 && d.map.contains(trail)) ? trail : QByteArray();
                    QVERIFY2(!e.isValidData(two), two.toHex().constData());
                    QCOMPARE(e.removeInvalid(two), kept);
                    QCOMPARE(units(e.decode(two)), units(d.map.value(kept)));
                }
            }
        }
    }

    void tablesEncode_data() { tables_data(); }

    // The encoder writes exactly what decodes back, and nothing else.
    void tablesEncode() {
        QFETCH(QString, member);
        const TextEncoding e = TextEncoding::byName(member);
        Dump d;
        QVERIFY(readDump(member, d));
        QHash<QString, QList<QByteArray>> byText;
        for (auto it = d.map.cbegin(); it != d.map.cend(); ++it) byText[it.value()].append(it.key());
        QSet<char16_t> single;
        for (auto it = byText.cbegin(); it != byText.cend(); ++it) {
            QByteArray expected = it.value().first();
            if (it.value().size() > 1)
                for (const QByteArray& b : it.value())
                    if (d.preferred.contains(b)) expected = b;
            QByteArray out;
            qsizetype bad = 0;
            QVERIFY2(e.encode(it.key(), out, &bad), qPrintable(units(it.key())));
            QCOMPARE(out.toHex(), expected.toHex());
            QCOMPARE(bad, qsizetype(-1));
            if (it.key().size() == 1) single.insert(it.key().at(0).unicode());
        }
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (c == 0xFEFF) continue;  // a leading one is a signature, checked apart
            const char16_t u = char16_t(c);
            QVERIFY2(e.canEncode(QStringView(&u, 1)) == single.contains(u), qPrintable(QString::asprintf("U+%04X", unsigned(c))));
        }
        QVERIFY(!e.canEncode(u"\U0001F600"));
    }

    // The Unicode forms and ASCII: validity, cleaning (each maximal ill-formed subsequence,
    // unpaired surrogates, odd trailing bytes) and decoding, byte-order marks included.
    void unicodeForms_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QByteArray>("cleaned");
        QTest::addColumn<QString>("text");
        QTest::newRow("utf8 ok") << "UTF8" << hex("41c3a9e282acf09f9880") << true << hex("41c3a9e282acf09f9880")
                                 << QStringLiteral("Aé€\U0001F600");
        QTest::newRow("utf8 bom kept") << "UTF8" << hex("efbbbf41") << true << hex("efbbbf41") << QStringLiteral("\uFEFFA");
        QTest::newRow("utf8 stray bytes") << "UTF8" << hex("41ffff42") << false << hex("4142") << QStringLiteral("AB");
        QTest::newRow("utf8 overlong") << "UTF8" << hex("41c0afe080af42") << false << hex("4142") << QStringLiteral("AB");
        QTest::newRow("utf8 surrogate") << "UTF8" << hex("eda080") << false << QByteArray() << QString();
        QTest::newRow("utf8 above 10FFFF") << "UTF8" << hex("f4908080") << false << QByteArray() << QString();
        QTest::newRow("utf8 maximal subpart") << "UTF8" << hex("e282c3a9") << false << hex("c3a9") << QStringLiteral("é");
        QTest::newRow("utf8 truncated end") << "UTF8" << hex("41f09f98") << false << hex("41") << QStringLiteral("A");
        QTest::newRow("ascii") << "ASCII" << hex("41ffff42") << false << hex("4142") << QStringLiteral("AB");
        QTest::newRow("ascii ok") << "ASCII" << hex("007f") << true << hex("007f") << QStringLiteral("\u0000\u007F");
        QTest::newRow("utf16 no bom is BE") << "UTF16" << hex("00410042") << true << hex("00410042") << QStringLiteral("AB");
        QTest::newRow("utf16 LE bom consumed") << "UTF16" << hex("fffe4100") << true << hex("fffe4100") << QStringLiteral("A");
        QTest::newRow("utf16 BE bom consumed") << "UTF16" << hex("feff0041") << true << hex("feff0041") << QStringLiteral("A");
        QTest::newRow("utf16 odd byte") << "UTF16" << hex("004100") << false << hex("0041") << QStringLiteral("A");
        QTest::newRow("utf16be bom stays") << "UTF16BE" << hex("feff0041") << true << hex("feff0041") << QStringLiteral("\uFEFFA");
        QTest::newRow("utf16le pair") << "UTF16LE" << hex("3dd800de") << true << hex("3dd800de") << QStringLiteral("\U0001F600");
        QTest::newRow("utf16le lone high") << "UTF16LE" << hex("3dd84100") << false << hex("4100") << QStringLiteral("A");
        QTest::newRow("utf16le lone low") << "UTF16LE" << hex("4100 00de") << false << hex("4100") << QStringLiteral("A");
        QTest::newRow("utf32 no bom is BE") << "UTF32" << hex("00000041") << true << hex("00000041") << QStringLiteral("A");
        QTest::newRow("utf32 LE bom") << "UTF32" << hex("fffe000041000000") << true << hex("fffe000041000000") << QStringLiteral("A");
        QTest::newRow("utf32be too big") << "UTF32BE" << hex("0011000000000041") << false << hex("00000041") << QStringLiteral("A");
        QTest::newRow("utf32le surrogate, tail") << "UTF32LE" << hex("00d80000410000004142") << false << hex("41000000")
                                                 << QStringLiteral("A");
        // Dropping what comes first must not make a byte-order mark of what follows.
        QTest::newRow("utf16 cleaned stays BE (FF FE)") << "UTF16" << hex("d800fffe00d84100") << false
                                                        << hex("fefffffe00d84100") << QStringLiteral("\uFFFE\u00D8\u4100");
        QTest::newRow("utf16 cleaned stays BE (FE FF)") << "UTF16" << hex("dc00feff0041") << false << hex("fefffeff0041")
                                                        << QStringLiteral("\uFEFFA");
        QTest::newRow("utf16 LE mark, bad unit") << "UTF16" << hex("fffe00d84100") << false << hex("fffe4100")
                                                 << QStringLiteral("A");
        QTest::newRow("utf32 cleaned stays BE") << "UTF32" << hex("0000d8000000feff00000041") << false
                                                << hex("0000feff0000feff00000041") << QStringLiteral("\uFEFFA");
    }

    void unicodeForms() {
        QFETCH(QString, member);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QFETCH(QByteArray, cleaned);
        QFETCH(QString, text);
        const TextEncoding e = TextEncoding::byName(member);
        QCOMPARE(e.isValidData(bytes), valid);
        QCOMPARE(e.removeInvalid(bytes).toHex(), cleaned.toHex());
        QVERIFY(e.isValidData(cleaned));
        QCOMPARE(e.decode(bytes), text);
        QCOMPARE(e.decode(cleaned), text);
    }

    // Decoding skips exactly what the cleaning drops, in one pass, and says whether it did;
    // the cleaning's result is valid and cleaning it again changes nothing. Random bytes,
    // drawn mostly from the bytes that make up multi-byte sequences.
    void decodeAgreesWithCleaning_data() {
        QTest::addColumn<QString>("member");
        for (const char* m : {"UTF8", "UTF16", "UTF16LE", "UTF32", "UTF32BE", "ASCII", "WindowsANSI", "MacHebrew",
                              "MacJapanese", "MacKorean", "DOSChineseSimplif", "WindowsKoreanJohab"})
            QTest::newRow(m) << QString::fromLatin1(m);
    }

    void decodeAgreesWithCleaning() {
        QFETCH(QString, member);
        const TextEncoding e = TextEncoding::byName(member);
        QRandomGenerator rng(1234);
        const uchar pool[] = {0x00, 0x0A, 0x41, 0x7F, 0x80, 0x81, 0x8F, 0x9F, 0xA0, 0xA1, 0xBF, 0xC0, 0xC2,
                              0xDF, 0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFE, 0xFF, 0xD8, 0xDC, 0x10};
        for (int round = 0; round < 3000; ++round) {
            QByteArray b;
            const int len = rng.bounded(1, 40);
            for (int i = 0; i < len; ++i)
                b.append(char(rng.bounded(4) ? pool[rng.bounded(int(sizeof pool))] : rng.bounded(256)));
            bool valid = false;
            const QString text = e.decode(b, &valid);
            const QByteArray clean = e.removeInvalid(b);
            QCOMPARE(valid, e.isValidData(b));
            QVERIFY2(e.isValidData(clean), b.toHex().constData());
            QCOMPARE(e.removeInvalid(clean), clean);
            QCOMPARE(text, e.decode(clean));
            if (valid) QCOMPARE(clean, b);
        }
    }

    // A big text is read in pieces cut by pieceEnd, the later ones decoded by continuation():
    // the pieces give the text and the validity of the whole, even for the smallest pieces
    // and when the bytes held end inside a character, and no piece is longer than asked (but
    // for a mark and the first character), whatever the bytes: half the texts hold no byte
    // below 80, as double-byte text without ASCII.
    void piecesDecodeAsWhole_data() {
        QTest::addColumn<QString>("member");
        for (const char* m : {"UTF8", "UTF16", "UTF16LE", "UTF32", "UTF32LE", "ASCII", "MacArabic", "MacJapanese",
                              "MacKorean", "MacChineseSimp", "MacChineseTrad", "DOSChineseSimplif",
                              "WindowsKoreanJohab"})
            QTest::newRow(m) << QString::fromLatin1(m);
    }

    void piecesDecodeAsWhole() {
        QFETCH(QString, member);
        const TextEncoding e = TextEncoding::byName(member);
        QRandomGenerator rng(77);
        const uchar pool[] = {0x00, 0x41, 0x80, 0x81, 0xA0, 0xBF, 0xC3, 0xD8, 0xDC, 0xE4, 0xF0, 0x9F, 0xFE, 0xFF};
        for (int round = 0; round < 4000; ++round) {
            QByteArray b;
            const bool high = round % 2;
            const int len = rng.bounded(1, high ? 60 : 24);
            for (int i = 0; i < len; ++i) {
                const int byte = rng.bounded(3) ? pool[rng.bounded(int(sizeof pool))] : rng.bounded(256);
                b.append(char(high ? byte | 0x80 : byte));
            }
            const qsizetype want = rng.bounded(1, high ? 12 : 6);
            bool wholeValid = false;
            const QString whole = e.decode(b, &wholeValid);
            const TextEncoding next = e.continuation(b);
            QString joined;
            bool valid = true;
            for (qsizetype pos = 0; pos < b.size();) {
                const TextEncoding& by = pos == 0 ? e : next;
                // As a reader asks: holding one byte past want, and more while the cut comes
                // at the end of what it holds (the character there may go on).
                qsizetype n = 0;
                for (qsizetype more = 1;; more += want) {
                    const QByteArray held = b.left(pos + want + more);
                    n = by.pieceEnd(held, pos, want);
                    if (n < held.size() - pos || held.size() == b.size()) break;
                }
                QVERIFY2(n > 0 && pos + n <= b.size(), b.toHex().constData());
                QVERIFY2(n <= std::max<qsizetype>(want, pos == 0 ? 8 : 4),
                         qPrintable(b.toHex() + " cut at " + QByteArray::number(pos + n)));
                bool ok = true;
                joined += by.decode(b.mid(pos, n), &ok);
                valid = valid && ok;
                pos += n;
            }
            QVERIFY2(joined == whole, qPrintable(b.toHex() + " in pieces of " + QByteArray::number(want)));
            QCOMPARE(valid, wholeValid);
        }
    }

    // The UTF-8 encoder's wide path writes a block where the buffer it fills ends: fifteen
    // three-byte characters and a pair, 49 bytes, on the last bytes of the 64 KiB buffer.
    void utf8BlockAtBufferEnd() {
        QString block = QString(976, u'a') + QString(16, QChar(0x4E00));
        QString text = block.repeated(63) + QString(976, u'a') + QString(15, QChar(0x4E00)) +
                       QStringLiteral("\U0001F600") + QString(100, u'a');
        const TextEncoding e = TextEncoding::byName(u"UTF8");
        QByteArray out;
        QVERIFY(e.encode(text, out));
        QCOMPARE(out, text.toUtf8());
        QByteArray fromUtf16 = TextEncoding::byName(u"UTF16LE").decode(
            QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)).toUtf8();
        QCOMPARE(fromUtf16, out);
    }

    // MacArabic and MacHebrew have right-to-left twins of ASCII characters: each reads as its
    // character inside U+202E ... U+202C and is written back as itself, so every byte comes
    // back, one by one and all together.
    void rightToLeftTwins_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QByteArray>("twin");
        QTest::addColumn<QString>("text");
        QTest::newRow("MacArabic") << "MacArabic" << hex("a8") << QStringLiteral("\u202E(\u202C");
        QTest::newRow("MacHebrew") << "MacHebrew" << hex("a8") << QStringLiteral("\u202E)\u202C");
    }

    void rightToLeftTwins() {
        QFETCH(QString, member);
        QFETCH(QByteArray, twin);
        QFETCH(QString, text);
        const TextEncoding e = TextEncoding::byName(member);
        QCOMPARE(e.decode(twin), text);
        QByteArray all;
        QSet<QString> texts;
        for (int b = 0; b < 256; ++b) {
            const QByteArray one(1, char(b));
            if (!e.isValidData(one)) continue;
            all += one;
            const QString t = e.decode(one);
            QVERIFY2(!texts.contains(t), qPrintable(QString::asprintf("byte %02X has a twin", b)));
            texts.insert(t);
            QByteArray back;
            QVERIFY2(e.encode(t, back), qPrintable(QString::asprintf("byte %02X", b)));
            QCOMPARE(back.toHex(), one.toHex());
        }
        QVERIFY(all.size() > 200);
        const QString allText = e.decode(all);
        QByteArray back;
        QVERIFY(e.encode(allText, back));
        QCOMPARE(back.toHex(), all.toHex());
        QVERIFY(!e.canEncode(u"\u202E"));
        QVERIFY(!e.canEncode(u"\u202E(("));
    }

    // A text written in two pieces, cut at every place, the first piece's sequence tail
    // carried to the second, gives the bytes of the whole: a sequence the member writes as
    // one byte string is never cut, and what is cut is held back only where the whole
    // text's characters start.
    void writtenInPieces_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QByteArray>("bytes");
        for (const char* m : {"MacArabic", "MacHebrew"}) {
            QByteArray all;
            for (int b = 0; b < 256; ++b)
                if (TextEncoding::byName(QString::fromLatin1(m)).isValidData(QByteArray(1, char(b)))) all += char(b);
            QTest::newRow(m) << QString::fromLatin1(m) << all;
        }
        // U+F860 Z ), and ) begins longer sequences: it is not held back after a whole one.
        QTest::newRow("MacKorean") << "MacKorean" << hex("a56ea56e41a541");
    }

    void writtenInPieces() {
        QFETCH(QString, member);
        QFETCH(QByteArray, bytes);
        const TextEncoding e = TextEncoding::byName(member);
        const QString text = e.decode(bytes);
        for (qsizetype cut = 0; cut <= text.size(); ++cut) {
            QString first = text.left(cut);
            const QString carry = first.right(e.sequenceTail(first));
            first.chop(carry.size());
            QByteArray joined;
            auto sink = [&joined](const char* p, qsizetype n) { return joined.append(p, n), true; };
            QCOMPARE(e.encodeTo(first, sink), qsizetype(-1));
            QCOMPARE(e.encodeTo(carry + text.mid(cut), sink, first.isEmpty()), qsizetype(-1));
            QCOMPARE(joined.toHex(), bytes.toHex());
        }
    }

    // What is written: byte-order marks, the signature rule and the strict refusal.
    void encoding_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("bad");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("utf16 bom then LE") << "UTF16" << QStringLiteral("A\U0001F600") << qsizetype(-1) << hex("fffe41003dd800de");
        QTest::newRow("utf32 bom then LE") << "UTF32" << QStringLiteral("A") << qsizetype(-1) << hex("fffe000041000000");
        QTest::newRow("utf16 empty: no mark") << "UTF16" << QString() << qsizetype(-1) << QByteArray();
        QTest::newRow("utf16be no mark") << "UTF16BE" << QStringLiteral("A") << qsizetype(-1) << hex("0041");
        QTest::newRow("utf8 keeps U+FEFF") << "UTF8" << QStringLiteral("\uFEFFA") << qsizetype(-1) << hex("efbbbf41");
        QTest::newRow("1252 drops leading U+FEFF") << "WindowsANSI" << QStringLiteral("\uFEFFé") << qsizetype(-1) << hex("e9");
        QTest::newRow("1252 refuses inner U+FEFF") << "WindowsANSI" << QStringLiteral("a\uFEFF") << qsizetype(1) << QByteArray();
        QTest::newRow("1252 refuses U+200B") << "WindowsANSI" << QStringLiteral("ab\u200B") << qsizetype(2) << QByteArray();
        QTest::newRow("1252 refuses U+200D") << "WindowsANSI" << QStringLiteral("\u200D") << qsizetype(0) << QByteArray();
        QTest::newRow("gbk refuses U+200B") << "DOSChineseSimplif" << QStringLiteral("中\u200B") << qsizetype(1) << QByteArray();
        QTest::newRow("gbk") << "DOSChineseSimplif" << QStringLiteral("中€") << qsizetype(-1) << hex("d6d080");
        QTest::newRow("ascii refuses é") << "ASCII" << QStringLiteral("caf\u00e9") << qsizetype(3) << QByteArray();
        QTest::newRow("lone surrogate") << "UTF8" << QString(QChar(0xD800)) << qsizetype(0) << QByteArray();
        QTest::newRow("mac hint sequence") << "MacThai" << QStringLiteral("\u0E48\uF875\u0E48") << qsizetype(-1) << hex("83e8");
        QTest::newRow("cp864 has no percent sign") << "DOSArabic" << QStringLiteral("5%") << qsizetype(1) << QByteArray();
    }

    void encoding() {
        QFETCH(QString, member);
        QFETCH(QString, text);
        QFETCH(qsizetype, bad);
        QFETCH(QByteArray, bytes);
        const TextEncoding e = TextEncoding::byName(member);
        QByteArray out;
        qsizetype at = 99;
        QCOMPARE(e.encode(text, out, &at), bad < 0);
        QCOMPARE(at, bad);
        QCOMPARE(e.firstUnencodable(text), bad);
        if (bad < 0) QCOMPARE(out.toHex(), bytes.toHex());
    }

    // Text written in pieces comes out as one whole; a refusal stops the pieces.
    void encodeInPieces() {
        const TextEncoding e = TextEncoding::byName(u"WindowsANSI");
        QString big;
        for (int i = 0; i < 50000; ++i) big += QStringLiteral("déjà vu ");
        QByteArray joined;
        int pieces = 0;
        QCOMPARE(e.encodeTo(big, [&](const char* p, qsizetype n) { joined.append(p, n); ++pieces; return true; }), qsizetype(-1));
        QVERIFY(pieces > 1);
        QCOMPARE(e.decode(joined), big);
        QCOMPARE(e.encodeTo(big, [](const char*, qsizetype) { return false; }), qsizetype(-2));
        big[300000] = QChar(0x3042);
        QCOMPARE(e.encodeTo(big, [](const char*, qsizetype) { return true; }), qsizetype(300000));
    }

    // A piece the sink refuses (a full disk, a stop) ends the encoding there: a character
    // further on that the member cannot write is never reached, so the failure stays the
    // sink's, and a big text is not encoded to the end for nothing.
    void refusalEndsEncoding_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("unwritable");
        QTest::newRow("table") << "WindowsANSI" << QString(QChar(0x3042));
        QTest::newRow("two-byte table") << "DOSChineseSimplif" << QString(QChar(0x0E01));
        QTest::newRow("ASCII") << "ASCII" << QStringLiteral("é");
        QTest::newRow("UTF-8") << "UTF8" << QString(QChar(0xD800));
        // (UTF-16 and UTF-32 look for a lone surrogate before they write anything.)
    }

    void refusalEndsEncoding() {
        QFETCH(QString, member);
        QFETCH(QString, unwritable);
        const TextEncoding e = TextEncoding::byName(member);
        QVERIFY(e.hasConverter());
        const QString text = QString(300000, u'a') + unwritable + QStringLiteral("b");
        QCOMPARE(e.encodeTo(text, [](const char*, qsizetype) { return true; }), qsizetype(300000));
        int calls = 0;
        QCOMPARE(e.encodeTo(text, [&calls](const char*, qsizetype) { return ++calls > 1 ? true : false; }),
                 qsizetype(-2));
        QCOMPARE(calls, 1);
    }

    // The Unicode forms on texts long enough for the wide paths: runs of ASCII broken by two-,
    // three- and four-byte characters at every place of a block, and a lone surrogate refused
    // where it is; the last rounds are longer than the blocks and the buffer the writers fill.
    // Written as Qt writes UTF-8, and as the text's characters put one by one in the member's
    // byte order.
    void encodeMixed_data() {
        QTest::addColumn<QString>("member");
        for (const char* m : {"UTF8", "UTF16", "UTF16BE", "UTF16LE", "UTF32", "UTF32BE"})
            QTest::newRow(m) << QString::fromLatin1(m);
    }

    void encodeMixed() {
        QFETCH(QString, member);
        const TextEncoding e = TextEncoding::byName(member);
        const char16_t pool[] = {0x00, 0x7F, 0x80, 0xE9, 0x7FF, 0x800, 0x20AC, 0xD7FF, 0xE000, 0xFFFF};
        QRandomGenerator rng(99);
        for (int round = 0; round < 3020; ++round) {
            QString text;
            const bool big = round >= 3000;
            const int len = big ? rng.bounded(30000, 80000) : rng.bounded(0, 120);
            const int density = 1 + rng.bounded(40);  // one character in density is not ASCII
            qsizetype bad = -1;
            while (text.size() < len) {
                if (rng.bounded(density)) {
                    text += QChar(char16_t(u'a' + rng.bounded(26)));
                    continue;
                }
                const int pick = rng.bounded(int(std::size(pool)) + 2);
                if (pick < int(std::size(pool))) {
                    text += QChar(pool[pick]);
                } else if ((pick == int(std::size(pool)) && rng.bounded(8)) || big) {
                    text += QStringLiteral("\U0001F600");
                } else {
                    if (bad < 0) bad = text.size();
                    text += QChar(char16_t(rng.bounded(2) ? 0xD800 : 0xDC00));  // unpaired,
                    if (text.size() < len) text += u'x';                        // kept so

                }
            }
            if (big && round % 2) {  // one lone surrogate, anywhere but inside a pair
                bad = rng.bounded(int(text.size()));
                while (bad > 0 && text.at(bad - 1).isHighSurrogate()) --bad;
                text.insert(bad, QChar(0xDC00));
            }
            QByteArray out;
            qsizetype at = 99;
            QCOMPARE(e.encode(text, out, &at), bad < 0);
            QCOMPARE(at, bad);
            QCOMPARE(e.firstUnencodable(text), bad);
            if (bad < 0) QCOMPARE(out.toHex(), oneByOne(member, text).toHex());
        }
    }

    // Text of two-byte characters between ASCII (Cyrillic, Greek, Hebrew...; Latin), which the
    // UTF-8 codec reads and writes sixteen units at a time: written as Qt writes it, read back as
    // it was, and, with bytes damaged here and there (stray continuation bytes, lone or
    // overlong leads, three- and four-byte sequences cut short, at every place in a block),
    // read as its cleaning is, with the same verdict as the validity test.
    void utf8TwoByteText() {
        const TextEncoding e = TextEncoding::byName(u"UTF8");
        const char16_t others[] = {0x80, 0xE9, 0x410, 0x44F, 0x5D0, 0x7FF, 0x800, 0x20AC};
        const char* damage[] = {"80", "bf", "c0", "c1", "c2", "df", "e0a0", "ed", "f0", "f09f98", "f5", "ff", "d0d0"};
        QRandomGenerator rng(4321);
        for (int round = 0; round < 3000; ++round) {
            QString text;
            const int len = rng.bounded(0, 100);
            const int ascii = rng.bounded(1, 8);  // one unit in ascii is ASCII
            const bool latin = round % 3 == 0;     // or all but one in twenty, as in Latin text
            while (text.size() < len) {
                if (latin ? rng.bounded(20) != 0 : rng.bounded(ascii) == 0)
                    text += QChar(char16_t(rng.bounded(2) ? u' ' : u'a' + rng.bounded(26)));
                else if (rng.bounded(40) == 0) text += rng.bounded(2) ? QStringLiteral("\U0001F600") : QString(QChar(others[7]));
                else text += QChar(char16_t(rng.bounded(6) ? 0x430 + rng.bounded(32) : others[rng.bounded(7)]));
            }
            QByteArray bytes;
            QVERIFY(e.encode(text, bytes));
            QCOMPARE(bytes.toHex(), text.toUtf8().toHex());
            bool valid = false;
            QCOMPARE(e.decode(bytes, &valid), text);
            QVERIFY(valid);
            for (int k = rng.bounded(1, 4); k > 0 && !bytes.isEmpty(); --k) {
                const QByteArray bad = QByteArray::fromHex(damage[rng.bounded(int(std::size(damage)))]);
                const qsizetype at = rng.bounded(int(bytes.size()));
                if (rng.bounded(2)) bytes.replace(at, bad.size(), bad);
                else bytes.insert(at, bad);
            }
            const QString decoded = e.decode(bytes, &valid);
            QVERIFY2(decoded == QString::fromUtf8(e.removeInvalid(bytes)), bytes.toHex().constData());
            QVERIFY2(valid == e.isValidData(bytes), bytes.toHex().constData());
        }
    }

    void caseFolding() {
        QCOMPARE(TextEncoding::foldCase(U'A'), U'a');
        QCOMPARE(TextEncoding::foldCase(U'\u00C9'), U'\u00E9');
        QCOMPARE(TextEncoding::foldCase(U'\u1E9E'), U'\u00DF');    // simple folding: ẞ to ß, not "ss"
        QCOMPARE(TextEncoding::foldCase(U'\u0130'), U'\u0130');    // no simple folding for İ
        QCOMPARE(TextEncoding::foldCase(U'\U00010400'), U'\U00010428');
    }
};

ORV_TEST_MAIN(TestRegistry)
#include "test_registry.moc"
