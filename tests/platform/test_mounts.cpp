// The mounted volumes as read from the mount table's text: which are listed, in what order,
// under what names.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include "platform/mounts.h"
#include "testfilesystems.h"
#include "testmain.h"

// Checks how mounts are read from the kernel's table and from a folder of device links.
// volumesFromTheTable() feeds fixed text through parseMountInfo and then userVolumes, so it
// depends on no real mount. mountsByNumber() makes real mounts in a namespace of its own and asks
// Plat::MountIds about them by number, while labelsOfTheDevices() fills a temporary folder with
// links for diskLabels.
class TestMounts : public QObject {
    Q_OBJECT

private slots:
    void volumesFromTheTable() {
        const QByteArray table =
            "1 0 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
            "2 1 0:20 / /proc rw - proc proc rw\n"
            "3 1 0:21 / /sys rw - sysfs sysfs rw\n"
            "4 1 0:23 / /dev/shm rw - tmpfs tmpfs rw,size=100k\n"
            "5 1 0:30 / /run rw - tmpfs tmpfs rw,size=800k,mode=755\n"
            "6 5 0:31 / /run/user/1000 rw - tmpfs tmpfs rw\n"
            "7 1 8:1 / /media/u/My\\040Disk rw - ext4 /dev/sdb1 rw\n"
            "8 1 254:0 /home/u/shared /mnt/bind rw - ext4 /dev/vda rw\n"
            "9 1 0:40 / /mnt/tab\\011and\\134back rw - tmpfs tmpfs rw,size=1k\n"
            "10 1 0:41 / /mnt/ram rw - ramfs ramfs rw\n"
            "11 1 0:42 / /mnt/unlimited rw - tmpfs tmpfs rw,size=0k\n"
            "12 1 0:43 / /var/run/x rw - tmpfs tmpfs rw,size=1k\n"
            "13 1 0:44 / /mnt/auto rw - autofs systemd-1 rw,fd=1\n"
            "14 1 0:45 / /mnt/ssh rw,nosuid - fuse.sshfs u@h:/ rw,user_id=0\n"
            "15 1 8:2 / /mnt/over rw - ext4 /dev/sdb2 rw\n"
            "16 15 0:46 / /mnt/over rw - tmpfs second rw,size=1k\n"
            "17 1 0:1 / / rw - rootfs rootfs rw\n"
            "not a line of the table\n"
            "19 1 0:48 / /mnt/nfs rw master:3 shared:7 - nfs4 server:/export rw,vers=4.2\n"
            "20 1 0:49 / /mnt/hp rw - hugetlbfs hugetlbfs rw,pagesize=2M\n"
            "21 1 0:50 / /mnt/hp2 rw - hugetlbfs hugetlbfs rw,pagesize=2M,size=4M\n"
            "22 1 0:51 / /var/lockers rw - tmpfs tmpfs rw,size=1k\n"
            "23 1 0:52 / /mnt/cg rw - cgroup2 none rw\n";
        const QList<Plat::MountEntry> entries = Plat::parseMountInfo(table);
        // Of 23 lines only the malformed one is dropped, so from there on the index trails the
        // first field by two: the line numbered 19 is entries[17].
        QCOMPARE(entries.size(), 22);
        QCOMPARE(entries[6].mountPoint, QByteArray("/media/u/My Disk"));
        // Escapes in the table are octal: \011 is a tab, \134 a backslash, and \040 above a space.
        QCOMPARE(entries[8].mountPoint, QByteArray("/mnt/tab\tand\\back"));
        QCOMPARE(entries[6].major, 8u);
        QCOMPARE(entries[6].minor, 1u);
        QCOMPARE(entries[7].id, 8);
        QCOMPARE(entries[7].root, QByteArray("/home/u/shared"));
        // The number of optional fields varies, here master:3 and shared:7, so the type has to be
        // found after the lone dash and not at a fixed column.
        QCOMPARE(entries[17].fsType, QByteArray("nfs4"));  // after the optional fields
        QCOMPARE(entries[17].source, QByteArray("server:/export"));

        // An empty answer means no label, and the volume is then named by its mount point.
        const auto labelOf = [](const Plat::MountEntry& e) {
            return e.source == "/dev/sdb1" ? QStringLiteral("Data")
                   : e.source == "/dev/sdb2" ? QStringLiteral("Second")
                                             : QString();
        };
        QStringList got;
        for (const Plat::MountedVolume& v : Plat::userVolumes(entries, labelOf)) got << v.name + QLatin1Char('=') + v.root;
        // Table order is kept. Ten of the 22 entries are left out, among them proc, ramfs, the
        // tmpfs with size=0k and the hugetlbfs without a size, while the one with size=4M stays.
        // /var/run/x is left out but /var/lockers is listed, so a folder has to match by whole
        // path components, not by its first letters.
        const QStringList expected = {
            QStringLiteral("/=/"),
            QStringLiteral("/run=/run"),
            QStringLiteral("/run/user/1000=/run/user/1000"),
            QStringLiteral("Data=/media/u/My Disk"),
            QStringLiteral("/mnt/bind=/mnt/bind"),
            QStringLiteral("/mnt/tab\tand\\back=/mnt/tab\tand\\back"),
            QStringLiteral("/mnt/ssh=/mnt/ssh"),
            // Mounted over: both listed, named after the first.
            QStringLiteral("Second=/mnt/over"),
            QStringLiteral("Second=/mnt/over"),
            QStringLiteral("/mnt/nfs=/mnt/nfs"),
            QStringLiteral("/mnt/hp2=/mnt/hp2"),
            QStringLiteral("/var/lockers=/var/lockers"),
        };
        QCOMPARE(got.join(QLatin1Char('\n')), expected.join(QLatin1Char('\n')));
    }

    // Mounts known by the kernel's number for them, as the table stands when asked: a mount
    // made after the table was first read is known, and a file has one name within its file
    // system whatever mount shows it (a bind mount of a folder of it).
    void mountsByNumber() {
        if (::geteuid() != 0) QSKIP("mounting needs root");
        // Making every mount private comes after unshare and before the first mount; with shared
        // propagation, the mounts made below could spread to the system's own namespace.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            QSKIP("no mount namespace of its own");
        QTemporaryDir t, g;
        const QByteArray top = QFile::encodeName(t.path()), second = QFile::encodeName(g.path());
        Plat::MountIds mounts;
        // Locals are destroyed in reverse order, so this one goes before the two temporary folders
        // it mounts on.
        TestFileSystems::Mounts made;
        QVERIFY(made.tmpfs(t.path()));
        // Made after the tmpfs is mounted, as folders made earlier would be hidden beneath it, and
        // before the bind, which needs sub as its source.
        QVERIFY(QDir(t.path()).mkpath(QStringLiteral("sub/in")));
        QVERIFY(made.bind(t.path() + QStringLiteral("/sub"), g.path()));
        const auto idOf = [](const QByteArray& path) {
            // O_PATH gives a descriptor that only marks a place in the tree, which is enough to
            // ask for its mount. The number stays usable after the close; -1 stands for a failed
            // open.
            const int fd = ::open(path.constData(), O_PATH | O_CLOEXEC);
            const int id = fd >= 0 ? Plat::MountIds::of(fd) : -1;
            if (fd >= 0) ::close(fd);
            return id;
        };
        // Both paths lead to one folder, but through different mounts, so the numbers must differ.
        const int direct = idOf(top + "/sub/in"), bound = idOf(second + "/in");
        QVERIFY(direct >= 0 && bound >= 0 && direct != bound);
        Plat::MountIds::Mount m;
        QVERIFY(mounts.find(bound, m));
        QCOMPARE(m.point, second);
        // The root is the bound folder's path inside its file system, not the full path under the
        // first temporary folder.
        QCOMPARE(m.root, QByteArray("/sub"));
        QCOMPARE(mounts.server(direct), mounts.server(bound));
        QVERIFY(mounts.server(direct) != mounts.server(idOf("/")));
        // Through the bind, /in/a.txt lies below the root /sub, giving /sub/in/a.txt, the same
        // place as through the tmpfs itself. No a.txt is ever created, so the answer can't depend
        // on the file existing.
        QCOMPARE(mounts.withinFileSystem(second + "/in/a.txt", bound), mounts.withinFileSystem(top + "/sub/in/a.txt", direct));
        QVERIFY(mounts.withinFileSystem(top + "/in/a.txt", direct) != mounts.withinFileSystem(top + "/sub/in/a.txt", direct));
        QCOMPARE(mounts.withinFileSystem(QByteArray(), direct), QByteArray());
        // Gone from the table: known by the mount's own number, never as the file system.
        ::umount2(second.constData(), MNT_DETACH);
        QVERIFY(!mounts.find(bound, m));
        QVERIFY(mounts.server(bound) != mounts.server(direct));
    }

    void labelsOfTheDevices() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The first argument is the target and the second the link's own name, which carries the
        // label. The target need not exist for the link to be made.
        QVERIFY(QFile::link(QStringLiteral("/dev/sdz1"), dir.filePath(QStringLiteral("My\\x20Disk\\x5c"))));
        QVERIFY(QFile::link(QStringLiteral("/dev/sdz2"), dir.filePath(QStringLiteral("Odd\\x1f\\xZZ"))));
        QFile plain(dir.filePath(QStringLiteral("not-a-link")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const QHash<QString, QString> labels = Plat::diskLabels(dir.path());
        // Two links and one plain file give two labels: an entry that is no link is passed over.
        QCOMPARE(labels.size(), 2);
        // A space is decoded; a backslash, a control character and what is no escape are not.
        QCOMPARE(labels.value(QStringLiteral("/dev/sdz1")), QStringLiteral("My Disk\\x5c"));
        QCOMPARE(labels.value(QStringLiteral("/dev/sdz2")), QStringLiteral("Odd\\x1f\\xZZ"));
    }
};

// Q_OBJECT stands in a .cpp file here, so the moc output has to be included below, where the class
// is already defined.
ORV_TEST_MAIN(TestMounts)
#include "test_mounts.moc"
