/*
 * Builds the program's three file types on first demand and keeps them, with a list of registered
 * names, in one static object. The type getters go through Initialize, so callers need no start-up
 * order. Dialogs pass a type around by name, and FilterExtensions turns that name back into
 * extensions.
 */
#include "app/filetypes.h"

namespace FileTypes {
namespace {

struct Types {
    bool built = false;
    FileType quasiText, any, queText;
    QList<FileType> all;
    QStringList registered;
};

// Created on the first call and kept until exit, so the references the getters return stay valid.
Types& types() {
    static Types t;
    return t;
}

FileType make(const QString& name, const QString& extensions, const QString& macType,
              const QString& macCreator, const QString& conformsTo) {
    FileType t;
    t.Name = name;
    t.Extensions = extensions;
    t.MacType = macType;
    t.MacCreator = macCreator;
    t.MIMEType = QString();
    t.Imported = true;
    t.ConformsTo = conformsTo;
    return t;
}

}  // namespace

void Initialize() {
    Types& t = types();
    if (t.built) return;
    t.built = true;
    const QString unknown = QStringLiteral("????");
    const QString text = QStringLiteral("public.text");
    t.quasiText = make(QStringLiteral("text_almost"), QStringLiteral(".txt;.csv;.html;.htm;.xml"),
                       QString(), unknown, text);
    t.all.append(t.quasiText);
    Text(t.quasiText);
    t.any = make(QStringLiteral("any"), QStringLiteral(".*"), unknown, unknown, QString());
    t.all.append(t.any);
    Text(t.any);
    t.queText = make(QStringLiteral("text"), QStringLiteral(".txt"), QString(), QString(), text);
    t.all.append(t.queText);
    Text(t.queText);
}

const FileType& QuasiText() { Initialize(); return types().quasiText; }
const FileType& Any() { Initialize(); return types().any; }
const FileType& QueText() { Initialize(); return types().queText; }
QList<FileType> AllFileTypes() { Initialize(); return types().all; }

QString Text(const FileType& type) {
    QStringList& reg = types().registered;
    // Names are the identity here: a second type with the same name would not be registered again.
    if (!reg.contains(type.Name)) reg.append(type.Name);
    return type.Name;
}

// Does not build the types, so the list is empty until something else has.
QStringList Registered() { return types().registered; }

QStringList FilterExtensions(const QString& typeText) {
    for (const FileType& t : AllFileTypes()) {
        if (t.Name != typeText) continue;
        QStringList exts = t.Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // The wildcard is dropped, so "any" gives an empty list, the same answer as an unknown
        // name.
        exts.removeAll(QStringLiteral(".*"));
        return exts;
    }
    return {};
}

}  // namespace FileTypes
