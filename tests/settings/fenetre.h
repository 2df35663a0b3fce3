#pragma once
// The real main window for the single-file and settings tests: opened once, then set to
// known settings before each test, the way the user would leave them.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTableWidget>

#include "app/app.h"
#include "app/fncts.h"
#include "mainwindow/winmain.h"
#include "platform/seams.h"
#include "rules/placeholders.h"
#include "testmain.h"
#include "testwindow.h"

namespace Fenetre {

struct Regle {
    bool on;
    QString rech;
    QString repl;
};

inline WinMain* ouvrir() { return TestWindow::open(); }

// Chooses the settings with the handlers silent, as a preset does, then takes the snapshot
// and the preview through the settings reaction.
inline void regler(WinMain* w, const QString& src, const QString& dest, int eofRow = 0,
                   const QList<Regle>& regles = {}, bool rules = false, bool casse = false) {
    Fncts::AinitProg = false;
    w->PopupEncodSrc->setCurrentIndex(w->PopupEncodSrc->findText(src));
    w->PopupEncodDest->setCurrentIndex(w->PopupEncodDest->findText(dest));
    w->PopupEoF->setCurrentIndex(eofRow);
    w->CheckBoxRechRempl->setChecked(rules);
    w->CheckBoxCasseSbl->setChecked(casse);
    w->CheckBoxConservDates->setChecked(false);
    w->TextFieldTxtEoF->setText(Rules::kDefaultEoFPlaceholder);
    w->TextFieldTxtTab->setText(Rules::kDefaultTabPlaceholder);
    w->ThLBoxDrap = {false};
    w->ThLBoxRech = {QString()};
    w->ThLBoxRepl = {QString()};
    for (const Regle& r : regles) {
        w->ThLBoxDrap << r.on;
        w->ThLBoxRech << r.rech;
        w->ThLBoxRepl << r.repl;
    }
    w->AffListeRR(int(regles.size()));
    Fncts::AinitProg = true;
    w->ChangeConfig(int(regles.size()), true, true, false);
}

inline QString ecrire(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return QString();
    return path;
}

inline QByteArray lire(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

inline QList<Plat::DialogRecord> messages() {
    QList<Plat::DialogRecord> out;
    for (const Plat::DialogRecord& r : Plat::dialogRecords())
        if (r.kind == Plat::DialogKind::Message) out << r;
    return out;
}

inline QList<Plat::DialogRecord> dialogues(Plat::DialogKind kind) {
    QList<Plat::DialogRecord> out;
    for (const Plat::DialogRecord& r : Plat::dialogRecords())
        if (r.kind == kind) out << r;
    return out;
}

// The sounds played, by name ("Pouet"); a sound whose file is missing plays nothing.
inline QStringList sons() {
    QStringList out;
    for (const Plat::SoundRecord& s : Plat::soundRecords()) out << QFileInfo(s.resource).baseName();
    return out;
}

inline QString marque(const WinMain* w) { return w->StTextModif->text(); }
// The text area gives every line break back as LF.
inline QString apercu(const WinMain* w) { return w->TextAreaFich->toPlainText(); }

}  // namespace Fenetre
