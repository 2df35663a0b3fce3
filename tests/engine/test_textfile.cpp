// Reading a file whole and writing one safely: only regular files are read; a failed
// write, whatever its cause, leaves the target byte for byte as it was.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testfiles.h"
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

    // A big file converted piece by piece comes out byte for byte as the whole-text road
    // gives it: characters, CR LF pairs and byte-order marks cut by no piece, invalid bytes
    // skipped alike, a mark written once, a U+FEFF inside the text kept as text.
    void inPiecesLikeWhole_data() {
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("eol");
        QTest::addColumn<QByteArray>("unit");  // repeated to make about 3 MB of source bytes
        const auto hex = [](const char* h) { return QByteArray::fromHex(h); };
        QTest::newRow("utf8 to 1252, CR LF") << "UTF8" << "WindowsANSI" << "\r\n" << hex("636166c3a920e282ac0d");
        QTest::newRow("utf8 with a mark to utf16") << "UTF8" << "UTF16" << "\n" << hex("efbbbf61c3a90d0a");
        QTest::newRow("utf8 invalid bytes") << "UTF8" << "UTF8" << "\r" << hex("e282fff09f9880780a");
        QTest::newRow("utf16 LE mark to utf8") << "UTF16" << "UTF8" << "" << hex("fffe41003dd800de0d00");
        QTest::newRow("utf32 to utf32") << "UTF32" << "UTF32" << "\r\n" << hex("000000410001f6000000000a");
        QTest::newRow("double-byte") << "MacJapanese" << "UTF8" << "\r\n" << hex("889f88a082a082a20d");
        QTest::newRow("hint sequences") << "MacThai" << "MacThai" << "\n" << hex("83e892610d0a");
        // eight bytes ending with CR, LF first: every piece of 1 MiB ends inside a CR LF pair
        QTest::newRow("CR LF across pieces") << "WindowsANSI" << "UTF8" << "\n" << hex("0a61626364e9660d");
    }

    void inPiecesLikeWhole() {
        QFETCH(QString, src);
        QFETCH(QString, dest);
        QFETCH(QString, eol);
        QFETCH(QByteArray, unit);
        InterfaceTh th;
        th.ThEncodSrc = TextEncoding::byName(src);
        th.ThEncodDest = TextEncoding::byName(dest);
        th.ThPopEoF = eol;
        QVERIFY(Engine::convertsInPieces(th, 0));
        QByteArray bytes;
        // A mark opens the text once; the units after it go without.
        const qsizetype mark = unit.startsWith(QByteArray::fromHex("efbbbf")) ? 3 : unit.startsWith(QByteArray::fromHex("fffe")) ? 2 : 0;
        bytes = unit;
        while (bytes.size() < 3 * 1024 * 1024 + 7) bytes += unit.mid(mark);
        const EncText text{bytes, th.ThEncodSrc};
        const QString whole = path("whole.out"), pieces = path("pieces.out");
        const QString processed = Engine::ReEncLFtexte(text, 0, th).text;
        QVERIFY(!Engine::SauvFichier(whole, processed, th.ThEncodDest, false, {}));
        QVERIFY(!Engine::SauvConversion(pieces, text, th, {}));
        QVERIFY(readBytes(pieces) == readBytes(whole));
        QCOMPARE(Engine::piecesChange(text, th), processed != th.ThEncodSrc.decode(bytes));
        QVERIFY(!Engine::piecesEmpty(text, th.ThEncodSrc));
    }

    // A character the destination cannot hold, far into the text: nothing is written and
    // the report is the one of the whole-text road.
    void inPiecesRefusal() {
        InterfaceTh th;
        th.ThEncodSrc = TextEncoding::utf8();
        th.ThEncodDest = TextEncoding::byName(u"ISOLatin1");
        th.ThPopEoF = QStringLiteral("\r\n");
        QByteArray bytes;
        while (bytes.size() < 2500000) bytes += "ligne\r";
        bytes += QByteArray::fromHex("efbbbf78");  // a U+FEFF inside the text is text: Latin-1 cannot hold it
        const QString target = path("refused.txt");
        QVERIFY(writeBytes(target, "old"));
        Engine::WriteFailure whole, pieces;
        const EncText text{bytes, th.ThEncodSrc};
        QVERIFY(Engine::SauvFichier(target, Engine::ReEncLFtexte(text, 0, th).text, th.ThEncodDest, false, {}, &whole));
        QVERIFY(Engine::SauvConversion(target, text, th, {}, &pieces));
        QCOMPARE(readBytes(target), QByteArray("old"));
        QCOMPARE(pieces.kind, Engine::WriteFailure::Unrepresentable);
        QCOMPARE(pieces.character, char32_t(0xFEFF));
        QCOMPARE(pieces.index, whole.index);
        QCOMPARE(pieces.line, whole.line);
        QCOMPARE(pieces.line, 2500002 / 6 + 1);
    }

    // Asked for valid bytes only, the write stops at an invalid one, even in the last piece.
    void inPiecesValidOnly() {
        InterfaceTh th;
        th.ThEncodSrc = TextEncoding::utf8();
        th.ThEncodDest = TextEncoding::byName(u"WindowsANSI");
        const QString target = path("valid-only.txt");
        QVERIFY(writeBytes(target, "old"));
        const QByteArray good(1500000, 'a');
        Engine::WriteFailure why;
        QVERIFY(Engine::SauvConversion(target, EncText{good + "\xff", th.ThEncodSrc}, th, {}, &why, true));
        QCOMPARE(why.kind, Engine::WriteFailure::Invalid);
        QCOMPARE(readBytes(target), QByteArray("old"));
        QVERIFY(!Engine::SauvConversion(target, EncText{good + "\xff", th.ThEncodSrc}, th, {}, &why, false));
        QCOMPARE(readBytes(target), good);
        QVERIFY(!Engine::SauvConversion(target, EncText{good + "b", th.ThEncodSrc}, th, {}, &why, true));
        QCOMPARE(readBytes(target), good + "b");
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
};

ORV_TEST_MAIN(TestTextFile)
#include "test_textfile.moc"
