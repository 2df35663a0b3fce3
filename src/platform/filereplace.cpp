#include "platform/filereplace.h"

#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace FileReplace {
namespace {

// Every this many bytes written, the write-back of what came before is started, so that the
// final flush of a big file waits only for its tail.
constexpr qint64 kWriteBackStep = qint64(8) << 20;
// A new file dropped with at least this many bytes is closed on a thread of its own (see
// dropFile).
constexpr qint64 kSlowDrop = qint64(16) << 20;
// Writes smaller than this gather in a buffer of this size first.
constexpr qsizetype kBufferBytes = 256 * 1024;
// A group flushes once this many files or bytes wait.
constexpr std::size_t kGroupFiles = 1000;
constexpr qint64 kGroupBytes = qint64(64) << 20;
// Files the process may still open while a group holds its new files open.
constexpr rlim_t kSpareFiles = 256;
// File systems in user space: their flush of the whole file system does nothing, only a
// flush of each file reaches their disk.
constexpr long kFuseMagic = 0x65735546;
// The hidden name of a new file: "." + the target's name + this + six random characters.
constexpr char kMark[] = ".orvandel-";
constexpr qsizetype kNameRoom = NAME_MAX - 1 - qsizetype(sizeof kMark - 1) - 6;

std::atomic<bool> unnamedFiles{true};

QString systemError(int code) { return QString::fromStdString(std::generic_category().message(code)); }

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

Known identity(const struct stat& st) {
    Known k;
    k.device = st.st_dev;
    k.inode = st.st_ino;
    k.mode = st.st_mode;
    k.links = st.st_nlink;
    k.owner = st.st_uid;
    k.group = st.st_gid;
    k.size = st.st_size;
    k.mtime = st.st_mtim;
    k.ctime = st.st_ctim;
    return k;
}

// stat, lstat or fstat (path "" and AT_EMPTY_PATH in flags), asked of the file system itself:
// one in user space or on the network may serve what the kernel holds of a file, which can lag
// behind it (a name just removed still counted among its links, and the change time before
// it), and the identity looked at before a rename must be the one seen at the read. The
// system's own file systems answer as they always do.
int freshStat(int dirfd, const char* path, int flags, struct stat* st) {
    struct statx sx {};
    if (::statx(dirfd, path, flags | AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &sx) != 0) return -1;
    *st = {};
    st->st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st->st_ino = sx.stx_ino;
    st->st_mode = sx.stx_mode;
    st->st_nlink = sx.stx_nlink;
    st->st_uid = sx.stx_uid;
    st->st_gid = sx.stx_gid;
    st->st_size = off_t(sx.stx_size);
    st->st_mtim = timespec{time_t(sx.stx_mtime.tv_sec), long(sx.stx_mtime.tv_nsec)};
    st->st_ctim = timespec{time_t(sx.stx_ctime.tv_sec), long(sx.stx_ctime.tv_nsec)};
    return 0;
}

bool sameFile(const Known& a, const Known& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size && sameTime(a.mtime, b.mtime) &&
           sameTime(a.ctime, b.ctime);
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : path.left(slash + 1);
}

// A free hidden name beside path.
QByteArray hiddenName(const QByteArray& path) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const qsizetype slash = path.lastIndexOf('/');
    QByteArray name = slash < 0 ? QByteArray() : path.left(slash + 1);
    name += '.';
    name += path.mid(slash + 1).left(kNameRoom);
    name += kMark;
    quint64 bits = QRandomGenerator::global()->generate64();
    for (int i = 0; i < 6; ++i, bits /= 62) name += kChars[bits % 62];
    return name;
}

// The process may open as many files as its hard limit allows; a group keeps room for the
// rest of the program below what it got.
std::size_t groupFileLimit() {
    static const std::size_t limit = [] {
        rlimit r {};
        if (::getrlimit(RLIMIT_NOFILE, &r) != 0) return std::size_t(64);
        if (r.rlim_cur < r.rlim_max) {
            rlimit raised = r;
            raised.rlim_cur = r.rlim_max;
            if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) r = raised;
        }
        if (r.rlim_cur == RLIM_INFINITY) return kGroupFiles;
        return r.rlim_cur > kSpareFiles * 2 ? std::min<std::size_t>(kGroupFiles, r.rlim_cur - kSpareFiles)
                                            : std::size_t(std::max<rlim_t>(r.rlim_cur / 4, 1));
    }();
    return limit;
}

// Gives the unnamed file open as fd the name path. Linking a file by its descriptor is
// allowed to a caller with CAP_DAC_READ_SEARCH (root), to others through /proc; once refused,
// the first way is not tried again.
int linkIn(int fd, const char* path) {
    static std::atomic<bool> byDescriptor{true};
    if (byDescriptor) {
        if (::linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0) return 0;
        if (errno != ENOENT && errno != EPERM) return -1;
        byDescriptor = false;
    }
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW);
}

bool unsupported(int code) { return code == ENOTSUP || code == EOPNOTSUPP; }

// The file system frees the blocks of a file without a name at its last close, which takes a
// while for a big one (a quarter of a second for a gigabyte on ext4): that close is left to a
// thread of its own, so that a stop or a failure does not wait for it. The file has no name
// any more by then and the thread touches nothing but the descriptor; should the process end
// first, the system closes it.
void dropFile(int fd, qint64 size) {
    if (size >= kSlowDrop) {
        try {
            std::thread([fd] { ::close(fd); }).detach();
            return;
        } catch (...) {
            // No thread to be had: closed here.
        }
    }
    ::close(fd);
}

constexpr char kAccessAcl[] = "system.posix_acl_access";
// The file capabilities of a program: the system removes them at the first write to the file,
// for every caller, root included.
constexpr char kCapabilities[] = "security.capability";

// Test seam: reads or settings of one attribute that fail (see failAttribute).
struct AttributeFault {
    QByteArray name;
    bool set = false;
    int code = 0;  // 0: none
    int after = 0;  // calls that still succeed first
} attributeFault;

// Whether the fault set for the tests hits this call: its errno is then set.
bool faulted(const char* name, bool set) {
    AttributeFault& f = attributeFault;
    if (f.code == 0 || f.set != set || f.name != name) return false;
    if (f.after > 0) {
        --f.after;
        return false;
    }
    errno = f.code;
    return true;
}

ssize_t readAttribute(const char* path, const char* name, void* value, std::size_t size) {
    return faulted(name, false) ? -1 : ::getxattr(path, name, value, size);
}

int setAttribute(int fd, const char* name, const void* value, std::size_t size) {
    return faulted(name, true) ? -1 : ::fsetxattr(fd, name, value, size, 0);
}

bool systemsNamespace(const char* name) {
    return std::strncmp(name, "security.", 9) == 0 || std::strncmp(name, "trusted.", 8) == 0;
}

// Whether an attribute that could not be read (code, an errno) is none to keep: one removed
// meanwhile, or a file system that has none (the system, too, reads none there), or one of the
// system's namespaces that the caller may not read. File capabilities alone are always read:
// a program without them is another program.
bool noneToRead(const char* name, int code) {
    if (code == 0 || code == ENODATA || unsupported(code)) return true;
    return systemsNamespace(name) && std::strcmp(name, kCapabilities) != 0 && (code == EPERM || code == EACCES);
}

// Whether an attribute read from the target that could not be set on the new file (code, an
// errno) is no loss: one of the system's namespaces that this caller may not set, or that this
// file system sets by itself (a security label given by the mount). Every other attribute
// read, ACLs among them, is kept or the file is not replaced.
bool excusedToSet(const char* name, int code) {
    return code == 0 ||
           (systemsNamespace(name) && std::strcmp(name, kCapabilities) != 0 && (code == EPERM || code == EACCES || unsupported(code)));
}

QString attributeError(const char* name, int code) {
    return QStringLiteral("attribute ") + QString::fromLatin1(name) + QStringLiteral(": ") + systemError(code);
}

// Copies the extended attributes of the file at from (ACLs among them) to the open file to,
// but for its file capabilities, which a write would remove: those are handed back in
// *capabilities, to be set once the content is written. *acl tells whether from has an access
// ACL.
bool copyAttributes(const char* from, int to, QString* why, bool* acl, QByteArray* capabilities) {
    *acl = false;
    capabilities->clear();
    QByteArray names;
    ssize_t n = 0;
    for (int attempt = 0;; ++attempt) {
        n = ::listxattr(from, nullptr, 0);  // most files have none: one call
        if (n <= 0) break;
        names.resize(qsizetype(n));
        n = ::listxattr(from, names.data(), std::size_t(names.size()));
        if (n >= 0 || errno != ERANGE || attempt == 3) break;  // ERANGE: one was added meanwhile
    }
    if (n < 0 && unsupported(errno)) return true;
    if (n < 0) {
        *why = QStringLiteral("attributes: ") + systemError(errno);
        return false;
    }
    names.truncate(qsizetype(n));
    QByteArray value;
    for (const char* name = names.constData(); name < names.constData() + names.size(); name += std::strlen(name) + 1) {
        ssize_t n = -1;
        for (int attempt = 0; attempt < 4; ++attempt) {
            n = readAttribute(from, name, nullptr, 0);
            if (n < 0) break;
            value.resize(qsizetype(n));
            n = readAttribute(from, name, value.data(), std::size_t(value.size()));
            if (n >= 0 || errno != ERANGE) break;
        }
        if (n < 0) {
            const int code = errno;
            if (noneToRead(name, code)) continue;
            *why = attributeError(name, code);
            return false;
        }
        if (std::strcmp(name, kCapabilities) == 0) {
            *capabilities = value.left(qsizetype(n));
            continue;
        }
        if (setAttribute(to, name, value.constData(), std::size_t(n)) != 0 && !excusedToSet(name, errno)) {
            *why = attributeError(name, errno);
            return false;
        }
        if (std::strcmp(name, kAccessAcl) == 0) *acl = true;
    }
    return true;
}

}  // namespace

void setUnnamedFiles(bool on) { unnamedFiles = on; }

void failAttribute(const char* name, bool set, int code, int after) {
    attributeFault = AttributeFault{QByteArray(name), set, code, after};
}

namespace {

constexpr quint64 kP1 = 0x9E3779B185EBCA87ull, kP2 = 0xC2B2AE3D27D4EB4Full, kP3 = 0x165667B19E3779F9ull,
                  kP4 = 0x85EBCA77C2B2AE63ull, kP5 = 0x27D4EB2F165667C5ull;

quint64 rotl(quint64 x, int r) { return (x << r) | (x >> (64 - r)); }

quint64 word(const unsigned char* p) {
    quint64 v;
    std::memcpy(&v, p, 8);
    return v;
}

quint64 mix(quint64 lane, quint64 in) { return rotl(lane + in * kP2, 31) * kP1; }

}  // namespace

// Four lanes over stripes of 32 bytes, folded together at the end (the xxHash64 scheme).
void Digest::add(const char* data, qsizetype n) {
    if (n <= 0) return;
    auto p = reinterpret_cast<const unsigned char*>(data);
    qsizetype held = qsizetype(total_ % 32);
    total_ += quint64(n);
    if (held > 0) {
        const qsizetype k = std::min<qsizetype>(32 - held, n);
        std::memcpy(held_ + held, p, std::size_t(k));
        p += k;
        n -= k;
        if (held + k < 32) return;
        for (int i = 0; i < 4; ++i) lanes_[i] = mix(lanes_[i], word(held_ + 8 * i));
    }
    for (; n >= 32; p += 32, n -= 32)
        for (int i = 0; i < 4; ++i) lanes_[i] = mix(lanes_[i], word(p + 8 * i));
    std::memcpy(held_, p, std::size_t(n));
}

quint64 Digest::value() const {
    quint64 h;
    if (total_ >= 32) {
        h = rotl(lanes_[0], 1) + rotl(lanes_[1], 7) + rotl(lanes_[2], 12) + rotl(lanes_[3], 18);
        for (const quint64 lane : lanes_) h = (h ^ mix(0, lane)) * kP1 + kP4;
    } else {
        h = kP5;
    }
    h += total_;
    const unsigned char* p = held_;
    qsizetype n = qsizetype(total_ % 32);
    for (; n >= 8; p += 8, n -= 8) h = rotl(h ^ mix(0, word(p)), 27) * kP1 + kP4;
    if (n >= 4) {
        quint32 v;
        std::memcpy(&v, p, 4);
        h = rotl(h ^ (quint64(v) * kP1), 23) * kP2 + kP3;
        p += 4;
        n -= 4;
    }
    for (; n > 0; ++p, --n) h = rotl(h ^ (*p * kP5), 11) * kP1;
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    return h ^ (h >> 32);
}

FileId fileId(const struct statx& sx) {
    FileId id;
    id.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    id.inode = sx.stx_ino;
    if (sx.stx_mask & STATX_BTIME) id.born = qint64(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec;
    return id;
}

bool replaceable(const QString& target) {
    Pending p;
    return p.open(target) || !p.refused();
}

bool writeWhole(const QString& target, const QByteArray& bytes) {
    Pending p;
    return p.open(target) && p.write(bytes.constData(), bytes.size()) && p.commit();
}

Pending::~Pending() { cancel(); }

Pending::Pending(Pending&& other) noexcept { *this = std::move(other); }

Pending& Pending::operator=(Pending&& other) noexcept {
    if (this != &other) {
        cancel();
        fd_ = other.fd_;
        unnamed_ = other.unnamed_;
        temp_ = std::move(other.temp_);
        buffer_ = std::move(other.buffer_);
        final_ = std::move(other.final_);
        written_ = other.written_;
        started_ = other.started_;
        device_ = other.device_;
        inode_ = other.inode_;
        targetExists_ = other.targetExists_;
        expected_ = other.expected_;
        checkContent_ = other.checkContent_;
        content_ = other.content_;
        mode_ = other.mode_;
        capabilities_ = std::move(other.capabilities_);
        error_ = std::move(other.error_);
        refused_ = other.refused_;
        other.fd_ = -1;
        other.temp_.clear();
    }
    return *this;
}

bool Pending::failed(const char* what) {
    error_ = QString::fromLatin1(what) + QStringLiteral(": ") + systemError(errno);
    return false;
}

bool Pending::refuse(const char* why) {
    error_ = QString::fromLatin1(why);
    refused_ = true;
    return false;
}

bool Pending::open(const QString& target, const Known* known) {
    cancel();
    error_.clear();
    refused_ = false;
    buffer_.clear();
    written_ = started_ = 0;
    targetExists_ = false;
    expected_ = Known();
    checkContent_ = false;
    mode_ = 0;
    capabilities_.clear();
    const QByteArray path = QFile::encodeName(target);
    if (path.isEmpty()) {
        error_ = QStringLiteral("no file name");
        return false;
    }
    struct stat st {};
    final_ = path;
    const bool told = known && known->size >= 0 && !known->link;
    if (told) {
        // Read by this very name a moment ago: what was seen then serves, and the rename
        // checks that it still holds.
        st.st_dev = known->device;
        st.st_ino = known->inode;
        st.st_mode = known->mode;
        st.st_nlink = known->links;
        st.st_uid = known->owner;
        st.st_gid = known->group;
        targetExists_ = true;
        expected_ = *known;
    } else {
        if (freshStat(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, &st) == 0) {
            if (S_ISLNK(st.st_mode)) {
                // The link stays; the file it leads to is replaced. A link that leads nowhere
                // has nothing to replace.
                char* real = ::realpath(path.constData(), nullptr);
                if (!real) return refuse("a link that leads to no file");
                final_ = QByteArray(real);
                std::free(real);
                if (freshStat(AT_FDCWD, final_.constData(), 0, &st) != 0) return refuse("a link that leads to no file");
            }
            if (!S_ISREG(st.st_mode)) return refuse("not a regular file");
            targetExists_ = true;
        } else if (errno != ENOENT) {
            return failed("stat");
        }
        if (known && known->size >= 0) {
            if (!targetExists_ || !sameFile(identity(st), *known)) return refuse("changed since it was read");
            expected_ = *known;
        } else if (targetExists_) {
            expected_ = identity(st);
        }
    }
    if (targetExists_) {
        // Its other names would keep the old content.
        if (st.st_nlink > 1) return refuse("other hard links lead to it");
        // A file its owner made read-only stays so, whoever asks, root included. The caller's
        // own right is asked of the system, but for a file just read: a caller who is not its
        // owner cannot give the new file that owner anyway (refused below), and an immutable
        // file refuses the rename.
        if (!(st.st_mode & S_IWUSR) || (!told && ::access(final_.constData(), W_OK) != 0)) return refuse("not writable");
    }

    // A file that exists starts private and gets its own permissions once written; a new one
    // gets the usual permissions for new files.
    const QByteArray folder = folderOf(final_);
    if (const int code = makeFile(folder, final_, targetExists_ ? 0600 : 0666)) {
        error_ = QStringLiteral("create: ") + systemError(code);
        // A folder that takes no new file makes an existing file impossible to replace safely.
        refused_ = targetExists_ && (code == EACCES || code == EPERM || code == EROFS);
        return false;
    }
    struct stat own {};
    if (::fstat(fd_, &own) != 0) {
        const bool r = failed("stat");
        cancel();
        return r;
    }
    device_ = own.st_dev;
    inode_ = own.st_ino;
    if (!targetExists_) return true;

    // The owner and group first: a change of owner clears the set-id bits that the mode
    // then gives back.
    if (own.st_uid != st.st_uid || own.st_gid != st.st_gid) {
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
            (void)::fchown(fd_, uid_t(-1), st.st_gid);  // the group alone, where the caller is in it
            if (own.st_uid != st.st_uid) {
                cancel();
                return refuse("the new file cannot take the owner of the file");
            }
            // Another group would open the file to other people, or close it to its group.
            if (::fstat(fd_, &own) != 0 || own.st_gid != st.st_gid) {
                cancel();
                return refuse("the new file cannot take the group of the file");
            }
        }
    }
    // Made in the target's folder, the new file took that folder's default ACL, if it has
    // one. Its access ACL becomes exactly the target's, or none when the target has none, while
    // the file is still private (made 0600, which masks every entry of an inherited ACL) and
    // before a byte is written; only then does it get the target's permissions.
    QString why;
    bool acl = false;
    if (!copyAttributes(final_.constData(), fd_, &why, &acl, &capabilities_)) {
        cancel();
        error_ = why;
        return false;
    }
    if (!acl && ::fremovexattr(fd_, kAccessAcl) != 0 && errno != ENODATA && !unsupported(errno)) {
        const bool r = failed("access list");
        cancel();
        return r;
    }
    // A program's file capabilities make it another program: a caller who may not set them
    // (any user but root) would lose them, and the file is left alone. They are tried on the
    // new file while it is empty, and taken off at once (as the first write
    // would), to come back in finish(), after the last byte.
    if (!capabilities_.isEmpty()) {
        if (setAttribute(fd_, kCapabilities, capabilities_.constData(), std::size_t(capabilities_.size())) != 0) {
            const int code = errno;
            cancel();
            if (code == EPERM || code == EACCES) return refuse("the new file cannot take the file capabilities of the file");
            error_ = attributeError(kCapabilities, code);
            return false;
        }
        if (::fremovexattr(fd_, kCapabilities) != 0) {
            const bool r = failed("file capabilities");
            cancel();
            return r;
        }
    }
    // So do the set-id bits: a file that would lose them is left alone too.
    // (The system drops the set-group-id bit of a file whose group the caller is not in, as a
    // new file takes the group of a set-group-id folder.) They are tried on the new file while
    // it is empty, with no right but its owner's to read and write it, and taken off again
    // before its first byte: a file with a name (on a file system without unnamed files) is
    // never a set-id program with part of its content. They come back in finish() too.
    mode_ = st.st_mode & 07777;
    const mode_t setId = mode_ & (S_ISUID | S_ISGID);
    if (setId) {
        (void)::fchmod(fd_, setId | S_IRUSR | S_IWUSR);
        if (::fstat(fd_, &own) != 0 || (own.st_mode & (S_ISUID | S_ISGID)) != setId) {
            cancel();
            return refuse("the new file cannot take the set-id bits of the file");
        }
        if (::fchmod(fd_, mode_ & ~setId) != 0) {
            const bool r = failed("set-id bits");
            cancel();
            return r;
        }
    } else {
        // A file system without permissions refuses; the new file then stays private.
        (void)::fchmod(fd_, mode_);
    }
    return true;
}

int Pending::makeFile(const QByteArray& folder, const QByteArray& target, mode_t mode) {
    if (unnamedFiles) {
        fd_ = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            unnamed_ = true;
            return 0;
        }
        // Anything but a file system that has no unnamed files is the folder's answer.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    }
    unnamed_ = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray candidate = hiddenName(target);
        fd_ = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd_ >= 0) {
            temp_ = std::move(candidate);
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

bool Pending::write(const char* data, qsizetype n) {
    if (fd_ < 0) return false;
    if (buffer_.size() + n <= kBufferBytes) {
        buffer_.append(data, n);
        return true;
    }
    return drain() && writeOut(data, n);
}

bool Pending::drain() {
    if (buffer_.isEmpty()) return fd_ >= 0;
    const bool ok = writeOut(buffer_.constData(), buffer_.size());
    buffer_.resize(0);
    return ok;
}

bool Pending::writeOut(const char* data, qsizetype n) {
    if (fd_ < 0) return false;
    while (n > 0) {
        const ssize_t w = ::write(fd_, data, std::size_t(n));
        if (w < 0) {
            if (errno == EINTR) continue;
            return failed("write");
        }
        data += w;
        n -= w;
        written_ += w;
    }
    if (written_ - started_ >= kWriteBackStep) {
        // Only a head start: errors, if any, come back from the flush.
        (void)::sync_file_range(fd_, started_, written_ - started_, SYNC_FILE_RANGE_WRITE);
        started_ = written_;
    }
    return true;
}

bool Pending::finish() {
    if (!drain()) return false;
    // The set-id bits and file capabilities, kept off the new file while it was written (as
    // writing would remove them), come back after the last byte and before the flush, which
    // carries them to the disk with the content, while the file has no name yet, or only its
    // hidden one. Any failure here would put in place a program without them: the target
    // stays as it was instead.
    if ((mode_ & (S_ISUID | S_ISGID)) && ::fchmod(fd_, mode_) != 0) return failed("set-id bits");
    if (!capabilities_.isEmpty() &&
        setAttribute(fd_, kCapabilities, capabilities_.constData(), std::size_t(capabilities_.size())) != 0) {
        error_ = attributeError(kCapabilities, errno);
        return false;
    }
    return true;
}

int Pending::flush() {
    // A flush of the data alone need not carry what changed on the file after its last byte.
    const bool after = (mode_ & (S_ISUID | S_ISGID)) || !capabilities_.isEmpty();
    return after ? ::fsync(fd_) : ::fdatasync(fd_);
}

bool Pending::setModified(const struct timespec& when) {
    // The date goes on after the last byte, which would otherwise set it anew.
    if (!drain()) return false;
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = when;
    if (::futimens(fd_, times) != 0) return failed("date");
    return true;
}

bool Pending::setModified(const QDateTime& when) {
    const qint64 ms = when.toMSecsSinceEpoch();
    timespec t {};
    t.tv_sec = time_t(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
    t.tv_nsec = long(((ms % 1000) + 1000) % 1000) * 1000000L;
    return setModified(t);
}

void Pending::closeFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void Pending::expectContent(quint64 digest) {
    checkContent_ = true;
    content_ = digest;
}

bool Pending::stillSame() {
    if (!targetExists_) return true;  // the rename below refuses a file made meanwhile
    struct stat st {};
    // Not following a link: a name turned into a link meanwhile would be replaced by a file.
    // (For a target reached through a link, final_ is already the file it leads to.)
    if (!checkContent_) {
        if (freshStat(AT_FDCWD, final_.constData(), AT_SYMLINK_NOFOLLOW, &st) == 0 && S_ISREG(st.st_mode) &&
            sameFile(identity(st), expected_))
            return true;
        return refuse("changed since it was read");
    }
    // The bytes too: the file as it is now, read to its end, then looked at again.
    const int fd = ::open(final_.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    bool same = fd >= 0 && freshStat(fd, "", AT_EMPTY_PATH, &st) == 0 && S_ISREG(st.st_mode) &&
                sameFile(identity(st), expected_);
    if (same) {
        Digest digest;
        QByteArray buffer(qsizetype(std::min<qint64>(st.st_size, kBufferBytes)) + 1, Qt::Uninitialized);
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), std::size_t(buffer.size()));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) same = false;
            if (n <= 0) break;
            digest.add(buffer.constData(), n);
        }
        same = same && digest.value() == content_ && freshStat(fd, "", AT_EMPTY_PATH, &st) == 0 &&
               sameFile(identity(st), expected_);
    }
    if (fd >= 0) ::close(fd);
    return same || refuse("changed since it was read");
}

bool Pending::putInPlace() {
    const auto fail = [this](const char* what) {
        const bool r = failed(what);
        cancel();
        return r;
    };
    if (!stillSame()) {
        cancel();
        return false;
    }
    if (unnamed_) {
        // Named only now, and renamed at once: a kill in between leaves this one hidden file.
        // A new target is linked straight under its name, which fails if one appeared.
        QByteArray name = targetExists_ ? hiddenName(final_) : final_;
        int r = -1;
        for (int attempt = 0; attempt < 100; ++attempt) {
            r = linkIn(fd_, name.constData());
            if (r == 0 || errno != EEXIST || !targetExists_) break;
            name = hiddenName(final_);
        }
        if (r != 0) {
            if (errno == EEXIST) {
                cancel();
                return refuse("a file of that name appeared meanwhile");
            }
            return fail("link");
        }
        if (targetExists_) temp_ = std::move(name);
    } else if (!targetExists_) {
        // A file that appeared meanwhile under the target's name is not replaced.
        if (::renameat2(AT_FDCWD, temp_.constData(), AT_FDCWD, final_.constData(), RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST) {
                cancel();
                return refuse("a file of that name appeared meanwhile");
            }
            if (errno != EINVAL && errno != ENOSYS) return fail("rename");
            // No such rename here: a hard link also refuses a name that exists. Without hard
            // links either, a plain rename after looking once more.
            if (::link(temp_.constData(), final_.constData()) == 0) {
                (void)::unlink(temp_.constData());
            } else if (errno == EEXIST) {
                cancel();
                return refuse("a file of that name appeared meanwhile");
            } else {
                struct stat none {};
                if (::lstat(final_.constData(), &none) == 0) {
                    cancel();
                    return refuse("a file of that name appeared meanwhile");
                }
                if (::rename(temp_.constData(), final_.constData()) != 0) return fail("rename");
            }
        }
        temp_.clear();
    }
    if (!temp_.isEmpty()) {
        if (::rename(temp_.constData(), final_.constData()) != 0) return fail("rename");
        temp_.clear();
    }
    // The content reached the disk before (the flush); closing now reports nothing more.
    closeFile();
    return true;
}

bool Pending::commit() {
    if (!finish()) {
        cancel();
        return false;
    }
    if (flush() != 0) {
        const bool r = failed("flush");
        cancel();
        return r;
    }
    return putInPlace();
}

FileId Pending::newFileId() const {
    struct statx sx {};
    if (fd_ < 0 || ::statx(fd_, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &sx) != 0) return {device_, inode_, 0};
    return fileId(sx);
}

void Pending::cancel() {
    // Its name goes first, and at once: once this returns nothing of the new file is found.
    if (!temp_.isEmpty()) ::unlink(temp_.constData());
    temp_.clear();
    buffer_.clear();
    if (fd_ >= 0) dropFile(fd_, written_);
    fd_ = -1;
}

Group::Group() : maxFiles_(groupFileLimit()) {}

Group::~Group() = default;

void Group::add(Pending&& pending, qsizetype tag) {
    Entry e{std::move(pending), tag, QString()};
    Pending& p = e.pending;
    // A replacement that fails here is cancelled at once, as everywhere else: a hidden name
    // with the whole content (and set-id bits finish() may have put back) would otherwise stay
    // until the group is put in place, beside the one hidden file the group may hold.
    if (p.fd_ >= 0 && !p.finish()) p.cancel();
    if (p.fd_ < 0) {
        e.error = p.error_.isEmpty() ? QStringLiteral("not written") : p.error_;
    } else {
        const FileSystem* fs = nullptr;
        for (const FileSystem& f : fileSystems_)
            if (f.device == p.device_) fs = &f;
        if (!fs) {
            // The first file of each file system: the flush goes through it, and it reports
            // any write-back error since it was opened.
            struct statfs info {};
            const bool perFile = !p.unnamed_ || ::fstatfs(p.fd_, &info) != 0 || long(info.f_type) == kFuseMagic;
            fileSystems_.push_back({p.device_, perFile ? -1 : p.fd_, perFile});
            fs = &fileSystems_.back();
        }
        // A file that has its hidden name already (a file system without unnamed files) does
        // not wait for others: flushed now, it goes in place at the next commit, which the
        // group being full asks for at once. A kill leaves at most that one file behind.
        if ((fs->perFile || !p.unnamed_) && p.flush() != 0) {
            e.error = QStringLiteral("flush: ") + systemError(errno);
            p.cancel();
        } else {
            if (!p.unnamed_) named_ = true;
            bytes_ += p.written_;
            // Taken once the new file is complete: nothing the group does to it from here on
            // changes its identity, and a source file read later through a link gets the same.
            e.made = p.newFileId();
            made_[{e.made.device, e.made.inode}] = Made{e.made.born, p.final_, false};
        }
    }
    entries_.push_back(std::move(e));
}

bool Group::made(const FileId& id) const {
    const auto it = made_.find({id.device, id.inode});
    if (it == made_.end()) return false;
    const Made& m = it->second;
    const auto sameBirth = [](qint64 a, qint64 b) { return a == 0 || b == 0 || a == b; };
    if (!sameBirth(m.born, id.born)) return false;
    if (!m.placed) return true;
    // Two files that exist at once never share device and inode: when the file at its name
    // is the one made, the file asked about is that one too, whatever name led to it.
    struct statx sx {};
    if (::statx(AT_FDCWD, m.name.constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME, &sx) != 0 ||
        !S_ISREG(sx.stx_mode))
        return false;
    const FileId there = fileId(sx);
    return there.device == id.device && there.inode == id.inode && sameBirth(m.born, there.born);
}

bool Group::full() const { return named_ || entries_.size() >= maxFiles_ || bytes_ >= kGroupBytes; }

bool Group::commit(qsizetype* failedTag, QString* error) {
    // *failedTag always names the first replacement not yet in place, so that it is right
    // even should this throw (out of memory) half-way.
    if (failedTag && !entries_.empty()) *failedTag = entries_.front().tag;
    std::vector<std::pair<dev_t, QString>> flushFailures;
    for (const FileSystem& fs : fileSystems_) {
        if (fs.perFile) continue;  // each file was flushed as it came
        if (::syncfs(fs.fd) != 0) flushFailures.emplace_back(fs.device, systemError(errno));
    }
    fileSystems_.clear();
    bytes_ = 0;
    named_ = false;
    std::vector<Entry> entries = std::move(entries_);
    entries_.clear();

    // A new file that does not go in place is removed: its inode number may come back for
    // another file, which must not pass for one this group made.
    const auto drop = [this](Entry& e) {
        made_.erase({e.made.device, e.made.inode});
        e.pending.cancel();
    };
    bool ok = true;
    for (Entry& e : entries) {
        if (!ok) {
            drop(e);
            continue;
        }
        if (failedTag) *failedTag = e.tag;
        QString why = e.error;
        for (const auto& f : flushFailures)
            if (why.isEmpty() && f.first == e.pending.device_) why = QStringLiteral("flush: ") + f.second;
        if (why.isEmpty() && !e.pending.putInPlace()) why = e.pending.errorString();
        if (why.isEmpty()) {
            const auto it = made_.find({e.made.device, e.made.inode});
            if (it != made_.end()) it->second.placed = true;
            continue;
        }
        drop(e);
        ok = false;
        if (error) *error = why;
    }
    return ok;
}

}  // namespace FileReplace
