#include "platform/mounts.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <optional>
#include <unistd.h>

namespace Plat {

namespace {

// The kernel writes a space, a tab, a line end and a backslash in a path as a backslash and
// three octal digits.
QByteArray unescape(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto octal = [&](qsizetype k) { return k < field.size() && field[k] >= '0' && field[k] <= '7'; };
        if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out.append(char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            i += 3;
        } else {
            out.append(field[i]);
        }
    }
    return out;
}

bool inFolder(const QByteArray& folder, const QByteArray& path) {
    return path == folder || path.startsWith(folder + '/');
}

// The value of an option ("size" in "rw,size=4M" gives "4M"); none when it is not there.
std::optional<QByteArray> option(const QByteArray& options, const QByteArray& name) {
    for (const QByteArray& o : options.split(','))
        if (o.startsWith(name + '=')) return o.mid(name.size() + 1);
    return std::nullopt;
}

bool holdsNoBlocks(const MountEntry& e) {
    // The kernel's own file systems report no size at all.
    static const QByteArrayList kSizeless = {
        "autofs", "binfmt_misc", "bpf",   "cgroup",     "cgroup2",    "configfs", "debugfs",
        "devpts", "fusectl",     "mqueue", "nsfs",      "proc",       "pstore",   "ramfs",
        "rpc_pipefs", "securityfs", "selinuxfs", "smackfs", "sysfs", "tracefs"};
    if (kSizeless.contains(e.fsType)) return true;
    // A tmpfs without a size limit shows "size=0k"; a hugetlbfs without one, no size.
    const std::optional<QByteArray> size = option(e.superOptions, "size");
    if (e.fsType == "tmpfs" || e.fsType == "devtmpfs") return size == "0k" || size == "0";
    if (e.fsType == "hugetlbfs") return !size;
    return false;
}

bool shown(const MountEntry& e) {
    for (const char* special : {"/dev", "/proc", "/sys", "/var/run", "/var/lock"})
        if (inFolder(special, e.mountPoint)) return false;
    if (e.fsType == "rootfs") return false;
    return e.mountPoint == "/" || !holdsNoBlocks(e);
}

QByteArray realPath(const QByteArray& path) {
    char buf[PATH_MAX];
    return ::realpath(path.constData(), buf) ? QByteArray(buf) : QByteArray();
}

// The device file of an entry, as the labels name it; empty when there is none. Only /dev is
// looked at: a source elsewhere (a FUSE file system's folder, a share) may itself hang.
QString devicePath(const MountEntry& e) {
    QByteArray dev;
    if (e.source.startsWith("/dev/") && ::access(e.source.constData(), F_OK) == 0)
        dev = realPath(e.source);
    else if (e.source.startsWith('/'))  // a device gone since, or "/dev/root": by its number
        dev = realPath("/dev/block/" + QByteArray::number(e.major) + ':' + QByteArray::number(e.minor));
    return dev.startsWith("/dev/") ? QFile::decodeName(dev) : QString();
}

// udev writes a byte that is not safe in a file name as \xHH.
QString decodeLabel(const QString& name) {
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == QLatin1Char('\\') && i + 3 < name.size() && name[i + 1] == QLatin1Char('x')) {
            bool ok = false;
            const int code = name.mid(i + 2, 2).toInt(&ok, 16);
            if (ok && code >= 0x20 && code < 0x80 && code != '\\') {
                out += QChar(code);
                i += 3;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}

}  // namespace

QList<MountEntry> parseMountInfo(const QByteArray& text) {
    QList<MountEntry> out;
    for (const QByteArray& line : text.split('\n')) {
        // id parent major:minor root mount-point options [optional fields] - type source super-options
        const QByteArrayList f = line.split(' ');
        const qsizetype dash = f.indexOf("-", 6);
        if (f.size() < 6 || dash < 0 || dash + 2 >= f.size()) continue;
        const QByteArrayList dev = f[2].split(':');
        bool okMajor = false, okMinor = false;
        MountEntry e;
        bool okId = false;
        e.id = f[0].toInt(&okId);
        if (!okId) e.id = -1;
        e.root = unescape(f[3]);
        e.major = dev.size() == 2 ? dev[0].toUInt(&okMajor) : 0;
        e.minor = dev.size() == 2 ? dev[1].toUInt(&okMinor) : 0;
        if (!okMajor || !okMinor || !f[4].startsWith('/')) continue;
        e.mountPoint = unescape(f[4]);
        e.fsType = unescape(f[dash + 1]);
        e.source = unescape(f[dash + 2]);
        if (dash + 3 < f.size()) e.superOptions = f[dash + 3];
        out.append(e);
    }
    return out;
}

QList<MountedVolume> userVolumes(const QList<MountEntry>& table,
                                 const std::function<QString(const MountEntry&)>& labelOf) {
    QHash<QByteArray, qsizetype> first;
    for (qsizetype i = 0; i < table.size(); ++i)
        if (!first.contains(table[i].mountPoint)) first.insert(table[i].mountPoint, i);
    QList<MountedVolume> out;
    for (const MountEntry& e : table) {
        if (!shown(e)) continue;
        MountedVolume v;
        v.root = QFile::decodeName(e.mountPoint);
        v.name = labelOf(table[first.value(e.mountPoint)]);
        if (v.name.isEmpty()) v.name = v.root;
        out.append(v);
    }
    return out;
}

QHash<QString, QString> diskLabels(const QString& byLabelFolder) {
    QHash<QString, QString> labels;
    QDirIterator it(byLabelFolder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo link(it.next());
        if (!link.isSymLink()) continue;
        const QString target = link.symLinkTarget();
        if (!labels.contains(target)) labels.insert(target, decodeLabel(link.fileName()));
    }
    return labels;
}

QList<MountEntry> mountTable() {
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    return file.open(QIODevice::ReadOnly) ? parseMountInfo(file.readAll()) : QList<MountEntry>();
}

QList<MountedVolume> mountedVolumes() {
    const QList<MountEntry> table = mountTable();
    if (table.isEmpty()) return {{QStringLiteral("/"), QStringLiteral("/")}};
    const QHash<QString, QString> labels = diskLabels(QStringLiteral("/dev/disk/by-label"));
    return userVolumes(table, [&labels](const MountEntry& e) {
        const QString dev = devicePath(e);
        return dev.isEmpty() ? QString() : labels.value(dev);
    });
}

MountIds::MountIds() {
    fd_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    std::lock_guard lock(lock_);
    refreshLocked();
}

MountIds::~MountIds() {
    if (fd_ >= 0) ::close(fd_);
}

void MountIds::refreshLocked() {
    if (fd_ < 0 || ::lseek(fd_, 0, SEEK_SET) != 0) return;
    QByteArray text;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, n);
    }
    mounts_.clear();
    for (const MountEntry& e : parseMountInfo(text))
        if (e.id >= 0) mounts_.insert(e.id, Mount{e.mountPoint, e.root, (quint64(e.major) << 32) | e.minor});
}

bool MountIds::find(int id, Mount& out) {
    std::lock_guard lock(lock_);
    // The kernel marks the open table when a mount is made or removed; the poll takes the mark.
    pollfd p{fd_, POLLPRI, 0};
    if (fd_ >= 0 && ::poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR))) refreshLocked();
    const auto it = mounts_.constFind(id);
    if (it == mounts_.constEnd()) return false;
    out = *it;
    return true;
}

quint64 MountIds::server(int id) {
    Mount m;
    return find(id, m) ? m.device : (quint64(1) << 63) | quint32(id);
}

QByteArray MountIds::withinFileSystem(const QByteArray& name, int id) {
    if (name.isEmpty()) return {};
    Mount m;
    QByteArray out;
    if (!find(id, m)) {
        out = "mount " + QByteArray::number(id) + ':' + name;  // not in the table: by the mount
    } else if (m.point == "/" || (name.startsWith(m.point) && (name.size() == m.point.size() || name[m.point.size()] == '/'))) {
        const QByteArray below = m.point == "/" ? name : name.mid(m.point.size());
        out = QByteArray::number(m.device) + ':' + (m.root == "/" ? QByteArray() : m.root) + below;
    } else {
        out = "mount " + QByteArray::number(id) + ':' + name;  // a name the mount does not show
    }
    return out;
}

int MountIds::of(int fd) {
    char path[40];
    std::snprintf(path, sizeof path, "/proc/self/fdinfo/%d", fd);
    const int info = ::open(path, O_RDONLY | O_CLOEXEC);
    if (info < 0) return -1;
    char buf[512];
    ssize_t n;
    do n = ::read(info, buf, sizeof buf - 1);
    while (n < 0 && errno == EINTR);
    ::close(info);
    if (n <= 0) return -1;
    buf[n] = '\0';
    const char* line = std::strstr(buf, "mnt_id:");
    if (!line) return -1;
    char* end = nullptr;
    const long id = std::strtol(line + 7, &end, 10);
    return end != line + 7 && id >= 0 && id <= INT_MAX ? int(id) : -1;
}

}  // namespace Plat
