#pragma once
// Folders on the file systems a batch meets, for tests that must hold on each: the temporary
// folder, tmpfs, and small images made and mounted for the test (root only): ext4 made with
// 128-byte inodes (no birth times, times to the second) and exFAT through FUSE (numbers that
// change when the kernel forgets a file, times without change time). Where a folder cannot be
// had (not root, no loop devices or /dev/fuse, a tool missing) ok() is false and why() says
// why: the test skips. Also a folder seen through FUSE (bindfs), as a network or user-space
// file system shows it: what the kernel holds of a file may lag behind it there; and a FUSE
// mount that does not answer (HungMount).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "platform/mounts.h"

namespace TestFileSystems {

enum class Kind { Temp, Tmpfs, Ext4NoBirth, ExfatFuse, BindFuse };

inline const char* name(Kind kind) {
    switch (kind) {
        case Kind::Temp: return "the temporary folder";
        case Kind::Tmpfs: return "tmpfs";
        case Kind::Ext4NoBirth: return "ext4 without birth times";
        case Kind::ExfatFuse: return "exFAT through FUSE";
        case Kind::BindFuse: return "a folder through FUSE (bindfs)";
    }
    return "";
}

// Runs a program to its end; its output, or an empty string and *ok false on a failure.
inline QByteArray run(const QString& program, const QStringList& args, bool* ok) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    *ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.readAll().trimmed();
}

// A folder of that kind for one test. A mounted image is unmounted (lazily if it is still
// busy, after a failure half-way) and its loop device freed when this goes.
class Folder {
public:
    explicit Folder(Kind kind) {
        if (kind == Kind::Temp) {
            ok_ = dir_.isValid();
            path_ = dir_.path();
            return;
        }
        if (kind == Kind::Tmpfs) {
            struct statfs fs {};
            if (::statfs("/dev/shm", &fs) != 0 || fs.f_type != 0x01021994) {
                why_ = QStringLiteral("no tmpfs at /dev/shm");
                return;
            }
            shm_.emplace(QStringLiteral("/dev/shm/orv-test-XXXXXX"));
            ok_ = shm_->isValid();
            path_ = shm_->path();
            return;
        }
        mount(kind);
    }
    ~Folder() {
        if (mounted_) {
            bool done = false;
            for (int attempt = 0; attempt < 20 && !done; ++attempt) {
                run(QStringLiteral("umount"), {mountPoint_}, &done);
                if (!done) QThread::msleep(50);
            }
            if (!done) run(QStringLiteral("umount"), {QStringLiteral("-l"), mountPoint_}, &done);
        }
        // A device still held by a daemon on its way out is freed when it lets go.
        if (!loop_.isEmpty()) {
            bool done = false;
            run(QStringLiteral("losetup"), {QStringLiteral("-d"), loop_}, &done);
        }
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    bool ok() const { return ok_; }
    QString why() const { return why_; }
    QString path() const { return path_; }

    // Makes the kernel forget the files it no longer uses (the dentries and inodes it
    // caches), as memory pressure does. False where the caller may not.
    static bool forgetFiles() {
        ::sync();
        QFile f(QStringLiteral("/proc/sys/vm/drop_caches"));
        return f.open(QIODevice::WriteOnly) && f.write("2\n") == 2 && f.flush();
    }

private:
    void mount(Kind kind) {
        if (::geteuid() != 0) {
            why_ = QStringLiteral("mounting an image needs root");
            return;
        }
        if (kind == Kind::BindFuse) {
            const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
            mountPoint_ = dir_.filePath(QStringLiteral("mnt"));
            const QString under = dir_.filePath(QStringLiteral("under"));
            if (bindfs.isEmpty() || !QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
                why_ = QStringLiteral("bindfs or /dev/fuse missing");
                return;
            }
            bool ok = dir_.isValid() && QDir().mkdir(mountPoint_) && QDir().mkdir(under);
            const QByteArray said = ok ? run(bindfs, {under, mountPoint_}, &ok) : QByteArray();
            mounted_ = ok_ = ok;
            if (ok) path_ = mountPoint_;
            else why_ = QStringLiteral("bindfs could not mount: ") + QString::fromLocal8Bit(said);
            return;
        }
        const QString mkfs = QStandardPaths::findExecutable(kind == Kind::Ext4NoBirth ? QStringLiteral("mkfs.ext4")
                                                                                     : QStringLiteral("mkfs.exfat"),
                                                            {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        const QString fuse = QStandardPaths::findExecutable(QStringLiteral("mount.exfat-fuse"),
                                                            {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (mkfs.isEmpty() || (kind == Kind::ExfatFuse && fuse.isEmpty())) {
            why_ = QStringLiteral("mkfs.ext4, mkfs.exfat or mount.exfat-fuse missing");
            return;
        }
        if (!dir_.isValid()) return;
        const QString image = dir_.filePath(QStringLiteral("image"));
        mountPoint_ = dir_.filePath(QStringLiteral("mnt"));
        QFile file(image);
        bool ok = file.open(QIODevice::WriteOnly) && file.resize(qint64(32) << 20);
        file.close();
        ok = ok && QDir().mkdir(mountPoint_);
        QByteArray said;
        if (ok && kind == Kind::Ext4NoBirth) {
            said = run(mkfs, {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-I"), QStringLiteral("128"), image}, &ok);
            if (ok) said = run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, mountPoint_}, &ok);
        } else if (ok) {
            said = run(mkfs, {image}, &ok);
            // Run by root, the FUSE driver wants a block device.
            if (ok) loop_ = QString::fromLocal8Bit(run(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), image}, &ok));
            if (ok) said = run(fuse, {loop_, mountPoint_}, &ok);
        }
        mounted_ = ok;
        if (!ok) {
            why_ = QStringLiteral("the image could not be made or mounted: ") + QString::fromLocal8Bit(said);
            return;
        }
        path_ = mountPoint_;
        ok_ = true;
    }

    QTemporaryDir dir_;  // goes last: the image is unmounted first
    std::optional<QTemporaryDir> shm_;
    QString path_, mountPoint_, loop_, why_;
    bool mounted_ = false;
    bool ok_ = false;
};

// Mounts a test makes in its mount namespace (root only), each unmounted (lazily, whatever
// still uses it) when this goes, the last made first.
class Mounts {
public:
    Mounts() = default;
    Mounts(const Mounts&) = delete;
    Mounts& operator=(const Mounts&) = delete;
    ~Mounts() {
        for (auto it = at_.crbegin(); it != at_.crend(); ++it) ::umount2(it->constData(), MNT_DETACH);
    }
    // A second mount of the folder from on the folder at (a bind mount).
    bool bind(const QString& from, const QString& at) {
        return add(at, ::mount(QFile::encodeName(from).constData(), QFile::encodeName(at).constData(), nullptr, MS_BIND, nullptr));
    }
    // A small tmpfs on the folder at.
    bool tmpfs(const QString& at) {
        return add(at, ::mount("tmpfs", QFile::encodeName(at).constData(), "tmpfs", 0, "size=1m"));
    }

private:
    bool add(const QString& at, int made) {
        if (made != 0) return false;
        at_.append(QFile::encodeName(at));
        return true;
    }
    QByteArrayList at_;
};

// A FUSE file system whose server has stopped answering, as a network mount whose server is
// gone: every request to it waits until the server goes on. It is mounted in a mount
// namespace of this process's own, so no other program on the machine meets it. Root only.
// Made running (stopped false), it stops at stop(): what needs the mount to answer (a mount
// in one of its folders) is made meanwhile.
class HungMount {
public:
    explicit HungMount(bool stopped = true) {
        if (::geteuid() != 0) { why_ = "needs root"; return; }
        const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
        if (bindfs.isEmpty()) { why_ = "needs bindfs"; return; }
        if (!dir_.isValid() || ::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            why_ = "no mount namespace of its own";
            return;
        }
        QDir().mkpath(source());
        QDir().mkpath(mountPoint());
        // The server dies with the test, whatever happens to the test; in a session of its own,
        // no hang-up meant for the test's process group reaches it while it is stopped.
        server_.setChildProcessModifier([] {
            ::setsid();
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
        server_.start(bindfs, {QStringLiteral("-f"), source(), mountPoint()});
        if (!server_.waitForStarted()) { why_ = "bindfs does not start"; return; }
        for (int i = 0; i < 100 && !mounted(); ++i) QThread::msleep(50);
        if (!mounted()) { why_ = "bindfs does not mount"; return; }
        if (stopped) stop();
    }
    ~HungMount() {
        resume();
        if (mounted()) ::umount2(QFile::encodeName(mountPoint()).constData(), MNT_DETACH);
        server_.terminate();
        if (!server_.waitForFinished(5000)) server_.kill();
        server_.waitForFinished();
    }
    QString skipReason() const { return QString::fromLatin1(why_); }
    QString mountPoint() const { return dir_.filePath(QStringLiteral("mnt")); }
    // The folder the mount shows: files put there directly are seen through the mount.
    QString source() const { return dir_.filePath(QStringLiteral("src")); }
    void stop() {
        if (!stopped_ && server_.state() == QProcess::Running) ::kill(pid_t(server_.processId()), SIGSTOP);
        stopped_ = true;
    }
    void resume() {
        if (stopped_) ::kill(pid_t(server_.processId()), SIGCONT);
        stopped_ = false;
    }
    // The requests sent to the mount that have no answer yet (FUSE's own count, read from its
    // control file system, mounted in this namespace when first needed): asks nothing of the
    // server. -1 where it cannot be read.
    int waiting() const {
        const QByteArray at = QFile::encodeName(mountPoint());
        quint64 number = 0;  // named by the kernel's own device number
        for (const Plat::MountEntry& e : Plat::mountTable())
            if (e.mountPoint == at) number = (quint64(e.major) << 20) | e.minor;
        if (!number) return -1;
        const QString connections = QStringLiteral("/sys/fs/fuse/connections");
        const QString count = connections + QStringLiteral("/%1/waiting").arg(number);
        if (!QFileInfo::exists(count))
            ::mount("fusectl", QFile::encodeName(connections).constData(), "fusectl", 0, nullptr);
        QFile file(count);
        if (!file.open(QIODevice::ReadOnly)) return -1;
        bool ok = false;
        const int n = file.readAll().trimmed().toInt(&ok);
        return ok ? n : -1;
    }

private:
    // Read from the mount table, which asks no file system.
    bool mounted() const {
        QFile table(QStringLiteral("/proc/self/mountinfo"));
        if (!table.open(QIODevice::ReadOnly)) return false;
        return table.readAll().contains(' ' + QFile::encodeName(mountPoint()) + ' ');
    }
    QTemporaryDir dir_;
    QProcess server_;
    const char* why_ = nullptr;
    bool stopped_ = false;
};

}  // namespace TestFileSystems
