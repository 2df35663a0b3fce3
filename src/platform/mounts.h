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

namespace Plat {

// One line of /proc/self/mountinfo, its escapes (\040 for a space...) decoded.
struct MountEntry {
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
// The mount point of the file system that a walk of path (absolute, as written) enters last
// by the path's text: the longest mount point of the table that path lies under. Links on the
// way are not followed (nothing is asked), so a link may lead the walk elsewhere. "/" when
// the table has none.
QByteArray mountPointOf(const QByteArray& path, const QList<MountEntry>& table);

}  // namespace Plat
