// Files, folders and stored paths, on real files in a temporary folder; volumes either the
// mounted ones or a fake list whose roots are folders of the temporary folder.
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <thread>
#include <unistd.h>

#include "app/fncts.h"
#include "app/paths.h"
#include "testfiles.h"
#include "testfilesystems.h"
#include "testmain.h"

namespace {

// Makes the missing parent folders first, because opening a file for writing creates the file but
// no folder. WriteOnly also truncates, so calling it again for the same path resets the content to
// the given bytes.
void touch(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Keeps a file from being deleted, whoever runs the test: a read-only folder for a user,
// the immutable flag for root (who ignores permissions). Undone on destruction.
class DeleteLock {
public:
    // Deleting a file needs write permission on its folder, not on the file itself. A normal user
    // therefore loses write access to the folder, while read and execute stay so that its files
    // can still be listed and reached. Root passes permission checks, hence the flag on the file.
    explicit DeleteLock(const QString& file) : file_(file) {
        if (::geteuid() != 0) {
            folder_ = QFileInfo(file).path();
            // Read before the change, since the destructor puts exactly these permissions back.
            perms_ = QFile::permissions(folder_);
            ok_ = QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        } else {
            // Both members take the same result: if the flag cannot be set, ok() is false and the
            // destructor has no flag to clear.
            ok_ = immutable_ = immutable(true);
        }
    }
    ~DeleteLock() {
        if (immutable_) immutable(false);
        // folder_ is filled only for a normal user, so an empty value means that no permissions
        // were changed. Without this step the temporary folder could not be emptied at the end.
        if (!folder_.isEmpty()) QFile::setPermissions(folder_, perms_);
    }
    // False when neither means worked. The caller must check it before relying on the lock, and
    // skip its test otherwise.
    bool ok() const { return ok_; }
    // Only this file is held (otherwise its whole folder is).
    bool fileOnly() const { return immutable_; }

private:
    bool immutable(bool on) { return TestFiles::setImmutable(file_, on); }
    QString file_, folder_;
    QFileDevice::Permissions perms_;
    bool ok_ = false, immutable_ = false;
};

}  // namespace

// One temporary folder serves the whole run, and files made by one test are still there for the
// next. Each test therefore works in subfolders of its own, such as "w", "s" or "rv"; a new test
// needs a fresh name too.
class TestPaths : public QObject {
    Q_OBJECT
    QTemporaryDir tmp_;
    QString t(const QString& rel) const { return tmp_.filePath(rel); }

private slots:
    // Runs before each test and each data row. The fake volumes and the scripted answers are state
    // shared by the whole process, so a row must not inherit them from the one before.
    void init() {
        Fncts::clearFakeVolumes();
        Plat::resetFakes();
    }
    // Repeated after the test because a failed check returns early, past anything written at the
    // end of a test body.
    void cleanup() { Fncts::clearFakeVolumes(); }

    // The writer and the reader agree on the mounted volumes.
    void storedPathsRoundTripOnRealVolumes() {
        QVERIFY(tmp_.isValid());
        const QString file = t(QStringLiteral("real/Docs/notes du jour.txt"));
        touch(file);
        const QString folder = t(QStringLiteral("real/Docs"));
        // The expected name comes from Qt, not from the functions under test. For a volume without
        // a name, displayName() gives the root path instead, so a stored path can start with "/\".
        const QString volName = QStorageInfo(file).displayName();

        const QString sf = Fncts::S_AbsPath_f(file, true);
        const QString sd = Fncts::S_AbsPath_f(folder, true);
        // Only the start and the end are compared: the fields between them depend on where the
        // temporary folder lies on its volume.
        QVERIFY(sf.startsWith(volName + QLatin1Char('\\')));
        QVERIFY(sf.endsWith(QStringLiteral("\\Docs\\notes du jour.txt")));
        // With true as second argument, a folder is written with a trailing backslash and a file
        // without one. This is how a stored path tells the two apart.
        QVERIFY(sd.endsWith(QStringLiteral("\\Docs\\")));
        QCOMPARE(Fncts::S_GetFitemAbsPath(sf, false), QDir::cleanPath(file));
        QCOMPARE(Fncts::S_GetFitemAbsPath(sd, false), QDir::cleanPath(folder));
        const QString root = QStorageInfo(file).rootPath();
        // The root has no field after the volume name, so its stored path is the name and a single
        // backslash, which must also be read back as the root.
        QCOMPARE(Fncts::S_AbsPath_f(root, true), volName + QLatin1Char('\\'));
        QCOMPARE(Fncts::S_GetFitemAbsPath(volName + QLatin1Char('\\'), false), QDir::cleanPath(root));
    }

    // A mounted file system that does not answer holds up nothing that is not on it: the volume
    // list, a stored path written and read back, a folder's parent, the dialogs' start folder.
    void aHungMountHoldsUpNothingElse() {
        const QString file = t(QStringLiteral("hung/Docs/notes.txt"));
        touch(file);
        TestFileSystems::HungMount hung;
        if (!hung.skipReason().isEmpty()) QSKIP(qPrintable(hung.skipReason()));

        QList<Fncts::Volume> vols;
        QString stored, readBack, parent;
        QSemaphore done;
        // The calls run on a second thread so that this one can give up waiting and wake the
        // mount. Called directly, one blocked call would hang the test for good. The lambda writes
        // to locals by reference, which is sound only because the thread is joined before they go
        // away.
        std::thread worker([&] {
            vols = Fncts::Volumes();
            stored = Fncts::S_AbsPath_f(file, true);
            readBack = Fncts::S_GetFitemAbsPath(stored, false);
            parent = Fncts::ItemParent(file);
            // Each dialog call is preceded by its own queued answer, so that none waits for a
            // user.
            Plat::queueFileAnswer(QString());
            Fncts::MyDialogLoad(file, QStringLiteral("Open"), QString(), nullptr, true);
            Plat::queueFileAnswer(QString());
            Fncts::MyDialogSave(file, QStringLiteral("Save"), QString(), QStringLiteral("n.txt"), nullptr, true);
            done.release();
        });
        // Not a measure of speed: without an answer from the mount this would never return.
        const bool returned = done.tryAcquire(1, 20000);
        // The order matters: a worker blocked on the mount can end only once the mount answers, so
        // resuming comes before join(). The check on the result comes after both, because a failed
        // check returns, and destroying a thread that is not joined ends the process.
        hung.resume();
        worker.join();
        QVERIFY2(returned, "held up by a mount that is no part of the path");

        bool listed = false;
        // Leaving the silent mount out of the list would also avoid the wait, so its presence is
        // checked as well.
        for (const Fncts::Volume& v : vols) listed = listed || v.root == hung.mountPoint();
        QVERIFY(listed);
        QCOMPARE(readBack, QDir::cleanPath(file));
        QCOMPARE(parent, t(QStringLiteral("hung/Docs")));
        const auto recs = Plat::dialogRecords();
        QCOMPARE(recs.size(), 2);
        // The records follow the order of the calls: the open dialog starts in the file's folder,
        // the save dialog in the same folder with the suggested name added.
        QCOMPARE(recs[0].path, t(QStringLiteral("hung/Docs")));
        QCOMPARE(recs[1].path, t(QStringLiteral("hung/Docs/n.txt")));
    }

    void storedPathsOnFakeVolumes_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");  // relative to the temporary folder; "-" none

        QTest::newRow("file") << "V\\Docs\\notes.txt" << "v1/Docs/notes.txt";
        QTest::newRow("folder") << "V\\Docs\\" << "v1/Docs";
        QTest::newRow("volume") << "V\\" << "v1";
        QTest::newRow("volume name ignores case") << "v\\Docs\\notes.txt" << "v1/Docs/notes.txt";
        QTest::newRow("two trailing backslashes") << "V\\Docs\\\\" << "-";
        QTest::newRow("empty") << "" << "-";
        QTest::newRow("leading backslash") << "\\V\\Docs" << "-";
        QTest::newRow("unknown volume") << "W\\Docs\\notes.txt" << "-";
        // The last field may be missing as long as its folder exists. In the next row "Nope" is
        // missing too, and nothing is returned.
        QTest::newRow("deleted file, folder kept") << "V\\Docs\\gone.txt" << "v1/Docs/gone.txt";
        QTest::newRow("folder gone") << "V\\Nope\\gone.txt" << "-";
        QTest::newRow("empty folder field") << "V\\\\notes.txt" << "-";
        // Resolved by the file system, this path would reach v1/Docs/notes.txt, which exists. The
        // empty result shows that the ".." field itself is refused.
        QTest::newRow("climbing field") << "V\\..\\v1\\Docs\\notes.txt" << "-";
        // Two volumes named Same: the later one holds the whole path, the earlier only its folder.
        QTest::newRow("same name: whole path wins") << "Same\\Docs\\only-in-b.txt" << "sameB/Docs/only-in-b.txt";
        // Neither volume holds nowhere.txt, but both have a Docs folder, so the order of the list
        // decides: sameA stands before sameB.
        QTest::newRow("same name: first holding the folders") << "Same\\Docs\\nowhere.txt" << "sameA/Docs/nowhere.txt";
        // The file vm/Docs/notes.txt exists and the name matches, so the position in the list is
        // what rules it out. VM2 in the next row stands at index 4.
        QTest::newRow("vm at index 1 never matched") << "vm\\Docs\\notes.txt" << "-";
        QTest::newRow("VM at another index matched") << "VM2\\f.txt" << "vm2/f.txt";
        QTest::newRow("hidden volume skipped") << "Hidden\\f.txt" << "-";
        QTest::newRow("unreadable volume skipped") << "Locked\\f.txt" << "-";
    }
    void storedPathsOnFakeVolumes() {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        // Files are also made on the volumes that must be passed over; otherwise an empty result
        // could simply mean that the file is missing.
        touch(t(QStringLiteral("v1/Docs/notes.txt")));
        touch(t(QStringLiteral("vm/Docs/notes.txt")));
        touch(t(QStringLiteral("sameA/Docs/other.txt")));
        touch(t(QStringLiteral("sameB/Docs/only-in-b.txt")));
        touch(t(QStringLiteral("vm2/f.txt")));
        touch(t(QStringLiteral("hidden/f.txt")));
        touch(t(QStringLiteral("locked/f.txt")));
        // The order is part of the test: vm has to stay at index 1 and sameA before sameB. Add new
        // volumes at the end.
        Fncts::setFakeVolumes({{t(QStringLiteral("v1")), QStringLiteral("V")},
                               {t(QStringLiteral("vm")), QStringLiteral("vm")},
                               {t(QStringLiteral("sameA")), QStringLiteral("Same")},
                               {t(QStringLiteral("sameB")), QStringLiteral("Same")},
                               {t(QStringLiteral("vm2")), QStringLiteral("VM2")},
                               {t(QStringLiteral("hidden")), QStringLiteral("Hidden"), false, true},
                               {t(QStringLiteral("locked")), QStringLiteral("Locked"), true, false}});
        const QString got = Fncts::S_GetFitemAbsPath(stored, false);
        // "-" becomes a null string, which compares equal to an empty one.
        QCOMPARE(got, expected == QLatin1String("-") ? QString() : QDir::cleanPath(t(expected)));
    }

    void writerUsesTheVolumeNameAndStopsAtItsRoot() {
        touch(t(QStringLiteral("w/Docs/notes.txt")));
        touch(t(QStringLiteral("w/inner/deep/a.txt")));
        // The root of Inner lies inside the root of Outer, so a path below w/inner starts with
        // both roots.
        Fncts::setFakeVolumes({{t(QStringLiteral("w")), QStringLiteral("Outer")},
                               {t(QStringLiteral("w/inner")), QStringLiteral("Inner")}});
        QCOMPARE(Fncts::S_AbsPath_f(t(QStringLiteral("w/Docs/notes.txt")), true), QStringLiteral("Outer\\Docs\\notes.txt"));
        QCOMPARE(Fncts::S_AbsPath_f(t(QStringLiteral("w/Docs")), true), QStringLiteral("Outer\\Docs\\"));
        // With false the folder loses its trailing backslash and looks like a file's stored path.
        QCOMPARE(Fncts::S_AbsPath_f(t(QStringLiteral("w/Docs")), false), QStringLiteral("Outer\\Docs"));
        QCOMPARE(Fncts::S_AbsPath_f(t(QStringLiteral("w")), true), QStringLiteral("Outer\\"));
        // The deepest mount point is the item's volume.
        QCOMPARE(Fncts::S_AbsPath_f(t(QStringLiteral("w/inner/deep/a.txt")), true), QStringLiteral("Inner\\deep\\a.txt"));
        // w/inner has a folder above it on disk, but it is the root of its volume, and the search
        // for a parent ends there.
        QCOMPARE(Fncts::ItemParent(t(QStringLiteral("w/inner"))), QString());
    }

    void shortcutsAreFollowedOnlyAtTheLastField() {
        touch(t(QStringLiteral("s/real/target.txt")));
        QVERIFY(QFile::link(t(QStringLiteral("s/real/target.txt")), t(QStringLiteral("s/link.txt"))));
        QVERIFY(QFile::link(t(QStringLiteral("s/real")), t(QStringLiteral("s/dirlink"))));
        Fncts::setFakeVolumes({{t(QStringLiteral("s")), QStringLiteral("S")}});
        // The second argument decides about a link in the last field: true returns its target,
        // false the link itself.
        QCOMPARE(Fncts::S_GetFitemAbsPath(QStringLiteral("S\\link.txt"), true), t(QStringLiteral("s/real/target.txt")));
        QCOMPARE(Fncts::S_GetFitemAbsPath(QStringLiteral("S\\link.txt"), false), t(QStringLiteral("s/link.txt")));
        // A linked folder on the way is walked as it is, not replaced by its target.
        QCOMPARE(Fncts::S_GetFitemAbsPath(QStringLiteral("S\\dirlink\\target.txt"), true),
                 t(QStringLiteral("s/dirlink/target.txt")));
    }

    void extension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("notes.txt") << "notes.txt" << false << ".txt";
        QTest::newRow("archive.tar.gz") << "archive.tar.gz" << false << ".gz";
        QTest::newRow("upper case kept") << "DATA.CSV" << false << ".CSV";
        QTest::newRow("folder my.folder") << "my.folder" << true << "";
        QTest::newRow("README") << "README" << false << "";
        // Nothing stands before the dot, so the whole name counts as a name and not as an
        // extension. A dot with nothing after it gives no extension either.
        QTest::newRow("only dot and extension") << ".txt" << false << "";
        QTest::newRow("trailing dot") << "odd." << false << "";
    }
    void extension() {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        QFETCH(QString, expected);
        const QString p = t(QStringLiteral("ext/") + name);
        // The item has to exist as the right kind: as a file, my.folder would have the extension
        // ".folder", and only the disk tells that it is a folder.
        if (folder)
            QVERIFY(QDir().mkpath(p));
        else
            touch(p);
        QCOMPARE(Fncts::S_Extension_f(p, true), expected);
    }

    void existenceAndFetchingAgain() {
        const QString file = t(QStringLiteral("e/file.txt"));
        touch(file);
        const QString good = t(QStringLiteral("e/good.lnk"));
        const QString broken = t(QStringLiteral("e/broken.lnk"));
        const QString self = t(QStringLiteral("e/self.lnk"));
        QVERIFY(QFile::link(file, good));
        QVERIFY(QFile::link(t(QStringLiteral("e/missing.txt")), broken));
        // A link to itself exists as an entry but never leads to a file. Following it must end
        // with an empty result instead of going round.
        QVERIFY(QFile::link(self, self));

        QVERIFY(!Fncts::PasNil_Existe_Alias(QString(), false));
        QVERIFY(!Fncts::PasNil_Existe_Alias(t(QStringLiteral("e/missing.txt")), false));
        QVERIFY(Fncts::PasNil_Existe_Alias(file, true));
        // With false the link itself counts, so a broken one exists; with true its target has to
        // exist.
        QVERIFY(Fncts::PasNil_Existe_Alias(broken, false));
        QVERIFY(!Fncts::PasNil_Existe_Alias(broken, true));
        QVERIFY(Fncts::PasNil_Existe_Alias(good, true));

        QCOMPARE(Fncts::GetItemMoT_f(QString(), true), QString());
        QCOMPARE(Fncts::GetItemMoT_f(file, false), file);
        QCOMPARE(Fncts::GetItemMoT_f(good, true), file);
        QCOMPARE(Fncts::GetItemMoT_f(good, false), good);
        QCOMPARE(Fncts::GetItemMoT_f(broken, true), QString());
        QCOMPARE(Fncts::GetItemMoT_f(self, true), QString());
    }

    void removeFileOrFolder() {
        const QString single = t(QStringLiteral("r/single.txt"));
        touch(single);
        // The result tells of failure: false means that the item was deleted, true that something
        // was left.
        QCOMPARE(Fncts::RemoveFileOrFolder(single, false), false);
        QVERIFY(!QFileInfo::exists(single));

        // A tree holding links to a file and to a folder outside it: the links go, their
        // targets stay whole.
        const QString outside = t(QStringLiteral("r/outside"));
        touch(outside + QStringLiteral("/keep.txt"));
        const QString tree = t(QStringLiteral("r/tree"));
        touch(tree + QStringLiteral("/a.txt"));
        // A plain QDir listing leaves out hidden files, and broken links like the one made below.
        // Either one, if overlooked, would keep its folder from being removed.
        touch(tree + QStringLiteral("/.hidden"));
        touch(tree + QStringLiteral("/sub/b.txt"));
        touch(tree + QStringLiteral("/sub/deeper/c.txt"));
        QVERIFY(QFile::link(outside + QStringLiteral("/keep.txt"), tree + QStringLiteral("/sub/filelink")));
        QVERIFY(QFile::link(outside, tree + QStringLiteral("/dirlink")));
        QVERIFY(QFile::link(t(QStringLiteral("r/none")), tree + QStringLiteral("/broken")));
        QCOMPARE(Fncts::RemoveFileOrFolder(tree, false), false);
        QVERIFY(!Fncts::ItemExiste(tree));
        QVERIFY(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));

        // A link passed itself is deleted as a file.
        const QString link = t(QStringLiteral("r/dirlink2"));
        QVERIFY(QFile::link(outside, link));
        QCOMPARE(Fncts::RemoveFileOrFolder(link, false), false);
        QVERIFY(!Fncts::ItemExiste(link));
        QVERIFY(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));

        // An empty path is reported as a failure, not as nothing to do.
        QCOMPARE(Fncts::RemoveFileOrFolder(QString(), false), true);
    }

    void removeStopsAtAFileThatCannotBeDeleted() {
        const QString tree = t(QStringLiteral("stuck"));
        touch(tree + QStringLiteral("/a.txt"));
        touch(tree + QStringLiteral("/m.txt"));
        touch(tree + QStringLiteral("/z.txt"));
        touch(tree + QStringLiteral("/sub/b.txt"));
        bool result = false;
        bool fileOnly = false;
        {
            // m.txt sorts between a.txt and z.txt, so there is a file on either side of the one
            // that is stuck. The block ends the lock before the checks.
            DeleteLock lock(tree + QStringLiteral("/m.txt"));
            if (!lock.ok()) QSKIP("no way to make a file undeletable here");
            // Copied out because the lock is gone when it is needed. When the whole folder is
            // held, a.txt cannot be deleted either, so its removal is checked only if m.txt alone
            // was locked.
            fileOnly = lock.fileOnly();
            result = Fncts::RemoveFileOrFolder(tree, false);
        }
        QCOMPARE(result, true);
        // The files before it go; it, the files after it, the subfolders and the folder stay.
        if (fileOnly) QVERIFY(!QFileInfo::exists(tree + QStringLiteral("/a.txt")));
        QVERIFY(QFileInfo::exists(tree + QStringLiteral("/m.txt")));
        QVERIFY(QFileInfo::exists(tree + QStringLiteral("/z.txt")));
        QVERIFY(QFileInfo::exists(tree + QStringLiteral("/sub/b.txt")));
    }

    void revealPassesThePathWhole() {
        // Spaces, a comma, an ampersand and both kinds of quotes would split or change the path if
        // it went through a shell or a joined argument list unescaped.
        const QString odd = t(QStringLiteral("rv/a b, c & \"d\" 'e'.txt"));
        touch(odd);
        Fncts::RevealEltFinder(odd);
        const auto recs = Plat::desktopRecords();
        QCOMPARE(recs.size(), 1);
        QCOMPARE(recs[0].action, QStringLiteral("reveal"));
        QCOMPARE(recs[0].target, odd);

        // A volume's root has no folder to show it in: it is opened.
        Plat::clearDesktopRecords();
        Fncts::setFakeVolumes({{t(QStringLiteral("rv")), QStringLiteral("RV")}});
        Fncts::RevealEltFinder(t(QStringLiteral("rv")));
        const auto recs2 = Plat::desktopRecords();
        QCOMPARE(recs2.size(), 1);
        QCOMPARE(recs2[0].action, QStringLiteral("url"));
        // The target of this action is a URL, so it is turned back into a local path before it is
        // compared.
        QCOMPARE(QUrl(recs2[0].target).toLocalFile(), t(QStringLiteral("rv")));
    }
};

ORV_TEST_MAIN(TestPaths)
#include "test_paths.moc"
