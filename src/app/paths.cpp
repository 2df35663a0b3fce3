/*
 * Treats local paths as items on named volumes: finds an item's parent, name and extension,
 * resolves links, converts to and from backslash-separated stored paths, and deletes or reveals
 * items. Paths are first made absolute and normalised, then compared as text with the volume
 * roots, where climbing stops. S_AbsPath_f builds a stored path from the item upward;
 * S_GetFitemAbsPath walks one downward, testing it against each volume that bears its first
 * field's name. The only state kept is an optional fake volume list, guarded by a mutex, which
 * replaces the mounted volumes while set.
 */
#include "app/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QUrl>
#include <optional>

#include "platform/mounts.h"
#include "platform/seams.h"

namespace Fncts {

namespace {

QMutex& volMutex() {
    static QMutex m;
    return m;
}
// Take volMutex() before touching this. An unset value means the mounted volumes are used, whereas
// an empty list that was set still replaces them.
std::optional<QList<Volume>>& fakeVolumes() {
    static std::optional<QList<Volume>> v;
    return v;
}

QString cleanRoot(const QString& root) {
    QString r = QDir::cleanPath(root);
    return r.isEmpty() ? QStringLiteral("/") : r;
}

// Relative paths are taken from the current directory. cleanPath works on the text alone, so links
// on the way are not followed.
QString clean(const QString& f) {
    if (f.isEmpty()) return {};
    return QDir::cleanPath(QFileInfo(f).absoluteFilePath());
}

// The test for a final slash matters for "/": "/" and "etc" give "/etc", not "//etc".
QString childOf(const QString& dir, const QString& name) {
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

// The comparison is exact, so both sides must already be in cleanPath form. When two volumes share
// a root, the first one wins.
int volumeRootIndex(const QString& path, const QList<Volume>& vols) {
    for (int i = 0; i < vols.size(); ++i)
        if (vols[i].root == path) return i;
    return -1;
}

QString parentIn(const QString& f, const QList<Volume>& vols) {
    if (f.isEmpty() || f == QLatin1String("/") || volumeRootIndex(f, vols) >= 0) return {};
    return QFileInfo(f).path();
}

QString nameIn(const QString& f, const QList<Volume>& vols) {
    const int v = volumeRootIndex(f, vols);
    if (v >= 0) return vols[v].name;
    return QFileInfo(f).fileName();
}

// The final target of a chain of links; empty when it is missing or the chain loops.
QString resolveLink(const QString& f) {
    // Each hop replaces the whole path by the link's target. The limit of 40 hops is what ends a
    // loop; a missing target ends at the exists() test instead.
    QString cur = f;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo fi(cur);
        if (!fi.isSymLink()) return fi.exists() ? QDir::cleanPath(cur) : QString();
        const QString target = fi.symLinkTarget();
        if (target.isEmpty()) return {};
        cur = target;
    }
    return {};
}

// A field of a stored path names one child: nothing that would climb or descend further.
bool plainName(const QString& field) {
    return !field.isEmpty() && field != QLatin1String(".") && field != QLatin1String("..") &&
           !field.contains(QLatin1Char('/')) && !field.contains(QChar(0));
}

}  // namespace

QList<Volume> Volumes() {
    {
        QMutexLocker l(&volMutex());
        if (fakeVolumes()) return *fakeVolumes();
    }
    // Read from the mount table: no mounted file system is asked anything here, so one that
    // hangs holds up only what goes into it. Whether a volume can be read is asked of the
    // volumes that a stored path names, when it is read back.
    QList<Volume> out;
    for (const Plat::MountedVolume& m : Plat::mountedVolumes()) out.append({cleanRoot(m.root), m.name});
    return out;
}

// Roots are normalised as in Volumes(), because volumeRootIndex would not match "/mnt/a/" with
// "/mnt/a".
void setFakeVolumes(const QList<Volume>& volumes) {
    QList<Volume> v = volumes;
    for (Volume& x : v) x.root = cleanRoot(x.root);
    QMutexLocker l(&volMutex());
    fakeVolumes() = v;
}

void clearFakeVolumes() {
    QMutexLocker l(&volMutex());
    fakeVolumes().reset();
}

bool ItemExiste(const QString& f) {
    if (f.isEmpty()) return false;
    // exists() follows links and is false for a dangling one, hence the second test.
    const QFileInfo fi(f);
    return fi.exists() || fi.isSymLink();
}

bool ItemEstAlias(const QString& f) { return !f.isEmpty() && QFileInfo(f).isSymLink(); }

QString ItemParent(const QString& f) { return parentIn(clean(f), Volumes()); }

QString ItemNom(const QString& f) { return nameIn(clean(f), Volumes()); }

bool S_IsPackage_f(const QString&) { return false; }

bool S_DossPasPack_f(const QString& f) {
    if (f.isEmpty()) return false;
    const QFileInfo fi(f);
    // isDir() is also true for a link to a folder, so the link test is what keeps
    // RemoveFileOrFolder out of link targets.
    return fi.isDir() && !fi.isSymLink() && !S_IsPackage_f(f);
}

QString S_Extension_f(const QString& f, bool foldersHaveNone) {
    const bool folder = S_DossPasPack_f(f);
    if (foldersHaveNone && folder) return {};
    // Reading the volumes costs far more than the name: a drop of thousands of files asks
    // for each one's extension.
    const QString name = folder ? ItemNom(f) : QFileInfo(clean(f)).fileName();
    // The last dot counts: "a.tar.gz" gives ".gz", "notes." gives nothing, and ".profile" gives
    // nothing because the extension would be the whole name.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == name.size() - 1) return {};
    const QString ext = name.mid(dot);
    if (ext.compare(name, Qt::CaseInsensitive) == 0) return {};
    return ext;
}

bool PasNil_Existe_Alias(const QString& f, bool checkAlias) {
    if (!ItemExiste(f)) return false;
    if (checkAlias && ItemEstAlias(f)) return !GetItemMoT_f(f, true).isEmpty();
    return true;
}

QString GetItemMoT_f(const QString& f, bool resolve) {
    // Tested here first so that an empty path does not cost a reading of the mount table.
    if (clean(f).isEmpty()) return {};
    return GetItemMoT_f(f, resolve, Volumes());
}

QString GetItemMoT_f(const QString& f, bool resolve, const QList<Volume>& vols) {
    const QString item = clean(f);
    if (item.isEmpty()) return {};
    const QString parent = parentIn(item, vols);
    // A volume's root, or "/", has no folder to be taken through: it is returned as it is, even
    // with resolve.
    if (parent.isEmpty()) return ItemExiste(item) ? item : QString();
    const QString child = childOf(parent, QFileInfo(item).fileName());
    if (resolve && ItemEstAlias(child)) {
        // Names differ by case on this file system, so "resolved to itself" compares exactly.
        const QString target = resolveLink(child);
        if (target.isEmpty() || target == child) return {};
        return target;
    }
    return child;
}

QString S_Naff(const QString& s, bool, bool) { return s; }

QString S_AbsPath_f(const QString& f, bool folderSlash) {
    QString item = clean(f);
    if (item.isEmpty()) return {};
    const QList<Volume> vols = Volumes();
    QString segment = S_Naff(nameIn(item, vols), true, true);
    if (folderSlash && S_DossPasPack_f(item)) segment += QLatin1Char('\\');
    QString path;
    for (;;) {
        path.prepend(segment);
        item = parentIn(item, vols);
        const QString next = item.isEmpty() ? QStringLiteral("\\")
                                            : S_Naff(nameIn(item, vols), true, true) + QLatin1Char('\\');
        // A lone backslash means there is no parent, or the parent has an empty name, as "/" does
        // when no volume is rooted there. Either way the climb ends.
        if (next == QLatin1String("\\")) return path;
        segment = next;
    }
}

QString S_GetFitemAbsPath(const QString& stored, bool followShortcut) {
    QString s = stored;
    if (s.endsWith(QLatin1Char('\\'))) s.chop(1);
    const QStringList fields = s.split(QLatin1Char('\\'));
    if (fields.isEmpty() || fields[0].isEmpty()) return {};
    // Index of the last field, 0 when only the volume is named: "USB\a\b.txt" gives 2, with "a" as
    // the one folder to check.
    const qsizetype n = fields.size() - 1;

    const QList<Volume> vols = Volumes();
    int chosen = -1;
    int fallback = -1;
    for (int i = 0; i < vols.size(); ++i) {
        const Volume& v = vols[i];
        if (!v.visible || !v.readable) continue;
        if (i == 1 && v.name.compare(QLatin1String("vm"), Qt::CaseInsensitive) == 0) continue;
        if (v.name.compare(fields[0], Qt::CaseInsensitive) != 0) continue;
        // Kept after the name test, since this is the loop's first call that reaches the volume's
        // file system.
        if (!QFileInfo(v.root).isReadable()) continue;
        QString item = v.root;
        bool ok = true;
        for (qsizetype k = 1; k < n && ok; ++k) {
            if (!plainName(fields[k])) {
                ok = false;
                break;
            }
            item = childOf(item, fields[k]);
            ok = ItemExiste(item);
        }
        if (!ok || !ItemExiste(item)) continue;
        if (n == 0) {
            chosen = i;
            break;
        }
        if (!plainName(fields[n])) continue;
        if (ItemExiste(childOf(item, fields[n]))) {
            chosen = i;
            break;
        }
        // The folders are there but the last item is not. The first such volume is remembered,
        // while a later one that holds the item still wins, so a path to a missing item can be
        // returned.
        if (fallback < 0) fallback = i;
    }
    const int pick = chosen >= 0 ? chosen : fallback;
    if (pick < 0) return {};

    QString item = vols[pick].root;
    for (qsizetype k = 1; k <= n; ++k) item = childOf(item, fields[k]);
    if (n > 0 && followShortcut && ItemEstAlias(item)) {
        const QString target = resolveLink(item);
        // A link that does not resolve stays as the result, unlike in GetItemMoT_f, which then
        // gives nothing.
        if (!target.isEmpty()) item = target;
    }
    return item;
}

// True means failure, an empty path included. The flag is ignored.
bool RemoveFileOrFolder(const QString& f, bool) {
    const QString item = clean(f);
    if (item.isEmpty()) return true;
    bool failed = false;
    if (S_DossPasPack_f(item)) {
        // Everything is listed before anything is deleted; links are taken as files, so a
        // link's target is never entered nor deleted.
        const QFileInfoList entries = QDir(item).entryInfoList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        QStringList files, folders;
        for (const QFileInfo& e : entries) {
            const QString p = childOf(item, e.fileName());
            if (e.isDir() && !e.isSymLink())
                folders << p;
            else
                files << p;
        }
        for (const QString& p : files) {
            // A file that cannot be deleted stops the work on this folder before its subfolders
            // are entered.
            if (!QFile::remove(p)) return true;
            if (ItemExiste(p)) failed = true;
        }
        // A failure in one subfolder does not spare the next ones; the rmdir below then fails too
        // if anything remains.
        for (const QString& p : folders)
            if (RemoveFileOrFolder(p, false)) failed = true;
        if (!QDir().rmdir(item)) return true;
    } else {
        if (!QFile::remove(item)) return true;
    }
    if (ItemExiste(item)) failed = true;
    return failed;
}

void RevealEltFinder(const QString& f) {
    const QString item = clean(f);
    if (item.isEmpty()) return;
    // No parent means a volume's root or "/", which is opened only if it is a real folder.
    if (!ItemParent(item).isEmpty())
        Plat::revealFile(item);
    else if (S_DossPasPack_f(item))
        Plat::openUrl(QUrl::fromLocalFile(item));
}

QString RetDossCetApp() { return QCoreApplication::applicationDirPath(); }

QDateTime MemeDate(const QDateTime& d) { return QDateTime(d); }

}  // namespace Fncts
