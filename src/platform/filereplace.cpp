#include "platform/filereplace.h"

#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <system_error>

namespace FileReplace {
namespace {

// Every this many bytes written, the write-back of what came before is started, so that the
// final flush of a big file waits only for its tail.
constexpr qint64 kWriteBackStep = qint64(8) << 20;
// Writes smaller than this gather in a buffer of this size first.
constexpr qsizetype kBufferBytes = 256 * 1024;
// A group flushes once this many files or bytes wait.
constexpr std::size_t kGroupFiles = 1000;
constexpr qint64 kGroupBytes = qint64(64) << 20;
// File systems in user space: their flush of the whole file system does nothing, only a
// flush of each file reaches their disk.
constexpr long kFuseMagic = 0x65735546;
// Room kept in a file name for the temporary file's suffix.
constexpr qsizetype kNameRoom = NAME_MAX - 8;

QString systemError(int code) { return QString::fromStdString(std::generic_category().message(code)); }

}  // namespace

Pending::~Pending() { cancel(); }

Pending::Pending(Pending&& other) noexcept { *this = std::move(other); }

Pending& Pending::operator=(Pending&& other) noexcept {
    if (this != &other) {
        cancel();
        fd_ = other.fd_;
        temp_ = std::move(other.temp_);
        buffer_ = std::move(other.buffer_);
        final_ = std::move(other.final_);
        written_ = other.written_;
        started_ = other.started_;
        device_ = other.device_;
        targetDevice_ = other.targetDevice_;
        targetInode_ = other.targetInode_;
        targetExists_ = other.targetExists_;
        error_ = std::move(other.error_);
        other.fd_ = -1;
        other.temp_.clear();
    }
    return *this;
}

bool Pending::failed(const char* what) {
    error_ = QString::fromLatin1(what) + QStringLiteral(": ") + systemError(errno);
    return false;
}

bool Pending::open(const QString& target, const Known* known) {
    cancel();
    error_.clear();
    buffer_.clear();
    written_ = started_ = 0;
    targetExists_ = false;
    const QByteArray path = QFile::encodeName(target);
    if (path.isEmpty()) {
        error_ = QStringLiteral("no file name");
        return false;
    }
    struct stat st {};
    final_ = path;
    if (known) {
        st.st_dev = known->device;
        st.st_ino = known->inode;
        st.st_mode = known->mode;
        targetExists_ = true;
        targetDevice_ = st.st_dev;
        targetInode_ = st.st_ino;
    } else if (::lstat(path.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            // The link stays; the file it leads to is replaced.
            char* real = ::realpath(path.constData(), nullptr);
            if (!real) return failed("link");
            final_ = QByteArray(real);
            std::free(real);
            if (::stat(final_.constData(), &st) != 0) return failed("link");
        }
        if (!S_ISREG(st.st_mode)) {
            error_ = QStringLiteral("not a regular file");
            return false;
        }
        targetExists_ = true;
        targetDevice_ = st.st_dev;
        targetInode_ = st.st_ino;
    } else if (errno != ENOENT) {
        return failed("stat");
    }
    // A file its owner made read-only is not replaced, though its folder would allow it.
    if (targetExists_ && ::access(final_.constData(), W_OK) != 0) return failed("not writable");

    const qsizetype slash = final_.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : final_.left(slash + 1);
    const QByteArray name = final_.mid(slash + 1).left(kNameRoom);
    // A file that exists starts private and gets its own permissions once written; a new one
    // gets the usual permissions for new files.
    const mode_t mode = targetExists_ ? 0600 : 0666;
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray candidate = (slash < 0 ? QByteArray() : folder) + name + '.';
        quint64 bits = QRandomGenerator::global()->generate64();
        for (int i = 0; i < 6; ++i, bits /= 62) candidate += kChars[bits % 62];
        fd_ = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd_ >= 0) {
            temp_ = std::move(candidate);
            break;
        }
        if (errno != EEXIST) return failed("create");
    }
    if (fd_ < 0) return failed("create");
    if (targetExists_) {
        // A file system without permissions refuses; the new file then stays private.
        (void)::fchmod(fd_, st.st_mode & 07777);
        device_ = st.st_dev;
    } else {
        struct stat own {};
        if (::fstat(fd_, &own) != 0) {
            const bool r = failed("stat");
            cancel();
            return r;
        }
        device_ = own.st_dev;
    }
    return true;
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

bool Pending::setModified(const QDateTime& when) {
    // The date goes on after the last byte, which would otherwise set it anew.
    if (!drain()) return false;
    const qint64 ms = when.toMSecsSinceEpoch();
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
    times[1].tv_nsec = long(((ms % 1000) + 1000) % 1000) * 1000000L;
    if (::futimens(fd_, times) != 0) return failed("date");
    return true;
}

void Pending::closeFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool Pending::putInPlace() {
    if (::rename(temp_.constData(), final_.constData()) != 0) {
        const bool r = failed("rename");
        cancel();
        return r;
    }
    temp_.clear();
    return true;
}

bool Pending::commit() {
    if (!drain()) {
        cancel();
        return false;
    }
    if (::fdatasync(fd_) != 0) {
        const bool r = failed("flush");
        cancel();
        return r;
    }
    // Linux closes the file even when close reports an error; the error is still a failure.
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) {
        const bool r = failed("close");
        cancel();
        return r;
    }
    return putInPlace();
}

void Pending::cancel() {
    closeFile();
    buffer_.clear();
    if (!temp_.isEmpty()) ::unlink(temp_.constData());
    temp_.clear();
}

Group::~Group() {
    for (const FileSystem& fs : fileSystems_)
        if (fs.fd >= 0) ::close(fs.fd);
}

void Group::add(Pending&& pending, qsizetype tag) {
    Entry e{std::move(pending), tag, QString()};
    Pending& p = e.pending;
    if (p.fd_ >= 0 && !p.drain()) p.closeFile();
    if (p.fd_ < 0) {
        e.error = p.error_.isEmpty() ? QStringLiteral("not written") : p.error_;
    } else {
        bool kept = false;
        const FileSystem* fs = nullptr;
        for (const FileSystem& f : fileSystems_)
            if (f.device == p.device_) fs = &f;
        if (!fs) {
            struct statfs info {};
            const bool perFile = ::fstatfs(p.fd_, &info) != 0 || long(info.f_type) == kFuseMagic;
            if (perFile) {
                fileSystems_.push_back({p.device_, -1, true});
            } else {
                // The first file of each file system stays open: the flush goes through it,
                // and it reports any write-back error since it was opened.
                fileSystems_.push_back({p.device_, p.fd_, false});
                p.fd_ = -1;
                kept = true;
            }
            fs = &fileSystems_.back();
        }
        if (!kept && fs->perFile && ::fdatasync(p.fd_) != 0) e.error = QStringLiteral("flush: ") + systemError(errno);
        if (!kept) {
            const int closed = ::close(p.fd_);
            p.fd_ = -1;
            if (closed != 0) e.error = systemError(errno);
        }
        bytes_ += p.written_;
    }
    if (p.targetExists_) targets_.insert({quint64(p.targetDevice_), quint64(p.targetInode_)});
    entries_.push_back(std::move(e));
}

bool Group::full() const { return entries_.size() >= kGroupFiles || bytes_ >= kGroupBytes; }

bool Group::holds(dev_t device, ino_t inode) const { return targets_.contains({quint64(device), quint64(inode)}); }

bool Group::commit(qsizetype* failedTag, QString* error) {
    // *failedTag always names the first replacement not yet in place, so that it is right
    // even should this throw (out of memory) half-way.
    if (failedTag && !entries_.empty()) *failedTag = entries_.front().tag;
    std::vector<std::pair<dev_t, QString>> flushFailures;
    for (const FileSystem& fs : fileSystems_) {
        if (fs.perFile) continue;  // each file was flushed as it came
        if (::syncfs(fs.fd) != 0) flushFailures.emplace_back(fs.device, systemError(errno));
        ::close(fs.fd);
    }
    fileSystems_.clear();
    targets_.clear();
    bytes_ = 0;
    std::vector<Entry> entries = std::move(entries_);
    entries_.clear();

    bool ok = true;
    for (Entry& e : entries) {
        if (!ok) {
            e.pending.cancel();
            continue;
        }
        if (failedTag) *failedTag = e.tag;
        QString why = e.error;
        for (const auto& f : flushFailures)
            if (why.isEmpty() && f.first == e.pending.device_) why = QStringLiteral("flush: ") + f.second;
        if (why.isEmpty() && !e.pending.putInPlace()) why = e.pending.errorString();
        if (why.isEmpty()) continue;
        e.pending.cancel();
        ok = false;
        if (error) *error = why;
    }
    return ok;
}

}  // namespace FileReplace
