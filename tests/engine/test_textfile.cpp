// Reading a file whole and writing one safely: only regular files are read; a failed
// write, whatever its cause, leaves the target byte for byte as it was.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Makes a file impossible to replace, even for root (false where the file system cannot).
bool setImmutable(const QString& path, bool on) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = false;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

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
        Engine::FileDates dates{when.addYears(-1), when};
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
