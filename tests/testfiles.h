#pragma once
// File helpers shared by the tests.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace TestFiles {

// Sets or clears the immutable flag of a file or folder: nothing can then replace, rename or
// delete it (nor create anything in the folder), root included. False where the file system
// has no such flag or the caller may not set it.
inline bool setImmutable(const QString& path, bool on) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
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

// Writes a file named by the system's bytes, which need not be valid UTF-8 (Qt's file
// classes cannot name such a file). False on failure.
inline bool writeNative(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok;
}

// Deletes such a file when the test ends: a temporary folder's own clean-up cannot name it.
class NativeFile {
public:
    explicit NativeFile(QByteArray path) : path_(std::move(path)) {}
    ~NativeFile() { ::unlink(path_.constData()); }
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;
    const QByteArray& path() const { return path_; }

private:
    QByteArray path_;
};

// Saves bytes over path as an editor does: a new file beside it, renamed over it. The old
// file, unless held open, is gone and its inode number free. False on failure.
inline bool resave(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path), edit = name + ".new";
    const int fd = ::open(edit.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    if (::close(fd) == 0 && written && ::rename(edit.constData(), name.constData()) == 0) return true;
    ::unlink(edit.constData());
    return false;
}

// Saves bytes over path as an editor does, a new file renamed over the old one, with the new
// file given the inode number `number`, just freed: new files are made beside path until the
// system gives that number again (most file systems give the lowest free one of a group at
// once; some never give one again). False, path as it was, when none of a thousand did.
inline bool resaveWithNumber(const QString& path, const QByteArray& bytes, ino_t number) {
    const QByteArray name = QFile::encodeName(path);
    std::vector<QByteArray> others;  // held, so that the next new file gets another number
    bool done = false;
    for (int i = 0; i < 1000 && !done; ++i) {
        const QByteArray candidate = name + ".edit" + QByteArray::number(i);
        const int fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) break;
        struct stat st {};
        const bool got = ::fstat(fd, &st) == 0 && st.st_ino == number;
        const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
        ::close(fd);
        if (got && written && ::rename(candidate.constData(), name.constData()) == 0) done = true;
        else others.push_back(candidate);
    }
    for (const QByteArray& other : others) ::unlink(other.constData());
    return done;
}

inline QByteArray readNative(const QByteArray& path) {
    QByteArray out;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0) return out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, n);
    ::close(fd);
    return out;
}

}  // namespace TestFiles
