#pragma once
// Fncts: files, folders and stored paths.
//
// An item is a local path (an empty text: none). On this platform a shortcut is a symbolic
// link, and the drives are the mounted volumes: a volume's root has no parent, and its name
// is the volume's label, or its mount point when it has none. A stored path is the text form
// of a location that the preferences keep: the volume's name, then each folder and the item,
// separated by backslashes; a folder's ends with a backslash.

#include <QDateTime>
#include <QList>
#include <QString>

namespace Fncts {

// ---- Volumes ---------------------------------------------------------------------------
struct Volume {
    QString root;          // mount point, absolute, without a trailing slash (but "/")
    QString name;
    // False only in a fake list. The mounted volumes are all listed as visible and readable:
    // asking a volume's state would wait on a mount that hangs. The stored-path reader asks
    // whether a volume's root can be read, and only of the volumes the path's first field names.
    bool visible = true;
    bool readable = true;
};
// The volumes in drive order: the mounted ones (from the mount table, without asking any of
// them), or the fake list when one is set.
QList<Volume> Volumes();
// Test side: the volume list that every helper below uses in place of the mounted volumes.
void setFakeVolumes(const QList<Volume>& volumes);
void clearFakeVolumes();

// ---- Items -----------------------------------------------------------------------------
// The item exists itself (a link whose target is gone exists: it is a shortcut).
bool ItemExiste(const QString& f);
bool ItemEstAlias(const QString& f);
// The folder that holds f; empty for a volume's root and for none.
QString ItemParent(const QString& f);
// The item's name: a volume root is named after its volume.
QString ItemNom(const QString& f);

bool S_IsPackage_f(const QString& f);
// A folder, not a shortcut to one.
bool S_DossPasPack_f(const QString& f);
// A dot and the extension ("notes.txt" gives ".txt"), or empty: for a name without one, for
// a name that is only a dot and an extension, and for every folder when foldersHaveNone.
// A file's extension is taken from its own name: only a folder may be a volume's root.
QString S_Extension_f(const QString& f, bool foldersHaveNone);
// f is usable: it exists and, with checkAlias, a shortcut counts only when it resolves.
bool PasNil_Existe_Alias(const QString& f, bool checkAlias);
// f taken again through its folder. With resolve, a shortcut gives its existing target
// (none when the target is missing or is the shortcut itself).
QString GetItemMoT_f(const QString& f, bool resolve);
// The same with the volume list already read: a walk over many items reads it once.
QString GetItemMoT_f(const QString& f, bool resolve, const QList<Volume>& volumes);

// ---- Stored paths ----------------------------------------------------------------------
QString S_AbsPath_f(const QString& f, bool folderSlash);
// The item a stored path names; none when no present, visible, readable volume holds its
// folders. With followShortcut, a shortcut at the last field gives its target.
QString S_GetFitemAbsPath(const QString& s, bool followShortcut);
QString S_Naff(const QString& s, bool a = true, bool b = true);

// ---- Acting on items -------------------------------------------------------------------
// Deletes a file, a shortcut (never its target) or a folder with its contents. True on
// failure; whatever could not be deleted is left in place.
bool RemoveFileOrFolder(const QString& f, bool flag = false);
// Shows f selected in the file manager; a volume's root is opened instead.
void RevealEltFinder(const QString& f);
QString RetDossCetApp();
QDateTime MemeDate(const QDateTime& d);

}  // namespace Fncts
