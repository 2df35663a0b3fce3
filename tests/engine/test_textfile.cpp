// Reading a file whole and writing one safely: only regular files are read; a failed
// write, whatever its cause, leaves the target byte for byte as it was.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testfiles.h"
#include "testfilesystems.h"
#include "testmain.h"
#include "engine/conversion.h"

namespace {

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

using TestFiles::setImmutable;

}  // namespace

class TestTextFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }

private slots:
    void read_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("regular") << "text.txt" << false << QByteArray("caf\xe9\r\n");
        QTest::newRow("empty") << "empty.txt" << false << QByteArray();
        QTest::newRow("link to a file") << "link.txt" << false << QByteArray("caf\xe9\r\n");
        QTest::newRow("missing") << "missing.txt" << true << QByteArray();
        QTest::newRow("folder") << "folder" << true << QByteArray();
        QTest::newRow("link to a folder") << "folderlink" << true << QByteArray();
        QTest::newRow("pipe") << "pipe" << true << QByteArray();
        QTest::newRow("no name") << "" << true << QByteArray();
    }

    void read() {
        QFETCH(QString, name);
        QFETCH(bool, failed);
        QFETCH(QByteArray, bytes);
        QVERIFY(writeBytes(path("text.txt"), "caf\xe9\r\n"));
        QVERIFY(writeBytes(path("empty.txt"), QByteArray()));
        QFile::link(path("text.txt"), path("link.txt"));
        QDir(dir_.path()).mkpath("folder");
        QFile::link(path("folder"), path("folderlink"));
        ::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600);  // a read would block forever
        const TextEncoding latin1 = TextEncoding::byName(u"ISOLatin1");
        EncText text{"old", TextEncoding()};
        Engine::FileDates dates;
        QCOMPARE(Engine::LireFichier(name.isEmpty() ? name : path(name), latin1, text, dates), failed);
        QCOMPARE(text.bytes, bytes);
        QCOMPARE(text.enc, latin1);
        if (!failed) QCOMPARE(dates.modified, QFileInfo(path(name)).lastModified());
    }

    // A longer old content leaves nothing behind; permissions stay; no temporary file is left.
    void writeReplacesWhole() {
        const QString target = path("out.txt");
        QVERIFY(writeBytes(target, QByteArray(5000, 'x')));
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        const QStringList before = QDir(dir_.path()).entryList(QDir::Files);
        QVERIFY(!Engine::SauvFichier(target, QStringLiteral("é\r\n"), TextEncoding::byName(u"WindowsANSI"), false, {}));
        QCOMPARE(readBytes(target), QByteArray("\xe9\r\n"));
        const auto userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;  // the same bits, seen as "us"
        QCOMPARE(QFile::permissions(target) & ~userBits, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), before);
    }

    // The modification date is given back; the creation date cannot be set here, which is
    // no failure; an absent date is left alone.
    void writeKeepsDates() {
        const QString target = path("dated.txt");
        const QDateTime when = QDateTime::fromString(QStringLiteral("2001-02-03T04:05:06"), Qt::ISODate);
        Engine::FileDates dates;
        dates.created = when.addYears(-1);
        dates.modified = when;
        QVERIFY(!Engine::SauvFichier(target, QStringLiteral("a"), TextEncoding::utf8(), true, dates));
        QCOMPARE(QFileInfo(target).lastModified(), when);
        QVERIFY(!Engine::SauvFichier(target, QStringLiteral("b"), TextEncoding::utf8(), true, {}));
        QVERIFY(QFileInfo(target).lastModified() > when);
        QVERIFY(!Engine::SauvFichier(target, QStringLiteral("c"), TextEncoding::utf8(), false, dates));
        QVERIFY(QFileInfo(target).lastModified() > when);
    }

    // A text the destination cannot hold is not written, even deep into a big file: the old
    // file stays byte for byte and the caller learns the character and its line.
    void unrepresentableLeavesTargetUntouched() {
        const QString target = path("keep.txt");
        const QByteArray old("old content\n");
        QVERIFY(writeBytes(target, old));
        QString text;
        for (int i = 0; i < 100000; ++i) text += QStringLiteral("line\r\n");
        text += QStringLiteral("a\rb\nprix: 5 \u20ac\n");
        Engine::WriteFailure why;
        QVERIFY(Engine::SauvFichier(target, text, TextEncoding::byName(u"ISOLatin1"), false, {}, &why));
        QCOMPARE(readBytes(target), old);
        QCOMPARE(why.kind, Engine::WriteFailure::Unrepresentable);
        QCOMPARE(why.character, char32_t(0x20AC));
        QCOMPARE(why.line, 100003);
        QCOMPARE(why.index, text.indexOf(QChar(0x20AC)));
        QCOMPARE(QDir(dir_.path()).entryList({"keep*"}, QDir::Files), QStringList{"keep.txt"});
    }

    // The explanation under the encoding message, in French: the character itself where it
    // shows as itself, its code, and its line.
    void unwritableExplained_data() {
        QTest::addColumn<uint>("character");
        QTest::addColumn<QString>("text");
        const auto phrase = [](const char* nom, int ligne) {
            return QStringLiteral("Le caract\u00E8re %1 de la ligne %2 n'existe pas dans l'encodage de destination.")
                .arg(QString::fromUtf8(nom))
                .arg(ligne);
        };
        QTest::newRow("a letter") << 0xE9u << phrase("\u00AB\u00A0\u00E9\u00A0\u00BB (U+00E9)", 2);
        QTest::newRow("a symbol") << 0x20ACu << phrase("\u00AB\u00A0\u20AC\u00A0\u00BB (U+20AC)", 2);
        QTest::newRow("beyond the first plane") << 0x1F600u << phrase("\u00AB\u00A0\U0001F600\u00A0\u00BB (U+1F600)", 2);
        QTest::newRow("a combining accent") << 0x301u << phrase("U+0301", 2);
        QTest::newRow("a no-break space") << 0xA0u << phrase("U+00A0", 2);
        QTest::newRow("a control character") << 0x85u << phrase("U+0085", 2);
        QTest::newRow("a private code") << 0xE000u << phrase("U+E000", 2);
    }
    void unwritableExplained() {
        QFETCH(uint, character);
        QFETCH(QString, text);
        QCOMPARE(Engine::unwritableText(char32_t(character), 2), text);
    }

    // A full disk, made by a file-size limit: the write fails half-way, the old file stays.
    void fullDiskLeavesTargetUntouched() {
        const QString target = path("full.txt");
        QVERIFY(writeBytes(target, "old"));
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
        rlimit small = old;
        small.rlim_cur = 64 * 1024;
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
        Engine::WriteFailure why;
        const bool failed = Engine::SauvFichier(target, QString(1000000, u'x'), TextEncoding::utf8(), false, {}, &why);
        ::setrlimit(RLIMIT_FSIZE, &old);
        QVERIFY(failed);
        QCOMPARE(why.kind, Engine::WriteFailure::Io);
        QCOMPARE(readBytes(target), QByteArray("old"));
        QCOMPARE(QDir(dir_.path()).entryList({"full*"}, QDir::Files), QStringList{"full.txt"});
    }

    // A target that cannot be replaced: the failure is reported, the file stays.
    void lockedTargetLeftAlone() {
        const QString target = path("locked.txt");
        QVERIFY(writeBytes(target, "old"));
        if (::geteuid() == 0) {
            if (!setImmutable(target, true)) QSKIP("the file system cannot lock a file");
        } else {
            QVERIFY(QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::ExeOwner));
        }
        const bool failed = Engine::SauvFichier(target, QStringLiteral("new"), TextEncoding::utf8(), false, {});
        if (::geteuid() == 0)
            setImmutable(target, false);
        else
            QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(failed);
        QCOMPARE(readBytes(target), QByteArray("old"));
        QCOMPARE(QDir(dir_.path()).entryList({"locked*"}, QDir::Files), QStringList{"locked.txt"});
    }

    void writeFailures_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("member");
        QTest::newRow("target is a folder") << "folder" << "UTF8";
        QTest::newRow("folder missing") << "nowhere/x.txt" << "UTF8";
        QTest::newRow("no converter") << "nc.txt" << "MacArmenian";
    }

    void writeFailures() {
        QFETCH(QString, target);
        QFETCH(QString, member);
        QDir(dir_.path()).mkpath("folder");
        QVERIFY(writeBytes(path("nc.txt"), "kept"));
        Engine::WriteFailure why;
        QVERIFY(Engine::SauvFichier(path(target), QStringLiteral("x"), TextEncoding::byName(member), false, {}, &why));
        QCOMPARE(why.kind, Engine::WriteFailure::Io);
        QVERIFY(QFileInfo(path("folder")).isDir());
        QCOMPARE(readBytes(path("nc.txt")), QByteArray("kept"));
    }

    // A file converted as a stream comes out as the whole-text road gives it: the same
    // outcome, bytes and failure report, with piece borders placed everywhere (every piece
    // size from the least up to the whole file): inside characters, marks and CR LF pairs,
    // on invalid bytes, before and after a character the destination cannot hold.
    void streamLikeWhole_data() {
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("eol");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("outcome");
        const auto hex = [](const char* h) { return QByteArray::fromHex(h); };
        const int written = int(Engine::Outcome::Written), untouched = int(Engine::Outcome::Untouched),
                  refused = int(Engine::Outcome::EncodingFailed), failed = int(Engine::Outcome::WriteFailed);
        const QByteArray utf8("a\r\nb\rc\n\xc3\xa9\xe2\x82\xac\r\r\n\xf0\x9f\x98\x80z\r");
        QTest::newRow("utf8 to 1252, CR LF") << "UTF8" << "WindowsANSI" << "\r\n" << false << utf8.left(15) << written;
        QTest::newRow("utf8 to utf16, LF") << "UTF8" << "UTF16" << "\n" << false << utf8 << written;
        QTest::newRow("utf8 mark to utf16") << "UTF8" << "UTF16" << "" << false << hex("efbbbf61c3a90d0a78") << written;
        QTest::newRow("utf8 mark to 1252: a signature") << "UTF8" << "WindowsANSI" << "" << false << hex("efbbbf61620d0a63") << written;
        QTest::newRow("U+FEFF inside the text") << "UTF8" << "WindowsANSI" << "\n" << false << hex("61620d0aefbbbf63") << failed;
        QTest::newRow("utf8 invalid, forced") << "UTF8" << "UTF8" << "\r" << true << hex("e282fff09f9880780a41ff0d") << written;
        QTest::newRow("utf8 invalid") << "UTF8" << "UTF8" << "\r" << false << hex("e282fff09f9880780a41ff0d") << refused;
        QTest::newRow("utf16 LE mark to utf8") << "UTF16" << "UTF8" << "" << false << hex("fffe41003dd800de0d000a004200") << written;
        QTest::newRow("utf16 without mark to utf8") << "UTF16" << "UTF8" << "\r\n" << false << hex("0041000d000ad83dde000042") << written;
        QTest::newRow("utf16 LE lone surrogate, forced") << "UTF16" << "UTF16" << "\n" << true << hex("fffe41003dd80d000a00") << written;
        // A character of more than one unit first, after a mark or not: the smallest pieces
        // end inside it before the reader holds its end.
        QTest::newRow("utf16 LE mark, a pair first") << "UTF16" << "UTF8" << "" << false << hex("fffe3dd800de4100") << written;
        QTest::newRow("utf16 BE mark, a pair first, forced") << "UTF16" << "UTF8" << "" << true << hex("feffd83dde000041") << written;
        QTest::newRow("utf16 without mark, a pair first") << "UTF16" << "UTF8" << "" << false << hex("d83dde000041") << written;
        QTest::newRow("utf16 LE, a pair first") << "UTF16LE" << "UTF8" << "" << false << hex("3dd800de3dd800de4100") << written;
        QTest::newRow("utf16 LE mark, a lone high surrogate first, forced") << "UTF16" << "UTF8" << "" << true
                                                                             << hex("fffe3dd841003dd800de") << written;
        QTest::newRow("utf32 LE mark, plane 1 first") << "UTF32" << "UTF8" << "" << false << hex("fffe000000f6010041000000") << written;
        QTest::newRow("utf8, four bytes first") << "UTF8" << "UTF16LE" << "" << false << hex("f09f9880f09f988041") << written;
        QTest::newRow("utf16 mark alone") << "UTF16" << "UTF8" << "" << false << hex("fffe") << failed;
        QTest::newRow("utf32 LE mark to utf32") << "UTF32" << "UTF32" << "\n" << false
                                                << hex("fffe00004100000000f601000d0000000a000000") << written;
        QTest::newRow("utf32 to utf32, nothing to change") << "UTF32" << "UTF32" << "\r\n" << false
                                                           << hex("000000410001f6000000000d0000000a") << untouched;
        QTest::newRow("double-byte") << "MacJapanese" << "UTF8" << "\r\n" << false << hex("889f88a082a082a20d0a8ac0") << written;
        QTest::newRow("hint sequences") << "MacThai" << "MacThai" << "\n" << false << hex("83e892610d0a83e8") << written;
        // Double-byte text without a single ASCII byte: long runs of lead bytes, lone leads,
        // unassigned pairs, one-byte characters from 80 up and bytes read as several units.
        QTest::newRow("no ASCII, MacKorean") << "MacKorean" << "UTF8" << "" << false
                                             << hex("b0a1b0a2c8fea1a1b0a1ffc8fe80b0a1b0a2a1a1") << written;
        QTest::newRow("no ASCII, MacKorean to itself") << "MacKorean" << "MacKorean" << "\n" << false
                                                       << hex("b0a1b0a2c8fea1a1b0a1ffc8fe80b0a1b0a2a1a1") << untouched;
        QTest::newRow("no ASCII, MacKorean invalid") << "MacKorean" << "UTF8" << "" << false
                                                     << hex("b0a1c9a1b0a2a1ffb0a1a0ffb0a1b0") << refused;
        QTest::newRow("no ASCII, MacKorean invalid, forced") << "MacKorean" << "MacKorean" << "\n" << true
                                                             << hex("b0a1c9a1b0a2a1ffb0a1a0ffb0a1b0") << written;
        QTest::newRow("no ASCII, MacJapanese") << "MacJapanese" << "UTF16" << "" << false
                                               << hex("889f9f88eaa482a0a1de889f9f8885ab") << written;
        QTest::newRow("no ASCII, MacJapanese invalid, forced") << "MacJapanese" << "MacJapanese" << "" << true
                                                               << hex("889f9f8885ab85abeaa4ff8890a1889f82a085abfcfc889f") << written;
        QTest::newRow("no ASCII, MacChineseSimp invalid, forced") << "MacChineseSimp" << "UTF8" << "" << true
                                                                  << hex("b0a1b0a1a1a1a6d980b0a1a1ffb0a1fdb0") << written;
        QTest::newRow("no ASCII, MacChineseTrad invalid, forced") << "MacChineseTrad" << "MacChineseTrad" << "" << true
                                                                  << hex("a4a1b0a1c6a1a4a180b0a1f9fea4a1ffa4") << written;
        QTest::newRow("no ASCII, GBK invalid, forced") << "DOSChineseSimplif" << "UTF8" << "" << true
                                                       << hex("b0a18180a2a181fe80b0a181ffa2ab8180fe81") << written;
        QTest::newRow("no ASCII, Johab invalid, forced") << "WindowsKoreanJohab" << "UTF8" << "" << true
                                                         << hex("88818891e0a188a1d4a188818891d3fe8881") << written;
        // Right-to-left twins of ASCII are three characters written as one byte: never cut.
        QTest::newRow("right-to-left twins to themselves") << "UTF8" << "MacArabic" << "\n" << false
                                                           << hex("e280ae21e280ac0d0ae280ae28e280ac") << written;
        QTest::newRow("CR LF on every border") << "WindowsANSI" << "UTF8" << "\n" << false
                                               << hex("0a61626364e9660d0a61626364e9660d") << written;
        QTest::newRow("CR at the end") << "WindowsANSI" << "UTF8" << "\n" << false << QByteArray("abc\r") << written;
        QTest::newRow("same encoding, nothing to change") << "UTF8" << "UTF8" << "\n" << false << QByteArray(utf8).replace('\r', "") << untouched;
        QTest::newRow("same encoding, endings to change") << "UTF8" << "UTF8" << "\r\n" << false << utf8 << written;
        QTest::newRow("empty file") << "UTF8" << "UTF16" << "\r\n" << false << QByteArray() << untouched;
        // The encoding's message wins over the write's, wherever the invalid byte is.
        QTest::newRow("unwritable, then invalid") << "UTF8" << "ISOLatin1" << "" << false << QByteArray("ab\xe2\x82\xac" "cd\xff") << refused;
        QTest::newRow("unwritable, then invalid, forced") << "UTF8" << "ISOLatin1" << "" << true << QByteArray("ab\xe2\x82\xac" "cd\xff") << failed;
        QTest::newRow("invalid, then unwritable") << "UTF8" << "ISOLatin1" << "" << false << QByteArray("ab\xff" "cd\xe2\x82\xac") << refused;
        QTest::newRow("unwritable, its line") << "UTF8" << "ISOLatin1" << "" << false << QByteArray("l\r\nl\r\nl\r\r\n\xe2\x82\xac") << failed;
        QTest::newRow("nothing left once cleaned") << "UTF8" << "WindowsANSI" << "" << true << QByteArray("\xff\xfe\xff") << failed;
        QTest::newRow("invalid first piece, forced, marked dest") << "UTF8" << "UTF16" << "" << true
                                                                  << QByteArray("\xff\xff\xff\xff\xff\xff" "abc") << written;
        QTest::newRow("source without converter") << "MacArmenian" << "UTF8" << "" << false << QByteArray("abc") << refused;
        QTest::newRow("destination without converter") << "UTF8" << "MacArmenian" << "" << false << QByteArray("abc") << failed;
    }

    void streamLikeWhole() {
        QFETCH(QString, src);
        QFETCH(QString, dest);
        QFETCH(QString, eol);
        QFETCH(bool, force);
        QFETCH(QByteArray, bytes);
        QFETCH(int, outcome);
        InterfaceTh th;
        th.ThEncodSrc = TextEncoding::byName(src);
        th.ThEncodDest = TextEncoding::byName(dest);
        th.ThDrapMemeEncod = th.ThEncodSrc == th.ThEncodDest;
        th.ThPopEoF = eol;
        QVERIFY(Engine::convertsInPieces(th, 0));
        const QString file = path("stream.txt");
        // piece > 0: as a stream; otherwise whole, a block at a time when block > 0 (a stop
        // looked at between blocks, which never comes).
        const auto run = [&](qsizetype piece, Engine::WriteFailure& why, qsizetype block = 0) {
            if (!writeBytes(file, bytes)) return Engine::Outcome::ReadFailed;
            Engine::SourceFile in;
            Engine::FileDates dates;
            if (in.open(file, dates)) return Engine::Outcome::ReadFailed;
            if (piece > 0) return Engine::ConvertStream(in, file, th, force, dates, &why, nullptr, 0, piece);
            const std::atomic<bool> never{false};
            Engine::Halt halt(never, block);
            Engine::Halt* h = block > 0 ? &halt : nullptr;
            EncText text{QByteArray(), th.ThEncodSrc};
            if (in.readAll(text.bytes, h)) return Engine::Outcome::ReadFailed;
            return Engine::ConvertWhole(text, 0, file, th, force, dates, &why, nullptr, 0, h);
        };
        Engine::WriteFailure whole;
        QCOMPARE(int(run(0, whole)), outcome);
        const QByteArray expected = readBytes(file);
        for (qsizetype piece = 1; piece <= bytes.size() + 1; ++piece) {
            for (const bool stream : {true, false}) {
                Engine::WriteFailure why;
                const QByteArray at = (stream ? "piece of " : "whole, block of ") + QByteArray::number(piece);
                QVERIFY2(int(stream ? run(piece, why) : run(0, why, piece)) == outcome, at.constData());
                QVERIFY2(readBytes(file) == expected, at.constData());
                QVERIFY2(why.kind == whole.kind, at.constData());
                QVERIFY2(why.index == whole.index && why.line == whole.line && why.character == whole.character,
                         at.constData());
            }
        }
        QCOMPARE(QDir(dir_.path()).entryList({"stream*"}, QDir::Files), QStringList{"stream.txt"});
    }

    // The same comparison over seeded random files: bytes that make every kind of piece
    // border (CR, LF, marks, leads of multi-byte characters, bytes the source rejects); the
    // last rounds read double-byte text without ASCII.
    void streamLikeWholeRandom() {
        const QStringList mixed{"UTF8", "UTF16", "UTF16LE", "UTF32", "WindowsANSI", "MacJapanese", "MacThai", "ISOLatin1"};
        const QStringList doubleByte{"MacJapanese", "MacKorean", "MacChineseSimp", "MacChineseTrad", "DOSChineseSimplif",
                                     "WindowsKoreanJohab"};
        const QStringList eols{"", "\n", "\r\n", "\r"};
        const QByteArray mixedBytes = QByteArray::fromHex("0d0a0d0a41e9ffc3a9e282acefbbbffffe0000d83dde00889f8283e80080");
        const QByteArray highBytes = QByteArray::fromHex("b0a1c8fea1a1ffa080889f9f8885abeaa4c9a1a1ff81808481fefdd4a4a1e0a1");
        QRandomGenerator rng(20240611);
        const QString file = path("random.txt");
        for (int round = 0; round < 700; ++round) {
            const bool high = round >= 400;
            const QStringList& members = high ? doubleByte : mixed;
            const QByteArray& alphabet = high ? highBytes : mixedBytes;
            InterfaceTh th;
            th.ThEncodSrc = TextEncoding::byName(members.at(rng.bounded(int(members.size()))));
            th.ThEncodDest = rng.bounded(3) == 0 ? th.ThEncodSrc : TextEncoding::byName(members.at(rng.bounded(int(members.size()))));
            th.ThDrapMemeEncod = th.ThEncodSrc == th.ThEncodDest;
            th.ThPopEoF = eols.at(rng.bounded(int(eols.size())));
            const bool force = rng.bounded(2) == 1;
            QByteArray bytes;
            const int n = rng.bounded(40);
            for (int i = 0; i < n; ++i) {
                const int at = rng.bounded(int(alphabet.size()));
                bytes += alphabet.mid(at, 1 + rng.bounded(4));
            }
            const auto run = [&](qsizetype piece, Engine::WriteFailure& why, QByteArray& out) {
                Engine::Outcome o = Engine::Outcome::ReadFailed;
                Engine::SourceFile in;
                Engine::FileDates dates;
                EncText text{QByteArray(), th.ThEncodSrc};
                if (writeBytes(file, bytes) && !in.open(file, dates)) {
                    if (piece > 0) o = Engine::ConvertStream(in, file, th, force, dates, &why, nullptr, 0, piece);
                    else if (!in.readAll(text.bytes)) o = Engine::ConvertWhole(text, 0, file, th, force, dates, &why);
                }
                out = readBytes(file);
                return o;
            };
            Engine::WriteFailure whole, why;
            QByteArray expected, out;
            const Engine::Outcome o = run(0, whole, expected);
            const qsizetype piece = 1 + rng.bounded(int(bytes.size()) + 1);
            const QByteArray at = th.ThEncodSrc.name().toUtf8() + " to " + th.ThEncodDest.name().toUtf8() + (force ? " forced" : "") +
                                  ", piece of " + QByteArray::number(piece) + ": " + bytes.toHex();
            QVERIFY2(run(piece, why, out) == o, at.constData());
            QVERIFY2(out == expected, at.constData());
            QVERIFY2(why.kind == whole.kind && why.index == whole.index && why.line == whole.line, at.constData());
        }
    }

    // A character the destination cannot hold, far into a big file, with the pieces of a
    // real run: nothing is written and the report is the one of the whole-text road.
    void streamRefusal() {
        InterfaceTh th;
        th.ThEncodSrc = TextEncoding::utf8();
        th.ThEncodDest = TextEncoding::byName(u"ISOLatin1");
        th.ThPopEoF = QStringLiteral("\r\n");
        QByteArray bytes;
        while (bytes.size() < 2500000) bytes += "ligne\r";
        bytes += QByteArray::fromHex("efbbbf78");  // a U+FEFF inside the text is text: Latin-1 cannot hold it
        const QString target = path("refused.txt");
        QVERIFY(writeBytes(target, bytes));
        Engine::WriteFailure whole, pieces;
        EncText text{bytes, th.ThEncodSrc};
        QCOMPARE(Engine::ConvertWhole(text, 0, path("other.txt"), th, false, {}, &whole), Engine::Outcome::WriteFailed);
        Engine::SourceFile in;
        Engine::FileDates dates;
        QVERIFY(!in.open(target, dates));
        QCOMPARE(Engine::ConvertStream(in, target, th, false, dates, &pieces), Engine::Outcome::WriteFailed);
        QVERIFY(readBytes(target) == bytes);
        QCOMPARE(pieces.kind, Engine::WriteFailure::Unrepresentable);
        QCOMPARE(pieces.character, char32_t(0xFEFF));
        QCOMPARE(pieces.index, whole.index);
        QCOMPARE(pieces.line, whole.line);
        QCOMPARE(pieces.line, 2500002 / 6 + 1);
        QCOMPARE(QDir(dir_.path()).entryList({"refused*"}, QDir::Files), QStringList{"refused.txt"});
    }

    // A stop asked for while a file is converted in pieces is seen at the next piece: the
    // conversion goes no further, the new file is dropped and the target stays as it was,
    // in the pass that only looks a file through as in the pass that writes.
    void streamStop_data() {
        QTest::addColumn<bool>("sameEncoding");  // looked through first; its endings change
        QTest::addColumn<int>("at");             // the piece after which the stop comes
        QTest::newRow("writing, first piece") << false << 1;
        QTest::newRow("writing, later piece") << false << 5;
        QTest::newRow("looking through") << true << 1;
        QTest::newRow("writing after looking through") << true << 3;
    }

    void streamStop() {
        QFETCH(bool, sameEncoding);
        QFETCH(int, at);
        QTemporaryDir own;
        const QString file = own.filePath("big.txt");
        QByteArray old;
        while (old.size() < 64 * 1024) old += "caf\xe9 cr\xe8me\r\n";
        QVERIFY(writeBytes(file, old));
        InterfaceTh th;
        th.ThEncodSrc = TextEncoding::byName(u"WindowsANSI");
        th.ThEncodDest = sameEncoding ? th.ThEncodSrc : TextEncoding::utf8();
        th.ThDrapMemeEncod = sameEncoding;
        if (sameEncoding) th.ThPopEoF = QStringLiteral("\n");
        std::atomic<bool> stop{false};
        qint64 seen = 0;
        Engine::setPieceHook([&](qint64 k) {
            seen = k;
            if (k == at) stop = true;
        });
        Engine::SourceFile in;
        Engine::FileDates dates;
        QVERIFY(!in.open(file, dates));
        const Engine::Outcome o = Engine::ConvertStream(in, file, th, false, dates, nullptr, nullptr, 0, 4096, &stop);
        Engine::setPieceHook({});
        QCOMPARE(int(o), int(Engine::Outcome::Stopped));
        QCOMPARE(seen, at);
        QVERIFY(readBytes(file) == old);
        QCOMPARE(QDir(own.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"big.txt"});
    }

    // A file read whole for its rules looks at the stop a block at a time in every step: the
    // conversion goes no further than the block where the stop is seen, the new file (if any)
    // is dropped and the target stays as it was. The table puts the stop at a given look of
    // each step; small blocks stand for the megabytes of a real run.
    void wholeStop_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("at");           // the look of that step after which the stop comes
        QTest::addColumn<int>("lines");        // of the file
        QTest::addColumn<QString>("eol");
        QTest::addColumn<QStringList>("rules");  // search, replacement, search, replacement...
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("sameEncoding");  // the file is compared with what it would become
        using S = Engine::Step;
        const QStringList line{"cr", "CR"};
        const QStringList across{"\r\ncaf", "\nthe"};
        QStringList many;
        for (int k = 0; k < 40; ++k) many << QStringLiteral("w%1").arg(k) << QStringLiteral("x");
        QTest::newRow("reading") << int(S::Reading) << 3 << 5000 << "" << line << true << false;
        QTest::newRow("decoding") << int(S::Decoding) << 2 << 5000 << "" << line << true << false;
        QTest::newRow("line endings to LF") << int(S::LineEndings) << 2 << 5000 << "\n" << line << true << false;
        QTest::newRow("line endings to CR LF") << int(S::LineEndings) << 4 << 5000 << "\r\n" << line << true << false;
        QTest::newRow("a rule, line by line") << int(S::Rules) << 3 << 5000 << "" << line << true << false;
        QTest::newRow("a rule ignoring case") << int(S::Rules) << 3 << 5000 << "" << line << false << false;
        QTest::newRow("a rule across lines") << int(S::Rules) << 3 << 5000 << "" << across << true << false;
        QTest::newRow("between rules, each pass short") << int(S::Rules) << 3 << 100 << "" << many << true << false;
        QTest::newRow("comparing") << int(S::Comparing) << 2 << 5000 << "" << QStringList{"cr", "X", "X", "cr"} << true
                                   << true;
        QTest::newRow("writing") << int(S::Writing) << 2 << 20000 << "" << line << true << false;
    }

    void wholeStop() {
        QFETCH(int, step);
        QFETCH(int, at);
        QFETCH(int, lines);
        QFETCH(QString, eol);
        QFETCH(QStringList, rules);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, sameEncoding);
        QTemporaryDir own;
        const QString file = own.filePath("big.txt");
        QByteArray old;
        for (int i = 0; i < lines; ++i) old += "caf\xe9 cr\xe8me\r\n";
        QVERIFY(writeBytes(file, old));
        InterfaceTh th;
        th.ThEncodSrc = TextEncoding::byName(u"WindowsANSI");
        th.ThEncodDest = sameEncoding ? th.ThEncodSrc : TextEncoding::utf8();
        th.ThDrapMemeEncod = sameEncoding;
        th.ThPopEoF = eol;
        th.ThDrapRechRemp = true;
        th.ThDrapCasseSbl = caseSensitive;
        th.ThLBoxDrap = {false};
        th.ThLBoxRech = {QString()};
        th.ThLBoxRepl = {QString()};
        for (qsizetype k = 0; k + 1 < rules.size(); k += 2) {
            th.ThLBoxDrap << true;
            th.ThLBoxRech << rules.at(k);
            th.ThLBoxRepl << rules.at(k + 1);
        }
        const int n = int(th.ThLBoxDrap.size()) - 1;
        std::atomic<bool> stop{false};
        int looks = 0, after = 0;  // of the step; looks after the stop, whatever their step
        Engine::setStepHook([&](Engine::Step s) {
            if (stop) ++after;
            if (int(s) == step && ++looks == at) stop = true;
        });
        Engine::SourceFile in;
        Engine::FileDates dates;
        QVERIFY(!in.open(file, dates));
        Engine::Halt halt(stop, 4096);
        EncText text{QByteArray(), th.ThEncodSrc};
        Engine::Outcome o = Engine::Outcome::ReadFailed;
        if (!in.readAll(text.bytes, &halt)) o = Engine::ConvertWhole(text, n, file, th, false, dates, nullptr, nullptr, 0, &halt);
        else if (halt.seen()) o = Engine::Outcome::Stopped;
        Engine::setStepHook({});
        QCOMPARE(looks, at);
        QCOMPARE(after, 0);
        QCOMPARE(int(o), int(Engine::Outcome::Stopped));
        QVERIFY(readBytes(file) == old);
        QCOMPARE(QDir(own.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"big.txt"});
    }

    // A file that another program grows or cuts while it is read is read no further than the
    // size it had when opened, and fails: whole or as a stream, nothing is written.
    void sizeChangedWhileRead_data() {
        QTest::addColumn<QByteArray>("change");  // appended, or "cut"
        QTest::addColumn<bool>("stream");
        QTest::newRow("grown, whole") << QByteArray("more") << false;
        QTest::newRow("grown, stream") << QByteArray("more") << true;
        QTest::newRow("cut, whole") << QByteArray("cut") << false;
        QTest::newRow("cut, stream") << QByteArray("cut") << true;
    }

    void sizeChangedWhileRead() {
        QFETCH(QByteArray, change);
        QFETCH(bool, stream);
        const QString file = path("growing.txt");
        const QByteArray old(300000, 'x');
        QVERIFY(writeBytes(file, old));
        InterfaceTh th;
        th.ThEncodSrc = TextEncoding::byName(u"WindowsANSI");
        th.ThEncodDest = TextEncoding::utf8();
        Engine::SourceFile in;
        Engine::FileDates dates;
        QVERIFY(!in.open(file, dates));
        QCOMPARE(dates.size, old.size());
        QFile other(file);
        QVERIFY(other.open(QIODevice::ReadWrite));
        if (change == "cut") QVERIFY(other.resize(1000));
        else QVERIFY(other.seek(old.size()) && other.write(change) == change.size());
        other.close();
        const QByteArray after = readBytes(file);
        if (stream) {
            QCOMPARE(Engine::ConvertStream(in, file, th, false, dates, nullptr, nullptr, 0, 4096), Engine::Outcome::ReadFailed);
        } else {
            QByteArray bytes("kept");
            QVERIFY(in.readAll(bytes));
            QCOMPARE(bytes, QByteArray("kept"));
        }
        QVERIFY(readBytes(file) == after);
        QCOMPARE(QDir(dir_.path()).entryList({"growing*"}, QDir::Files), QStringList{"growing.txt"});
    }

    // A file just put at a new name (as a save does) is converted in place at once, also
    // through FUSE, where the kernel may for a moment still count among its links the hidden
    // name it was written under; a file that really has another name is still refused there.
    void newFileConvertedAtOnce_data() {
        using TestFileSystems::Kind;
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("linked");
        QTest::newRow("temporary folder") << int(Kind::Temp) << false;
        QTest::newRow("through FUSE") << int(Kind::BindFuse) << false;
        QTest::newRow("through FUSE, with another name") << int(Kind::BindFuse) << true;
    }

    void newFileConvertedAtOnce() {
        QFETCH(int, kind);
        QFETCH(bool, linked);
        TestFileSystems::Folder fs{TestFileSystems::Kind(kind)};
        if (!fs.ok()) QSKIP(qPrintable(fs.why()));
        InterfaceTh th;
        th.ThEncodSrc = TextEncoding::byName(QStringLiteral("WindowsANSI"));
        th.ThEncodDest = TextEncoding::byName(QStringLiteral("UTF8"));
        const QString file = fs.path() + QStringLiteral("/new.txt"), other = fs.path() + QStringLiteral("/other.txt");
        const QByteArray before("caf\xe9\n"), after("caf\xc3\xa9\n");
        for (const bool stream : {true, false}) {
            QFile::remove(file);
            QFile::remove(other);
            QVERIFY(FileReplace::writeWhole(file, before));
            if (linked) QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()) == 0);
            Engine::SourceFile in;
            Engine::FileDates dates;
            QVERIFY(!in.open(file, dates));
            Engine::WriteFailure why;
            Engine::Outcome o;
            if (stream) {
                o = Engine::ConvertStream(in, file, th, false, dates, &why);
            } else {
                EncText text{QByteArray(), th.ThEncodSrc};
                QVERIFY(!in.readAll(text.bytes));
                o = Engine::ConvertWhole(text, 0, file, th, false, dates, &why);
            }
            QCOMPARE(int(o), int(linked ? Engine::Outcome::WriteFailed : Engine::Outcome::Written));
            QCOMPARE(readBytes(file), linked ? before : after);
        }
    }

    // A file modified a few seconds before it is opened, or later than now, is taken as
    // possibly edited since within its file system's tick: its bytes get a digest as they are
    // read, the same whether it is read whole or in pieces, and from the start again after a
    // rewind. An older file gets none.
    // The limit is 3 s: the ages are set to the nanosecond, and those within it leave 2.5 s
    // for the open to come (a loaded machine), those beyond it cannot come back within it.
    void racyFiles_data() {
        QTest::addColumn<qint64>("age");  // milliseconds before now
        QTest::addColumn<bool>("racy");
        QTest::newRow("just written") << qint64(0) << true;
        QTest::newRow("half a second old") << qint64(500) << true;
        QTest::newRow("ten seconds old") << qint64(10000) << false;
        QTest::newRow("years old") << qint64(20) * 365 * 86400 * 1000 << false;
        QTest::newRow("an hour in the future") << qint64(-3600000) << true;
    }

    void racyFiles() {
        QFETCH(qint64, age);
        QFETCH(bool, racy);
        const QString file = path("racy.txt");
        const QByteArray bytes(100000, 'r');
        QVERIFY(writeBytes(file, bytes));
        timespec now {};
        QVERIFY(::clock_gettime(CLOCK_REALTIME, &now) == 0);
        const qint64 at = qint64(now.tv_sec) * 1000000000 + now.tv_nsec - age * 1000000;
        const timespec times[2] = {{0, UTIME_OMIT}, {time_t(at / 1000000000), long(at % 1000000000)}};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0) == 0);
        FileReplace::Digest expected;
        expected.add(bytes.constData(), bytes.size());
        Engine::SourceFile in;
        Engine::FileDates dates;
        QVERIFY(!in.open(file, dates));
        QCOMPARE(in.racy(), racy);
        QCOMPARE(dates.racy, racy);
        QByteArray read;
        QVERIFY(!in.readAll(read));
        if (racy) QCOMPARE(in.digest(), expected.value());
        QVERIFY(in.rewind());
        char piece[777];
        for (qsizetype n; (n = in.read(piece, sizeof piece)) > 0;) {
        }
        if (racy) QCOMPARE(in.digest(), expected.value());
    }

    // With rules the text is held whole: a file too big for memory (a limit stands in for
    // it) fails with the read message and stays as it was, whether the read or the decoding
    // runs out; without rules it streams and is converted all the same.
    void tooBigForMemory_data() {
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<bool>("rules");
        QTest::addColumn<int>("outcome");
        QTest::newRow("the read runs out") << qsizetype(100000) << true << int(Engine::Outcome::ReadFailed);
        QTest::newRow("the decoding runs out") << qsizetype(300000) << true << int(Engine::Outcome::ReadFailed);
        QTest::newRow("room enough") << qsizetype(0) << true << int(Engine::Outcome::Written);
        QTest::newRow("no rules: streamed") << qsizetype(100000) << false << int(Engine::Outcome::Written);
    }

    void tooBigForMemory() {
        QFETCH(qsizetype, limit);
        QFETCH(bool, rules);
        QFETCH(int, outcome);
        const QString file = path("big.txt");
        QByteArray old;
        while (old.size() < 200000) old += "caf\xe9 \r\n";
        QVERIFY(writeBytes(file, old));
        InterfaceTh th;
        th.ThEncodSrc = TextEncoding::byName(u"WindowsANSI");
        th.ThEncodDest = TextEncoding::utf8();
        if (rules) {
            th.ThDrapRechRemp = true;
            th.ThLBoxDrap = {false, true};
            th.ThLBoxRech = {QString(), QStringLiteral("caf")};
            th.ThLBoxRepl = {QString(), QStringLiteral("th")};
        }
        Engine::setWholeTextLimit(limit);
        Engine::SourceFile in;
        Engine::FileDates dates;
        QVERIFY(!in.open(file, dates));
        Engine::Outcome o = Engine::Outcome::ReadFailed;
        EncText text{QByteArray(), th.ThEncodSrc};
        if (!rules) o = Engine::ConvertStream(in, file, th, false, dates);
        else if (!in.readAll(text.bytes)) o = Engine::ConvertWhole(text, 1, file, th, false, dates);
        Engine::setWholeTextLimit(0);
        QCOMPARE(int(o), outcome);
        if (o == Engine::Outcome::ReadFailed) QVERIFY(readBytes(file) == old);
        else QVERIFY(readBytes(file).startsWith(rules ? "th\xc3\xa9 \r\n" : "caf\xc3\xa9 \r\n"));
    }

    void inPiecesOnlyWithoutRules() {
        InterfaceTh th;
        th.ThDrapRechRemp = true;
        th.ThLBoxDrap = {false, true};
        th.ThLBoxRech = {"UTF-8", "a"};
        th.ThLBoxRepl = {"x", "b"};
        QVERIFY(!Engine::convertsInPieces(th, 1));
        QVERIFY(Engine::convertsInPieces(th, 0));  // row 1 is beyond n
        th.ThLBoxDrap = {true, false};
        QVERIFY(!Engine::convertsInPieces(th, 0));
        th.ThDrapRechRemp = false;
        QVERIFY(Engine::convertsInPieces(th, 1));
    }

    // Written through a link, the file it points to is replaced and the link stays a link.
    void writeThroughLink() {
        QVERIFY(writeBytes(path("real.txt"), "old"));
        QFile::link(path("real.txt"), path("alias.txt"));
        QVERIFY(!Engine::SauvFichier(path("alias.txt"), QStringLiteral("new"), TextEncoding::utf8(), false, {}));
        QVERIFY(QFileInfo(path("alias.txt")).isSymLink());
        QCOMPARE(readBytes(path("real.txt")), QByteArray("new"));
    }

    // The name an open file is reached by: every link resolved; nothing once the file was
    // removed by that name, also where another file bears the name the system gives a removed
    // one, or where another link keeps the file.
    void location() {
        QVERIFY(writeBytes(path("a"), "x"));
        QVERIFY(writeBytes(path("a (deleted)"), "y"));
        QVERIFY(QFile::link(path("a"), path("lien")));
        const QByteArray real = QFile::encodeName(QFileInfo(path("a")).canonicalFilePath());
        Engine::SourceFile in, other;
        Engine::FileDates dates;
        QVERIFY(!in.open(path("lien"), dates));
        QCOMPARE(in.location(), real);
        QVERIFY(!other.open(path("a (deleted)"), dates));
        QCOMPARE(other.location(), real + " (deleted)");
        QVERIFY(QFile::remove(path("a")));
        QCOMPARE(in.location(), QByteArray());
        QCOMPARE(other.location(), real + " (deleted)");
        // Removed by the name it was opened by, the file lives on by another link.
        QVERIFY(writeBytes(path("b"), "z"));
        QVERIFY(::link(QFile::encodeName(path("b")).constData(), QFile::encodeName(path("b2")).constData()) == 0);
        Engine::SourceFile linked;
        QVERIFY(!linked.open(path("b"), dates));
        QVERIFY(QFile::remove(path("b")));
        QCOMPARE(linked.location(), QByteArray());
    }
};

ORV_TEST_MAIN(TestTextFile)
#include "test_textfile.moc"
