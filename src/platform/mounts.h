#pragma once
// The mounted volumes, read from the system's mount table as text. Nothing here asks a
// mounted file system anything (no statfs, no stat of a mount point): a network or FUSE
// mount whose server has stopped answering would hold up the caller for as long as it hangs.
//
// The list and the names are those Qt's QStorageInfo::mountedVolumes() gives on Linux, where
// it can tell them apart without asking the file system: the table's order; none under /dev,
// /proc, /sys, /var/run or /var/lock, none of type rootfs, and none that holds no blocks at
// all (the kernel's own file systems, ramfs, a tmpfs without a size limit), though the root
// always stays; a volume is named after the label of its device (/dev/disk/by-label), or else
// after its mount point. One difference: a file system whose server reports a size of zero
// (some FUSE ones) is listed, as its size is not asked.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <mutex>

namespace Plat {

// One line of /proc/self/mountinfo, its escapes (\040 for a space...) decoded.
struct MountEntry {
    int id = -1;      // the kernel's number for the mount (mnt_id)
    QByteArray root;  // the folder of its file system that the mount shows (a bind mount's)
    QByteArray mountPoint;
    QByteArray fsType;
    QByteArray source;  // the device, or what the file system takes in its place
    QByteArray superOptions;
    unsigned major = 0;
    unsigned minor = 0;
};
// Lines that do not parse are left out.
QList<MountEntry> parseMountInfo(const QByteArray& text);

struct MountedVolume {
    QString root;  // the mount point
    QString name;
};
// The volumes a user sees among the table's entries. labelOf gives the label of an entry's
// device (empty: none); an overmounted folder takes the label of the first entry there.
QList<MountedVolume> userVolumes(const QList<MountEntry>& table,
                                 const std::function<QString(const MountEntry&)>& labelOf);

// The labels of a by-label folder: device path (the link's target) to label, \xHH escapes of
// printable characters but the backslash decoded.
QHash<QString, QString> diskLabels(const QString& byLabelFolder);

// The system's: this process's mount table, the labels of /dev/disk/by-label.
QList<MountedVolume> mountedVolumes();

// This process's mount table as it stands (empty when it cannot be read).
QList<MountEntry> mountTable();
// The mounts of this process by the number the kernel gives each (the mnt_id of
// /proc/self/fdinfo, statx's stx_mnt_id), from the mount table as it stands: the table is read
// again whenever the kernel says it changed (a poll on it), so a mount made or removed since is
// known. No mounted file system is asked anything. Safe to use from several threads.
class MountIds {
public:
    struct Mount {
        QByteArray point;  // its mount point
        QByteArray root;   // the folder of its file system it shows
        quint64 device = 0;  // its file system's device (major << 32 | minor): one per server
    };
    MountIds();
    ~MountIds();
    MountIds(const MountIds&) = delete;
    MountIds& operator=(const MountIds&) = delete;

    // The mount of that number; false when the table has none (removed since, or unknown).
    bool find(int id, Mount& out);
    // The file system a mount shows, as a key: its device, or the mount's own number with the
    // top bit set when the table does not have it. Mounts of one file system (a folder mounted
    // twice, a bind mount) have one key: one server answers for them all.
    quint64 server(int id);
    // A file's name as its file system knows it, whatever mount it is reached through: the file
    // system's device and the path from its root. name is the file's absolute name as the
    // system gives it (/proc/self/fd), through mount id. Empty when name is.
    QByteArray withinFileSystem(const QByteArray& name, int id);

    // The number of the mount a descriptor stands on, as the kernel keeps it for the descriptor
    // (/proc/self/fdinfo): no file system is asked. -1 when it cannot be read.
    static int of(int fd);

private:
    void refreshLocked();
    std::mutex lock_;
    int fd_ = -1;  // the table, open: polled for changes
    QHash<int, Mount> mounts_;
};

}  // namespace Plat
