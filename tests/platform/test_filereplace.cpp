// Files replaced many at a time: none is in place before the group's commit, all are after
// it, and a failure puts in place exactly the files before it and leaves nothing behind.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/filereplace.h"
#include "testmain.h"

namespace {

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A replacement of path, written and ready to go in place.
FileReplace::Pending written(const QString& path, const QByteArray& bytes) {
    FileReplace::Pending p;
    if (!p.open(path) || !p.write(bytes.constData(), bytes.size())) qWarning() << p.errorString();
    return p;
}

struct stat statOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

}  // namespace

class TestFileReplace : public QObject {
    Q_OBJECT
private slots:
    void groupPutsAllInPlace() {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.txt"));
        const QString b = dir.filePath(QStringLiteral("b.txt"));
        const QString fresh = dir.filePath(QStringLiteral("new.txt"));
        QVERIFY(put(a, "old a, longer than the new"));
        QVERIFY(put(b, "old b"));
        QVERIFY(QFile::setPermissions(b, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));

        FileReplace::Group group;
        group.add(written(a, "new a"), 0);
        group.add(written(b, "new b"), 1);
        group.add(written(fresh, "new"), 2);
        QCOMPARE(contents(a), QByteArray("old a, longer than the new"));  // nothing in place yet
        QVERIFY(!QFile::exists(fresh));

        QVERIFY(group.commit());
        QVERIFY(group.empty());
        QCOMPARE(contents(a), QByteArray("new a"));
        QCOMPARE(contents(b), QByteArray("new b"));
        QCOMPARE(contents(fresh), QByteArray("new"));
        QCOMPARE(statOf(b).st_mode & 0777, mode_t(0640));
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(statOf(fresh).st_mode & 0777, mode_t(0666 & ~mask));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.txt", "b.txt", "new.txt"}));
    }

    // The second target became a folder meanwhile: the first file is in place, the second
    // is reported, the third stays as it was, and no temporary file is left.
    void groupFailureStopsThere() {
        QTemporaryDir dir;
        QStringList paths;
        for (const char* name : {"1.txt", "2.txt", "3.txt"}) {
            paths << dir.filePath(QString::fromLatin1(name));
            QVERIFY(put(paths.last(), "old"));
        }
        FileReplace::Group group;
        for (int i = 0; i < 3; ++i) group.add(written(paths[i], "new"), 10 + i);
        QVERIFY(QFile::remove(paths[1]));
        QVERIFY(QDir().mkdir(paths[1]));
        qsizetype failed = -1;
        QString why;
        QVERIFY(!group.commit(&failed, &why));
        QCOMPARE(failed, 11);
        QVERIFY(!why.isEmpty());
        QCOMPARE(contents(paths[0]), QByteArray("new"));
        QVERIFY(QFileInfo(paths[1]).isDir());
        QCOMPARE(contents(paths[2]), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"1.txt", "3.txt"}));
    }

    // A file made read-only is not replaced, though its folder would allow a rename over it.
    void readOnlyTargetRefused() {
        if (::geteuid() == 0) QSKIP("root may write any file");
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(put(a, "old"));
        QVERIFY(QFile::setPermissions(a, QFile::ReadOwner));
        FileReplace::Pending p;
        QVERIFY(!p.open(a));
        QVERIFY(!p.errorString().isEmpty());
        QCOMPARE(contents(a), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.txt"});
    }

    // A replacement dropped before its commit leaves the target and the folder as they were.
    void droppedReplacementLeavesNothing() {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(put(a, "old"));
        { FileReplace::Pending p = written(a, "new"); }
        {
            FileReplace::Group group;
            group.add(written(a, "new"), 0);
        }
        QCOMPARE(contents(a), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.txt"});
    }
};

ORV_TEST_MAIN(TestFileReplace)
#include "test_filereplace.moc"
