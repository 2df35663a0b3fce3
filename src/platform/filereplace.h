#pragma once
// Replacing a file safely. The new content is written whole to a new file in the target's
// folder, flushed to the disk, then renamed over the target: at every moment the target holds
// either its old content or the whole new one, and a failure (a full disk, a folder that takes
// no new file, a target that cannot be replaced) leaves it as it was.
//
// The new file is unnamed (O_TMPFILE) until the moment it goes in place: it is then linked
// under a hidden name (".name.orvandel-XXXXXX") and at once renamed over the target, so a
// process killed at any moment leaves at most that one hidden file behind, never a copy a user
// would take for theirs. Where the file system has no unnamed files, the new file carries the
// hidden name from the start.
//
// What the target was besides its bytes stays: its permissions, owner and group, extended
// attributes (ACLs among them), all given to the new file before its content, and what
// writing takes away (the set-id bits, file capabilities) given after it, before the flush;
// nothing is added to them (the ACL that the folder gives every new file is dropped). A
// target that cannot keep all that, or whose replacement would lose something else, is
// refused and left alone: one that is not a regular file, a link that leads nowhere, a file
// with other hard links (they would keep the old content), a file its owner may not write
// (for every caller, root included), a file whose owner, group, set-id bits or file
// capabilities the new file cannot take, a file in a folder the caller cannot write. (Other
// attributes of the system's namespaces that the caller may not set are left out.) A symbolic link is followed: its
// target is replaced and the link stays. Just before the rename the target is looked at
// again: a file changed by someone else since (other size, times, inode; other bytes, when
// asked, for a file whose times a quick edit may have kept) is not replaced.
//
// The flush to the disk is what costs most with small files: one journal commit each. A
// FileReplace::Group takes many replacements, flushes them with one call per file system
// and only then renames them over their targets, in order: the same guarantee for each file
// at a fraction of the cost. Where the file system has no unnamed files, each new file waits
// under its hidden name: there the group takes one at a time (flushed alone and full at once),
// so that a kill never leaves more than that one behind, at the cost of a flush per file.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unordered_map>
#include <vector>

namespace FileReplace {

class Group;

// A file's identity: the same file whatever name or link leads to it, among the files that
// exist at one moment. Over time neither its inode number nor its birth time says which file:
// once a file is gone, the system may give its number to a new one, and the birth time comes
// from a clock that moves every few milliseconds (files made in a row share it), where the
// file system keeps one at all (not ext4 with 128-byte inodes, XFS v4, NFS). Some file
// systems (exFAT through FUSE) even give a file another number once the kernel forgot it.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    qint64 born = 0;  // nanoseconds since 1970; 0 where the file system keeps no birth time
    bool operator==(const FileId&) const = default;
};
struct FileIdHash {
    std::size_t operator()(const FileId& f) const noexcept {
        return std::size_t(quint64(f.inode) * 0x9E3779B97F4A7C15ull ^ quint64(f.device));
    }
};
// The identity of a file from what statx said of it (STATX_BTIME asked for).
FileId fileId(const struct statx& sx);

// A digest of bytes fed in pieces: the same bytes give the same value however they are cut.
// Quick (several gigabytes a second), not meant to resist someone who makes collisions.
class Digest {
public:
    void add(const char* data, qsizetype n);
    quint64 value() const;
    void clear() { *this = Digest(); }

private:
    quint64 lanes_[4] = {0x60EA27EEADC0B5D6ull, 0xC2B2AE3D27D4EB4Full, 0, 0x61C8864E7A143579ull};
    quint64 total_ = 0;
    unsigned char held_[32] = {};  // the start of a stripe not yet whole
};

// A target as it was when it was read: the file it must still be when it is replaced.
struct Known {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    nlink_t links = 0;
    uid_t owner = 0;
    gid_t group = 0;
    qint64 size = -1;  // -1: not known, the target is taken as it is when opened
    struct timespec mtime {};
    struct timespec ctime {};
    bool link = false;  // the target named is a symbolic link to that file
};

// Whether target can be replaced (or made, when it does not exist) at all: false for every
// target that Pending::open refuses (see above), true when it could go on. Nothing is left
// behind by the asking.
bool replaceable(const QString& target);

// Replaces target by bytes, or makes it: open, write and commit at once. False on failure,
// the target then as it was.
bool writeWhole(const QString& target, const QByteArray& bytes);

// One replacement under way: open, write, then commit (or hand over to a Group). Dropping
// it uncommitted removes the new file and leaves the target alone.
class Pending {
public:
    Pending() = default;
    ~Pending();
    Pending(Pending&& other) noexcept;
    Pending& operator=(Pending&& other) noexcept;
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;

    // Makes the new file. False when the target cannot be replaced (refused() then says so)
    // or its folder takes no new file. known, when given, is the file the target must still
    // be: one changed since is refused at the latest just before the rename; a target named
    // directly (no link) is not looked at again before that.
    bool open(const QString& target, const Known* known = nullptr);
    // The target must also still hold the bytes read, whose digest this is: they are read and
    // compared again just before the rename. For a file written shortly before it was read,
    // whose size and times an edit within the file system's tick (up to 2 s) would keep.
    void expectContent(quint64 digest);
    bool isOpen() const { return fd_ >= 0; }
    // Appends n bytes; false on failure (a full disk), which keeps the target as it was.
    bool write(const char* data, qsizetype n);
    // The modification date of the new file, to the nanosecond, or from a date (to the
    // millisecond).
    bool setModified(const struct timespec& when);
    bool setModified(const QDateTime& when);
    // Flushes the new content to the disk and renames it over the target.
    bool commit();
    // Removes the new file; the target stays as it was. (A big new file is closed on a thread
    // of its own, which the system then frees, so that this does not wait for it.)
    void cancel();
    // The system's explanation of the last failure.
    QString errorString() const { return error_; }
    // The last failure was a target that cannot be replaced, not an error of the system.
    bool refused() const { return refused_; }
    // The new file's identity, while it is open.
    FileId newFileId() const;

private:
    friend class Group;
    bool failed(const char* what);
    bool refuse(const char* why);
    int makeFile(const QByteArray& folder, const QByteArray& target, mode_t mode);  // 0 or errno
    bool drain();  // writes out what the buffer holds
    bool finish();  // after the last byte: the buffer written out, what writing removed given back
    int flush();   // to the disk: 0 or -1 (errno)
    bool writeOut(const char* data, qsizetype n);
    bool stillSame();
    bool putInPlace();
    void closeFile();

    int fd_ = -1;
    bool unnamed_ = false;  // O_TMPFILE: no name until it goes in place
    QByteArray temp_;       // the new file's hidden name, when it has one
    QByteArray final_;      // the file it replaces (a link resolved)
    QByteArray buffer_;     // small writes gather here
    qint64 written_ = 0;    // bytes handed to the file (the buffer's not counted)
    qint64 started_ = 0;    // bytes already handed to the disk's write-back
    dev_t device_ = 0;      // the new file's identity
    ino_t inode_ = 0;
    bool targetExists_ = false;
    Known expected_;        // the target as it must be when replaced
    bool checkContent_ = false;  // and its bytes, with this digest:
    quint64 content_ = 0;
    mode_t mode_ = 0;       // the target's permissions
    QByteArray capabilities_;  // the target's file capabilities, as read
    QString error_;
    bool refused_ = false;
};

// Replacements flushed together. Each added replacement is complete but not yet in place:
// its target keeps its old content until commit(). Each new file stays open until then, so
// the group is full before it would hold more files than the process may open.
class Group {
public:
    Group();
    ~Group();  // what was never committed is cancelled
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    // Takes over a written replacement; tag names it in a failure report.
    void add(Pending&& pending, qsizetype tag);
    bool empty() const { return entries_.empty(); }
    // Enough is waiting to make one flush worth it, or a new file waits under its hidden name
    // (see above): the caller commits before it writes the next file.
    bool full() const;
    // The file with this identity is one of the new files this group took: one waiting to go
    // in place, or one put in place that still stands at the name it was given (a name holds
    // one file at a time). A new file cancelled, or no longer at its name (an editor saved
    // the file again, the old one is gone), is forgotten: the inode number it had may go to
    // any other file.
    bool made(const FileId& id) const;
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
        FileId made{};  // the new file, as the group knows it
    };
    std::vector<Entry> entries_;
    struct FileSystem {
        dev_t device;
        int fd;         // a new file on it, open since before any other: the flush goes through it
        bool perFile;   // each file flushed alone: a flush of the whole file system does not
                        // reach the disk there, or the new files there have names
    };
    std::vector<FileSystem> fileSystems_;
    // The new files, kept across commits, by device and inode. A birth time missing on either
    // side matches any.
    struct Made {
        qint64 born = 0;
        QByteArray name;      // where it goes, or went, in place
        bool placed = false;  // until then the group holds it open: its number is its own
    };
    std::unordered_map<FileId, Made, FileIdHash> made_;
    qint64 bytes_ = 0;
    bool named_ = false;  // a new file waits under its hidden name
    std::size_t maxFiles_ = 0;
};

// Test seam: false makes every new file take its hidden name from the start, as on a file
// system without unnamed files.
void setUnnamedFiles(bool on);
// Test seam: the reads (set false) or the settings (set true) of the extended attribute name
// fail with code (an errno) from now on, once the first `after` of them have succeeded; code
// 0 ends it.
void failAttribute(const char* name, bool set, int code, int after = 0);

}  // namespace FileReplace
