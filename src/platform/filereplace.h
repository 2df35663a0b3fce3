#pragma once
// Replacing a file safely. The new content is written whole to a temporary file in the
// target's folder, flushed to the disk, then renamed over the target: at every moment the
// target holds either its old content or the whole new one, and a failure (a full disk, a
// folder that takes no new file, a target that cannot be replaced) leaves it as it was.
// An existing target's permissions are kept; a symbolic link is followed, so its target is
// replaced and the link stays.
//
// The flush to the disk is what costs most with small files: one journal commit each. A
// FileReplace::Group takes many replacements, flushes them with one call per file system
// and only then renames them over their targets, in order: the same guarantee for each file
// at a fraction of the cost.

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <sys/types.h>
#include <vector>

namespace FileReplace {

class Group;

// What is known of a target that was just looked at: a regular file (not a link) and its
// identity and permissions.
struct Known {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
};

// One replacement under way: open, write, then commit (or hand over to a Group). Dropping
// it uncommitted removes the temporary file and leaves the target alone.
class Pending {
public:
    Pending() = default;
    ~Pending();
    Pending(Pending&& other) noexcept;
    Pending& operator=(Pending&& other) noexcept;
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;

    // Creates the temporary file. False when the target exists and is not a regular file
    // (a folder, a device) or may not be written, or when its folder takes no new file. known, when given, spares
    // looking at the target again (should it have changed since, the rename still replaces
    // only a file, never a folder).
    bool open(const QString& target, const Known* known = nullptr);
    bool isOpen() const { return fd_ >= 0; }
    // Appends n bytes; false on failure (a full disk), which keeps the target as it was.
    bool write(const char* data, qsizetype n);
    // The modification date of the new file (sub-millisecond part dropped).
    bool setModified(const QDateTime& when);
    // Flushes the new content to the disk and renames it over the target.
    bool commit();
    // Removes the temporary file; the target stays as it was.
    void cancel();
    // The system's explanation of the last failure.
    QString errorString() const { return error_; }

private:
    friend class Group;
    bool failed(const char* what);
    bool drain();  // writes out what the buffer holds
    bool writeOut(const char* data, qsizetype n);
    bool putInPlace();
    void closeFile();

    int fd_ = -1;
    QByteArray temp_;    // the temporary file's path
    QByteArray final_;   // the file it replaces (a link resolved)
    QByteArray buffer_;   // small writes gather here
    qint64 written_ = 0;  // bytes handed to the file (the buffer's not counted)
    qint64 started_ = 0;  // bytes already handed to the disk's write-back
    dev_t device_ = 0;    // the file system of the temporary file
    dev_t targetDevice_ = 0;  // the target's identity (none when it is new)
    ino_t targetInode_ = 0;
    bool targetExists_ = false;
    QString error_;
};

// Replacements flushed together. Each added replacement is complete but not yet in place:
// its target keeps its old content until commit().
class Group {
public:
    Group() = default;
    ~Group();  // what was never committed is cancelled
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    // Takes over a written replacement; tag names it in a failure report.
    void add(Pending&& pending, qsizetype tag);
    bool empty() const { return entries_.empty(); }
    // Enough is waiting to make one flush worth it.
    bool full() const;
    // The file with this identity (its device and inode as stat gives them) is waiting to be
    // replaced: its content on the disk is not yet the new one.
    bool holds(dev_t device, ino_t inode) const;
    // Flushes everything added and renames it over the targets, in the order added. On a
    // failure: returns false, *failedTag is the tag of the first replacement not put in place,
    // *error the system's explanation; the replacements before it are in place, it and those
    // after it are cancelled. The group is empty afterwards either way. Should it throw,
    // *failedTag still names the first replacement not in place.
    bool commit(qsizetype* failedTag = nullptr, QString* error = nullptr);

private:
    struct Entry {
        Pending pending;
        qsizetype tag;
        QString error;  // set when the replacement already failed while it was handed over
    };
    std::vector<Entry> entries_;
    struct FileSystem {
        dev_t device;
        int fd;         // a file open on it, for the flush (-1: flushed file by file)
        bool perFile;   // a flush of the whole file system does not reach the disk there
    };
    std::vector<FileSystem> fileSystems_;
    QSet<std::pair<quint64, quint64>> targets_;  // identities of the existing targets
    qint64 bytes_ = 0;
};

}  // namespace FileReplace
