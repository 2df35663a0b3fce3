// Files replaced safely, alone or many at a time: what a replacement keeps of the target
// (owner, permissions, attributes, exact date), the targets it refuses, and what is left in
// the folder when it fails or the process is killed.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <csignal>
#include <fcntl.h>
#include <climits>
#include <optional>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/filereplace.h"
#include "testfiles.h"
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

// Takes on another user's identity while it lives (root only).
class AsUser {
public:
    explicit AsUser(uid_t uid) { ok_ = ::setegid(gid_t(uid)) == 0 && ::seteuid(uid) == 0; }
    ~AsUser() {
        if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
    }
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

// Whether uid 65534 is refused the replacement of path, both ways: a whole write fails and
// opening a replacement says the target is refused.
bool refusedToNobody(const QString& path) {
    AsUser nobody(65534);
    if (!nobody.ok()) return false;
    const bool written = FileReplace::writeWhole(path, "new program");
    FileReplace::Pending p;
    const bool opened = p.open(path);
    return !written && !opened && p.refused();
}

// A POSIX ACL as the kernel stores it in an extended attribute: entries of (tag, permissions,
// id), sorted by tag then id.
QByteArray aclBytes(std::initializer_list<std::array<quint32, 3>> entries) {
    QByteArray b;
    const auto add = [&b](quint32 v, int size) {
        for (int i = 0; i < size; ++i) b += char((v >> (8 * i)) & 0xff);
    };
    add(2, 4);  // version
    for (const auto& e : entries) {
        add(e[0], 2);
        add(e[1], 2);
        add(e[2], 4);
    }
    return b;
}
enum AclTag : quint32 { UserObj = 0x01, User = 0x02, GroupObj = 0x04, Mask = 0x10, Other = 0x20 };
constexpr quint32 kNoId = 0xffffffff;

// File capabilities as the kernel stores them: cap_net_raw, permitted and effective; format 3
// names the user that is root for them (a user namespace's root).
QByteArray capabilityBytes(int format) {
    QByteArray b;
    const auto add = [&b](quint32 v) {
        for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xff);
    };
    add(quint32(format) << 24 | 1);  // the format; effective
    add(1u << 13);                   // permitted, capabilities 0-31
    add(0);                          // inheritable
    add(0);                          // permitted, 32-63
    add(0);                          // inheritable
    if (format == 3) add(1000);
    return b;
}

QByteArray attribute(const QByteArray& path, const char* name) {
    char value[512];
    const ssize_t n = ::getxattr(path.constData(), name, value, sizeof value);
    return n < 0 ? QByteArray() : QByteArray(value, int(n));
}

// The new file a replacement under way has open in dir, unnamed or not: a path that leads
// to it (through this process's descriptors).
QByteArray newFileIn(const QString& dir) {
    const QByteArray prefix = QFile::encodeName(dir) + '/';
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::Files)) {
        const QByteArray link = "/proc/self/fd/" + fd.toLatin1();
        char target[PATH_MAX];
        const ssize_t n = ::readlink(link.constData(), target, sizeof target);
        const QByteArray name(target, int(std::max<ssize_t>(n, 0)));
        if (name.startsWith(prefix) && (name.contains(".orvandel-") || name.endsWith(" (deleted)"))) return link;
    }
    return QByteArray();
}

struct statx statxOf(const QString& path) {
    struct statx sx {};
    ::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_INO | STATX_BTIME, &sx);
    return sx;
}

QStringList listing(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The child of killedLeavesNothing: replaces COUNT files of DIR in a group and reports each
// step on its output, then waits to be killed.
void childReplaces() {
    const QByteArray dir = qgetenv("ORV_FILEREPLACE_CHILD");
    if (dir.isEmpty()) return;
    FileReplace::Group group;
    for (int i = 0; i < 50; ++i) {
        FileReplace::Pending p;
        const QString path = QString::fromLocal8Bit(dir) + QStringLiteral("/%1.txt").arg(i);
        if (!p.open(path) || !p.write("new", 3)) std::_Exit(2);
        group.add(std::move(p), i);
    }
    // And one big replacement under way, outside the group.
    FileReplace::Pending big;
    if (!big.open(QString::fromLocal8Bit(dir) + QStringLiteral("/big.txt"))) std::_Exit(2);
    const QByteArray chunk(1 << 20, 'x');
    for (int i = 0; i < 8; ++i)
        if (!big.write(chunk.constData(), chunk.size())) std::_Exit(2);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;) ::pause();
}
const bool childDone = (childReplaces(), true);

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
    // is reported, the third stays as it was, and no temporary file is left. The group
    // forgets the new files it removed (their inode numbers may be given again).
    void groupFailureStopsThere() {
        QTemporaryDir dir;
        QStringList paths;
        for (const char* name : {"1.txt", "2.txt", "3.txt"}) {
            paths << dir.filePath(QString::fromLatin1(name));
            QVERIFY(put(paths.last(), "old"));
        }
        FileReplace::Group group;
        std::vector<FileReplace::FileId> made;
        for (int i = 0; i < 3; ++i) {
            FileReplace::Pending p = written(paths[i], "new");
            made.push_back(p.newFileId());
            group.add(std::move(p), 10 + i);
            QVERIFY(group.made(made.back()));
        }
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
        QVERIFY(group.made(made[0]));
        QVERIFY(!group.made(made[1]));
        QVERIFY(!group.made(made[2]));
    }

    // The group knows a new file again once it is in place, by the identity a reader of the
    // file gets. A file later given the inode number of one of them, removed meanwhile, is
    // another file where the file system keeps birth times; a birth time missing on either
    // side is no proof of another file.
    void madeKnownByBirth() {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.txt"));
        const QString b = dir.filePath(QStringLiteral("b.txt"));
        QVERIFY(put(a, "old"));
        QVERIFY(put(b, "other"));
        FileReplace::Group group;
        FileReplace::Pending p = written(a, "new");
        const FileReplace::FileId made = p.newFileId();
        group.add(std::move(p), 0);
        QVERIFY(group.commit());
        QVERIFY(FileReplace::fileId(statxOf(a)) == made);
        QVERIFY(group.made(made));
        QVERIFY(group.made({made.device, made.inode, 0}));
        QVERIFY(QFile::remove(a));
        if (!TestFiles::resaveWithNumber(b, "other", made.inode))
            QSKIP("this file system does not give a freed inode number again at once");
        const struct statx other = statxOf(b);
        if (!(other.stx_mask & STATX_BTIME)) QSKIP("this file system keeps no birth times");
        QVERIFY(!group.made(FileReplace::fileId(other)));
    }

    // A new file in place is known as made only while it stands at its name: once an editor
    // saved the file again (a new file renamed over it), its number is free for any file,
    // which must not pass for one the group made, birth time or not.
    void madeOnlyAtItsName() {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(put(a, "old"));
        FileReplace::Group group;
        FileReplace::Pending p = written(a, "new");
        const FileReplace::FileId made = p.newFileId();
        const FileReplace::FileId noBirth{made.device, made.inode, 0};
        group.add(std::move(p), 0);
        QVERIFY(group.commit());
        const QString link = dir.filePath(QStringLiteral("link.txt"));
        QVERIFY(QFile::link(a, link));
        QVERIFY(group.made(FileReplace::fileId(statxOf(link))));
        QVERIFY(group.made(noBirth));
        const QString edit = dir.filePath(QStringLiteral("a.txt.new"));
        QVERIFY(put(edit, "edited"));
        QVERIFY(::rename(QFile::encodeName(edit).constData(), QFile::encodeName(a).constData()) == 0);
        QVERIFY(!group.made(made));
        QVERIFY(!group.made(noBirth));
    }

    // The digest of bytes does not depend on how they are cut.
    void digestWhateverTheCuts() {
        QByteArray bytes(1000, Qt::Uninitialized);
        for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 13);
        for (const int size : {0, 3, 31, 32, 33, 64, 1000}) {
            const QByteArray b = bytes.left(size);
            FileReplace::Digest whole;
            whole.add(b.constData(), b.size());
            for (const int cut : {1, 5, 31, 32, 100}) {
                FileReplace::Digest pieces;
                for (int k = 0; k < b.size(); k += cut) pieces.add(b.constData() + k, std::min(cut, int(b.size()) - k));
                QCOMPARE(pieces.value(), whole.value());
            }
            FileReplace::Digest other;
            other.add(b.constData(), b.size());
            other.add("x", 1);
            QVERIFY(other.value() != whole.value());
        }
    }

    // A target whose bytes are to be compared again is replaced only while it holds the bytes
    // read: an edit that kept its size and times (as within a coarse file system's tick; here
    // the times of the edited file are taken as those seen at the read) is not lost, alone or
    // in a group.
    void sameBytesBeforeTheRename_data() {
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<bool>("edited");
        QTest::newRow("alone, unchanged: replaced") << false << false;
        QTest::newRow("alone, edited: refused") << false << true;
        QTest::newRow("in a group, unchanged: replaced") << true << false;
        QTest::newRow("in a group, edited: refused") << true << true;
    }

    void sameBytesBeforeTheRename() {
        QFETCH(bool, grouped);
        QFETCH(bool, edited);
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(put(a, "read"));
        FileReplace::Digest read;
        read.add("read", 4);
        if (edited) {
            QFile f(a);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.write("edit") == 4);
        }
        const struct stat st = statOf(a);
        FileReplace::Known known;
        known.device = st.st_dev;
        known.inode = st.st_ino;
        known.mode = st.st_mode;
        known.links = st.st_nlink;
        known.owner = st.st_uid;
        known.group = st.st_gid;
        known.size = st.st_size;
        known.mtime = st.st_mtim;
        known.ctime = st.st_ctim;
        FileReplace::Pending p;
        QVERIFY(p.open(a, &known));
        QVERIFY(p.write("new!", 4));
        p.expectContent(read.value());
        bool done = false;
        if (grouped) {
            FileReplace::Group group;
            group.add(std::move(p), 7);
            qsizetype failed = -1;
            done = group.commit(&failed);
            QCOMPARE(failed, 7);
        } else {
            done = p.commit();
            QCOMPARE(p.refused(), edited);
        }
        QCOMPARE(done, !edited);
        QCOMPARE(contents(a), QByteArray(edited ? "edit" : "new!"));
        QCOMPARE(listing(dir.path()), QStringList{"a.txt"});
    }

    // Targets that cannot be replaced are refused, for every user, and left as they were.
    void refusedTargets_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("read-only for its owner") << "read-only";
        QTest::newRow("other hard links lead to it") << "hard link";
        QTest::newRow("a link that leads nowhere") << "dangling";
        QTest::newRow("a folder") << "folder";
    }
    void refusedTargets() {
        QFETCH(QString, target);
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(put(a, "old"));
        QString path = a;
        if (target == u"read-only") {
            QVERIFY(QFile::setPermissions(a, QFile::ReadOwner | QFile::ReadGroup | QFile::WriteGroup));
        } else if (target == u"hard link") {
            QVERIFY(::link(QFile::encodeName(a).constData(), QFile::encodeName(dir.filePath("b.txt")).constData()) == 0);
        } else if (target == u"dangling") {
            path = dir.filePath(QStringLiteral("lien.txt"));
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("none.txt")), path));
        } else {
            path = dir.filePath(QStringLiteral("d"));
            QVERIFY(QDir().mkdir(path));
        }
        const QStringList before = listing(dir.path());
        QVERIFY(!FileReplace::replaceable(path));
        FileReplace::Pending p;
        QVERIFY(!p.open(path));
        QVERIFY(p.refused());
        QVERIFY(!p.errorString().isEmpty());
        QVERIFY(!FileReplace::writeWhole(path, "new"));
        QCOMPARE(contents(a), QByteArray("old"));
        QCOMPARE(listing(dir.path()), before);
    }

    // A new file, or a plain one, can be replaced; a folder that takes no new file makes an
    // existing file impossible to replace safely (root may write into any folder).
    void replaceableTargets() {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(put(a, "old"));
        QVERIFY(FileReplace::replaceable(a));
        QVERIFY(FileReplace::replaceable(dir.filePath(QStringLiteral("new.txt"))));
        QCOMPARE(listing(dir.path()), QStringList{"a.txt"});
        if (::geteuid() == 0) QSKIP("root may write into any folder");
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        const bool refused = !FileReplace::replaceable(a);
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(refused);
    }

    // The new file takes the target's owner, group, permissions and extended attributes
    // (an ACL among them); its date is set to the nanosecond.
    void keepsWhatTheTargetWas() {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(put(a, "old"));
        const QByteArray na = QFile::encodeName(a);
        const bool root = ::geteuid() == 0;
        if (root) QVERIFY(::chown(na.constData(), 65534, 65534) == 0);
        QVERIFY(::chmod(na.constData(), 0664) == 0);
        // An access list: owner rw, user 65533 rw, group r, mask rw, others r.
        const unsigned char acl[] = {2, 0, 0, 0,                                          // version
                                     1, 0, 6, 0, 0xff, 0xff, 0xff, 0xff,                  // owner
                                     2, 0, 6, 0, 0xfd, 0xff, 0, 0,                        // user 65533
                                     4, 0, 4, 0, 0xff, 0xff, 0xff, 0xff,                  // group
                                     0x10, 0, 6, 0, 0xff, 0xff, 0xff, 0xff,               // mask
                                     0x20, 0, 4, 0, 0xff, 0xff, 0xff, 0xff};              // others
        const bool acls = ::setxattr(na.constData(), "system.posix_acl_access", acl, sizeof acl, 0) == 0;
        const bool user = ::setxattr(na.constData(), "user.orvandel", "x", 1, 0) == 0;
        const auto attribute = [&na](const char* name) {
            char value[256];
            const ssize_t n = ::getxattr(na.constData(), name, value, sizeof value);
            return n < 0 ? QByteArray() : QByteArray(value, n);
        };
        const QByteArray aclBefore = attribute("system.posix_acl_access");
        const struct stat before = statOf(a);

        const timespec when{1234567890, 123456789};
        FileReplace::Pending p;
        QVERIFY2(p.open(a), qPrintable(p.errorString()));
        QVERIFY(p.write("new", 3));
        QVERIFY(p.setModified(when));
        QVERIFY2(p.commit(), qPrintable(p.errorString()));

        QCOMPARE(contents(a), QByteArray("new"));
        const struct stat after = statOf(a);
        QVERIFY(after.st_ino != before.st_ino);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_mtim.tv_sec, when.tv_sec);
        QCOMPARE(after.st_mtim.tv_nsec, when.tv_nsec);
        if (acls) QCOMPARE(attribute("system.posix_acl_access"), aclBefore);
        if (user) QCOMPARE(attribute("user.orvandel"), QByteArray("x"));
        QCOMPARE(listing(dir.path()), QStringList{"a.txt"});
    }

    // A folder with a default ACL gives it to every file made in it: the new file must not
    // keep it. Its access ACL is the target's, or none when the target has none, and its
    // permissions are the target's, before the first byte is written; unnamed or not.
    void folderAclNotTaken_data() {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<bool>("ownAcl");
        QTest::newRow("unnamed, no ACL of its own") << true << false;
        QTest::newRow("unnamed, an ACL of its own") << true << true;
        QTest::newRow("hidden name, no ACL of its own") << false << false;
        QTest::newRow("hidden name, an ACL of its own") << false << true;
    }
    void folderAclNotTaken() {
        QFETCH(bool, unnamed);
        QFETCH(bool, ownAcl);
        QTemporaryDir dir;
        const QByteArray nd = QFile::encodeName(dir.path());
        QVERIFY(::chmod(nd.constData(), 0755) == 0);
        // Everything to user 65534 on whatever is made in the folder.
        const QByteArray inherited = aclBytes({{UserObj, 7, kNoId}, {User, 7, 65534}, {GroupObj, 5, kNoId},
                                               {Mask, 7, kNoId}, {Other, 5, kNoId}});
        if (::setxattr(nd.constData(), "system.posix_acl_default", inherited.constData(), std::size_t(inherited.size()), 0) != 0)
            QSKIP("no ACLs on this file system");
        const QString a = dir.filePath(QStringLiteral("s.txt"));
        const QByteArray na = QFile::encodeName(a);
        QVERIFY(put(a, "secret caf\xe9\n"));
        QVERIFY(::removexattr(na.constData(), "system.posix_acl_access") == 0);  // as made by a chmod
        QVERIFY(::chmod(na.constData(), 0640) == 0);
        if (ownAcl) {
            // Read to user 65533 too.
            const QByteArray own = aclBytes({{UserObj, 6, kNoId}, {User, 4, 65533}, {GroupObj, 4, kNoId},
                                             {Mask, 4, kNoId}, {Other, 0, kNoId}});
            QVERIFY(::setxattr(na.constData(), "system.posix_acl_access", own.constData(), std::size_t(own.size()), 0) == 0);
        }
        const QByteArray aclBefore = attribute(na, "system.posix_acl_access");
        QCOMPARE(aclBefore.isEmpty(), !ownAcl);
        const mode_t modeBefore = statOf(a).st_mode;

        FileReplace::setUnnamedFiles(unnamed);
        FileReplace::Pending p;
        const bool opened = p.open(a);
        FileReplace::setUnnamedFiles(true);
        QVERIFY2(opened, qPrintable(p.errorString()));
        // Nothing written yet: the new file is already as closed as the target.
        const QByteArray fresh = newFileIn(dir.path());
        QVERIFY(!fresh.isEmpty());
        QCOMPARE(attribute(fresh, "system.posix_acl_access"), aclBefore);
        QCOMPARE(statOf(QFile::decodeName(fresh)).st_mode, modeBefore);
        QVERIFY(p.write("secret café\n", 13));
        QVERIFY2(p.commit(), qPrintable(p.errorString()));

        QCOMPARE(contents(a), QByteArray("secret café\n"));
        QCOMPARE(attribute(na, "system.posix_acl_access"), aclBefore);
        QCOMPARE(statOf(a).st_mode, modeBefore);
        QCOMPARE(listing(dir.path()), QStringList{"s.txt"});
        if (::geteuid() == 0) {
            AsUser nobody(65534);
            QVERIFY(nobody.ok());
            QCOMPARE(::faccessat(AT_FDCWD, na.constData(), R_OK, AT_EACCESS), -1);
        }
    }

    // Writing removes a program's file capabilities (for every caller, root included) and its
    // set-id bits (for a caller without CAP_FSETID, such as any user but root): the new file
    // gets them back once written, before it is flushed and put in place, alone or in a
    // group, unnamed or under its hidden name.
    // The new file gets them only then, also from a caller that writes without losing them
    // (root): before its last byte it is never a set-id program, nor one with capabilities,
    // which a file under its hidden name would be for everyone to see.
    void keepsWhatWritingRemoves_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("capabilities");
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<bool>("byRoot");
        const QByteArray none;
        QTest::newRow("set-uid, unnamed, alone") << 04755 << none << true << false << false;
        QTest::newRow("set-gid, hidden name, alone") << 02755 << none << false << false << false;
        QTest::newRow("set-uid and set-gid, unnamed, in a group") << 06755 << none << true << true << false;
        QTest::newRow("set-uid, hidden name, in a group") << 04711 << none << false << true << false;
        QTest::newRow("set-uid, hidden name, alone, by root") << 04755 << none << false << false << true;
        QTest::newRow("set-gid, unnamed, in a group, by root") << 02755 << none << true << true << true;
        QTest::newRow("capabilities (format 2), unnamed, alone") << 0755 << capabilityBytes(2) << true << false << true;
        QTest::newRow("capabilities (format 3), hidden name, alone") << 0755 << capabilityBytes(3) << false << false << true;
        QTest::newRow("capabilities (format 2), unnamed, in a group") << 0755 << capabilityBytes(2) << true << true << true;
        QTest::newRow("capabilities (format 3) and set-uid, hidden name, in a group") << 04750 << capabilityBytes(3) << false << true << true;
    }
    void keepsWhatWritingRemoves() {
        QFETCH(int, mode);
        QFETCH(QByteArray, capabilities);
        QFETCH(bool, unnamed);
        QFETCH(bool, grouped);
        QFETCH(bool, byRoot);
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("prog"));
        const QByteArray na = QFile::encodeName(a);
        QVERIFY(put(a, "old program"));
        QVERIFY(::chmod(na.constData(), mode_t(mode)) == 0);
        if (!capabilities.isEmpty() &&
            ::setxattr(na.constData(), "security.capability", capabilities.constData(), std::size_t(capabilities.size()), 0) != 0)
            QSKIP("setting file capabilities needs root (CAP_SETFCAP)");
        const QByteArray capsBefore = attribute(na, "security.capability");
        QCOMPARE(capsBefore.isEmpty(), capabilities.isEmpty());
        // Root keeps the set-id bits when it writes: an ordinary user writes those files, but
        // where root's writing is what is looked at.
        const bool asUser = !byRoot && ::geteuid() == 0;
        if (asUser) {
            QVERIFY(::chown(QFile::encodeName(dir.path()).constData(), 65534, 65534) == 0);
            QVERIFY(::chown(na.constData(), 65534, 65534) == 0);
            QVERIFY(::chmod(na.constData(), mode_t(mode)) == 0);  // the change of owner cleared them
        }
        const mode_t modeBefore = statOf(a).st_mode;
        QCOMPARE(modeBefore & 07777, mode_t(mode));

        FileReplace::Group group;
        {
            std::optional<AsUser> user;
            if (asUser) QVERIFY(user.emplace(65534).ok());
            FileReplace::setUnnamedFiles(unnamed);
            FileReplace::Pending p;
            const bool opened = p.open(a);
            FileReplace::setUnnamedFiles(true);
            QVERIFY2(opened, qPrintable(p.errorString()));
            // The new file as this process sees it (as root: another user may not look).
            const auto plain = [&] {
                if (asUser) user.reset();
                const QByteArray fresh = newFileIn(dir.path());
                const bool r = !fresh.isEmpty() && (statOf(QFile::decodeName(fresh)).st_mode & 07777) == (mode_t(mode) & 0777) &&
                               attribute(fresh, "security.capability").isEmpty();
                if (asUser) user.emplace(65534);
                return r;
            };
            QVERIFY(plain());  // before the first byte
            const QByteArray chunk(300 * 1024, 'x');  // past the buffer: written at once
            QVERIFY(p.write(chunk.constData(), chunk.size()));
            QVERIFY(plain());
            QVERIFY(!asUser || user->ok());
            QVERIFY(p.write("new program", 11));
            if (grouped)
                group.add(std::move(p), 0);
            else
                QVERIFY2(p.commit(), qPrintable(p.errorString()));
        }
        if (grouped) {
            // Already back before the flush that the group's commit makes.
            const QByteArray fresh = newFileIn(dir.path());
            QVERIFY(!fresh.isEmpty());
            QCOMPARE(statOf(QFile::decodeName(fresh)).st_mode, modeBefore);
            QCOMPARE(attribute(fresh, "security.capability"), capsBefore);
            QString why;
            QVERIFY2(group.commit(nullptr, &why), qPrintable(why));
        }
        QVERIFY(contents(a).endsWith("xnew program"));
        QCOMPARE(statOf(a).st_mode, modeBefore);
        QCOMPARE(attribute(na, "security.capability"), capsBefore);
        QCOMPARE(listing(dir.path()), QStringList{"prog"});
    }

    // A new file made in a set-group-id folder takes the folder's group; a user who is not in
    // that group cannot give it the set-group-id bit of the target: the file is left alone,
    // not replaced by one without it.
    void setIdBitsThatCannotStayRefused() {
        if (::geteuid() != 0) QSKIP("needs root to make a file of a group its owner is not in");
        const gid_t foreign = 54321;
        std::vector<gid_t> mine(std::size_t(std::max(::getgroups(0, nullptr), 0)));
        mine.resize(std::size_t(std::max(::getgroups(int(mine.size()), mine.data()), 0)));
        if (std::find(mine.begin(), mine.end(), foreign) != mine.end()) QSKIP("root is in the group the test takes for a foreign one");
        QTemporaryDir dir;
        const QByteArray nd = QFile::encodeName(dir.path());
        QVERIFY(::chown(nd.constData(), 65534, foreign) == 0);
        QVERIFY(::chmod(nd.constData(), 02775) == 0);
        const QString a = dir.filePath(QStringLiteral("prog"));
        const QByteArray na = QFile::encodeName(a);
        QVERIFY(put(a, "old program"));
        QVERIFY(::chown(na.constData(), 65534, foreign) == 0);
        QVERIFY(::chmod(na.constData(), 02755) == 0);
        QVERIFY(refusedToNobody(a));
        QCOMPARE(contents(a), QByteArray("old program"));
        QCOMPARE(statOf(a).st_mode & 07777, mode_t(02755));
        QCOMPARE(listing(dir.path()), QStringList{"prog"});
    }

    // Nor can a user give the new file the file capabilities of a program (only root may set
    // them): the program is left as it was, not converted without them.
    void capabilitiesThatCannotStayRefused() {
        if (::geteuid() != 0) QSKIP("needs root to give a file capabilities");
        QTemporaryDir dir;
        const QByteArray nd = QFile::encodeName(dir.path());
        QVERIFY(::chown(nd.constData(), 65534, 65534) == 0);
        const QString a = dir.filePath(QStringLiteral("prog"));
        const QByteArray na = QFile::encodeName(a);
        QVERIFY(put(a, "old program"));
        QVERIFY(::chown(na.constData(), 65534, 65534) == 0);
        QVERIFY(::chmod(na.constData(), 0755) == 0);
        const QByteArray caps = capabilityBytes(2);
        if (::setxattr(na.constData(), "security.capability", caps.constData(), std::size_t(caps.size()), 0) != 0)
            QSKIP("this file system takes no file capabilities");
        QVERIFY(refusedToNobody(a));
        QCOMPARE(contents(a), QByteArray("old program"));
        QCOMPARE(attribute(na, "security.capability"), caps);
        QCOMPARE(listing(dir.path()), QStringList{"prog"});
    }

    // An attribute of the target that cannot be read, or set on the new file, fails the write
    // and leaves the target as it was: its file capabilities above all, which are read and
    // set again after the last byte, also by root, and its ACL and user attributes. Only the
    // attributes of the system's namespaces that the caller may not set, or that the file
    // system sets by itself, are left out.
    void attributeThatCannotStayFails_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("set");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<bool>("replaced");
        const QByteArray caps("security.capability");
        // Set once on the empty new file to find out whether they can be, then after the last
        // byte: the second time fails.
        QTest::newRow("capabilities not read (EPERM)") << caps << false << EPERM << true << false << false;
        QTest::newRow("capabilities not read (EIO)") << caps << false << EIO << false << true << false;
        QTest::newRow("capabilities not set again (EPERM), unnamed, alone") << caps << true << EPERM << true << false << false;
        QTest::newRow("capabilities not set again (EACCES), hidden name, alone") << caps << true << EACCES << false << false << false;
        QTest::newRow("capabilities not set again (ENOTSUP), unnamed, in a group") << caps << true << ENOTSUP << true << true << false;
        QTest::newRow("capabilities not set again (ENODATA), hidden name, in a group") << caps << true << ENODATA << false << true << false;
        QTest::newRow("capabilities not set again (EIO)") << caps << true << EIO << true << false << false;
        QTest::newRow("access list not set (ENOTSUP)") << QByteArray("system.posix_acl_access") << true << ENOTSUP << true << false << false;
        QTest::newRow("user attribute not set (ENOTSUP)") << QByteArray("user.orvandel") << true << ENOTSUP << false << false << false;
        QTest::newRow("security label the file system sets (ENOTSUP)") << QByteArray("security.orvandel") << true << ENOTSUP << true << false << true;
        QTest::newRow("security attribute the caller may not set (EPERM)") << QByteArray("security.orvandel") << true << EPERM << false << true << true;
    }
    void attributeThatCannotStayFails() {
        QFETCH(QByteArray, name);
        QFETCH(bool, set);
        QFETCH(int, code);
        QFETCH(bool, unnamed);
        QFETCH(bool, grouped);
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("prog"));
        const QByteArray na = QFile::encodeName(a);
        QVERIFY(put(a, "old program"));
        QVERIFY(::chmod(na.constData(), 0755) == 0);
        const QByteArray acl = aclBytes({{UserObj, 7, kNoId}, {User, 5, 65533}, {GroupObj, 5, kNoId}, {Mask, 5, kNoId}, {Other, 5, kNoId}});
        // Those the caller may set (file capabilities and security attributes need root).
        std::vector<std::pair<const char*, QByteArray>> attributes;
        for (const auto& [attr, value] : std::initializer_list<std::pair<const char*, QByteArray>>{
                 {"security.capability", capabilityBytes(2)}, {"system.posix_acl_access", acl}, {"user.orvandel", "x"}, {"security.orvandel", "y"}})
            if (::setxattr(na.constData(), attr, value.constData(), std::size_t(value.size()), 0) == 0) attributes.emplace_back(attr, value);
        if (std::none_of(attributes.begin(), attributes.end(), [&name](const auto& a) { return name == a.first; }))
            QSKIP("this file system or caller takes no such attribute");
        const struct stat before = statOf(a);

        struct Fault {
            Fault(const char* name, bool set, int code) { FileReplace::failAttribute(name, set, code, set && name == QByteArrayView("security.capability") ? 1 : 0); }
            ~Fault() { FileReplace::failAttribute("", false, 0); }
        };
        bool done = false;
        {
            const Fault fault(name.constData(), set, code);
            FileReplace::setUnnamedFiles(unnamed);
            FileReplace::Pending p;
            const bool opened = p.open(a);
            FileReplace::setUnnamedFiles(true);
            const QByteArray chunk(300 * 1024, 'x');
            if (opened && p.write(chunk.constData(), chunk.size()) && p.write("new program", 11)) {
                FileReplace::Group group;
                if (grouped) {
                    group.add(std::move(p), 0);
                    // One that failed as it was handed over leaves no file behind, not even
                    // until the group is put in place.
                    if (!replaced) QCOMPARE(listing(dir.path()), QStringList{"prog"});
                    done = group.commit();
                } else {
                    done = p.commit();
                }
            }
        }
        QCOMPARE(done, replaced);
        if (replaced) {
            QVERIFY(contents(a).endsWith("xnew program"));
        } else {
            QCOMPARE(contents(a), QByteArray("old program"));
            QCOMPARE(statOf(a).st_ino, before.st_ino);
        }
        for (const auto& [attr, value] : attributes)
            if (!replaced || attr != name) QCOMPARE(attribute(na, attr), value);
        QCOMPARE(statOf(a).st_mode, before.st_mode);
        QCOMPARE(listing(dir.path()), QStringList{"prog"});
    }

    // A user who is not the file's owner cannot give the new file that owner: a file the
    // user could write (through its group or others) is refused all the same.
    void otherOwnerRefused() {
        if (::geteuid() != 0) QSKIP("needs root to make a file of another user");
        QTemporaryDir dir;
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
        const QString a = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(put(a, "old"));
        QVERIFY(::chown(QFile::encodeName(a).constData(), 65533, 65533) == 0);
        QVERIFY(::chmod(QFile::encodeName(a).constData(), 0666) == 0);
        bool opened = true, refused = false;
        {
            AsUser nobody(65534);
            QVERIFY(nobody.ok());
            FileReplace::Pending p;
            opened = p.open(a);
            refused = p.refused();
        }
        QVERIFY(!opened);
        QVERIFY(refused);
        QCOMPARE(contents(a), QByteArray("old"));
        QCOMPARE(statOf(a).st_uid, uid_t(65533));
        QCOMPARE(listing(dir.path()), QStringList{"a.txt"});
    }

    // The target changed after the replacement was opened: it is not replaced.
    void changedMeanwhileRefused() {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(put(a, "old"));
        FileReplace::Pending p = written(a, "new");
        QFile f(a);
        QVERIFY(f.open(QIODevice::Append) && f.write("!") == 1);
        f.close();
        QVERIFY(!p.commit());
        QVERIFY(p.refused());
        QCOMPARE(contents(a), QByteArray("old!"));
        QCOMPARE(listing(dir.path()), QStringList{"a.txt"});
    }

    // Where unnamed files cannot be made, the new file has a hidden name of its own until
    // it replaces the target.
    void hiddenNameWithoutUnnamedFiles() {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(put(a, "old"));
        FileReplace::setUnnamedFiles(false);
        FileReplace::Pending p = written(a, "new");
        FileReplace::Pending fresh = written(dir.filePath(QStringLiteral("new.txt")), "fresh");
        FileReplace::setUnnamedFiles(true);
        const QStringList during = listing(dir.path());
        QCOMPARE(during.size(), 3);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\.a\\.txt\\.orvandel-[A-Za-z0-9]{6}$")).match(during[0]).hasMatch(),
                 qPrintable(during.join(u' ')));
        QVERIFY(p.commit());
        QVERIFY(fresh.commit());
        QCOMPARE(contents(a), QByteArray("new"));
        QCOMPARE(listing(dir.path()), (QStringList{"a.txt", "new.txt"}));

        // A group takes such a file alone: it is full as soon as one waits, so that it goes
        // in place before the next one is written.
        FileReplace::Group group;
        group.add(written(a, "newer"), 0);
        QVERIFY(!group.full());
        FileReplace::setUnnamedFiles(false);
        group.add(written(dir.filePath(QStringLiteral("new.txt")), "fresher"), 1);
        FileReplace::setUnnamedFiles(true);
        QVERIFY(group.full());
        QVERIFY(group.commit());
        QVERIFY(!group.full());
        QCOMPARE(contents(a), QByteArray("newer"));
        QCOMPARE(contents(dir.filePath(QStringLiteral("new.txt"))), QByteArray("fresher"));
        QCOMPARE(listing(dir.path()), (QStringList{"a.txt", "new.txt"}));
    }

    // A process killed while its group waits, and while a big file is being written, leaves
    // the targets as they were and no file beside them.
    void killedLeavesNothing() {
        QTemporaryDir dir;
        for (int i = 0; i < 50; ++i) QVERIFY(put(dir.filePath(QStringLiteral("%1.txt").arg(i)), "old"));
        QVERIFY(put(dir.filePath(QStringLiteral("big.txt")), "old"));
        const QStringList before = listing(dir.path());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORV_FILEREPLACE_CHILD"), dir.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine() || child.state() != QProcess::Running, 30000);
        QCOMPARE(child.readLine(), QByteArray("ready\n"));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        QCOMPARE(listing(dir.path()), before);
        QCOMPARE(contents(dir.filePath(QStringLiteral("7.txt"))), QByteArray("old"));
        QCOMPARE(contents(dir.filePath(QStringLiteral("big.txt"))), QByteArray("old"));
    }

    // A replacement dropped before its commit leaves the target and the folder as they were,
    // at once: a big new file is closed on a thread of its own, which frees it a moment later,
    // but its hidden name (where there are no unnamed files) is gone before the drop returns.
    void droppedReplacementLeavesNothing_data() {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<int>("megabytes");
        QTest::newRow("small") << true << 0;
        QTest::newRow("big") << true << 20;
        QTest::newRow("small, hidden name") << false << 0;
        QTest::newRow("big, hidden name") << false << 20;
    }

    void droppedReplacementLeavesNothing() {
        QFETCH(bool, unnamed);
        QFETCH(int, megabytes);
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(put(a, "old"));
        const QByteArray bytes = megabytes ? QByteArray(megabytes << 20, 'n') : QByteArray("new");
        FileReplace::setUnnamedFiles(unnamed);
        { FileReplace::Pending p = written(a, bytes); }
        QCOMPARE(listing(dir.path()), QStringList{"a.txt"});
        {
            FileReplace::Group group;
            group.add(written(a, bytes), 0);
        }
        FileReplace::setUnnamedFiles(true);
        QCOMPARE(contents(a), QByteArray("old"));
        QCOMPARE(listing(dir.path()), QStringList{"a.txt"});
        QTRY_VERIFY(newFileIn(dir.path()).isEmpty());  // closed in the end
    }
};

ORV_TEST_MAIN(TestFileReplace)
#include "test_filereplace.moc"
