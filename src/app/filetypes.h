#pragma once
// The three kinds of file the program knows: the text files it converts by default, any
// file, and plain ".txt" files. Dialogs and drop targets take a type by its text form.

#include <QList>
#include <QString>
#include <QStringList>

namespace FileTypes {

struct FileType {
    QString Name;
    QString Extensions;  // with their dots, separated by ";"
    QString MacType;
    QString MacCreator;
    QString MIMEType;
    bool Imported = false;
    QString ConformsTo;
};

// Builds the three types, QuasiText, Any, QueText, and registers them; later calls do nothing.
void Initialize();

// Each builds the types first if the start-up has not done it yet.
const FileType& QuasiText();
const FileType& Any();
const FileType& QueText();
// The three types, in their order of building.
QList<FileType> AllFileTypes();

// The text form of a type: registers it (once) and gives its name.
QString Text(const FileType& type);
// The names registered so far, in the order of their registration.
QStringList Registered();
// What a dialog or a drop target given a type's text form accepts: its extensions (".txt"),
// or an empty list for any file (also for a name no type has).
QStringList FilterExtensions(const QString& typeText);

}  // namespace FileTypes
