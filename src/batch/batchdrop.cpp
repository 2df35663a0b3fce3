// The batch drop zone: hover hint, drop filtering, confirmation and launch.

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QSet>
#include <optional>

#include "app/app.h"
#include "app/fncts.h"
#include "app/localisation.h"
#include "app/paths.h"
#include "batch/batchrun.h"
#include "mainwindow/canvas.h"
#include "mainwindow/winmain.h"
#include "platform/seams.h"

void WinMain::CanvasMultiDD_MouseEnter() {
    TextCanvDD = Localisation::CanvDD_HT();
    CanvasMultiDD->update();
}

void WinMain::CanvasMultiDD_MouseExit() {
    TextCanvDD.clear();
    CanvasMultiDD->update();
}

bool WinMain::CanvasMultiDD_DragEnter(const QStringList&) {
    CanvasMultiDD_MouseEnter();
    return false;
}

void WinMain::CanvasMultiDD_DragExit() { CanvasMultiDD_MouseExit(); }

void WinMain::CanvasMultiDD_DropObject(const QStringList& items, const QList<int>& unreadable) {
    TextCanvDD.clear();
    CanvasMultiDD->update();
    if (!Fncts::DrapMenu) {
        Fncts::BeepNbT(1);
        return;
    }
    App* app = App::instance();
    const bool toutType = app->DrapFichTypeAccept || Plat::ctrlKey();
    if (!FichsDD.isEmpty()) {
        Plat::messageBox(QStringLiteral("Error ! Please contact the authors, PrefsCharger\r\nCanvasMultiDD DropObject\r\n"
                                        "FichsDD.LastIndex = %1 ≠ -1 !")
                             .arg(FichsDD.size() - 1));
        FichsDD.clear();
    }

    // A drop may bring tens of thousands of files: the volumes are read once, and only when a
    // link needs resolving.
    std::optional<QList<Fncts::Volume>> volumes;
    const QSet<int> sansNom(unreadable.cbegin(), unreadable.cend());
    bool refus = false;
    bool illisible = false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString& item = items.at(i);
        if (item.isEmpty()) {  // brings no local file, or one that cannot be named
            if (sansNom.contains(int(i))) illisible = true;
            else refus = true;
            continue;
        }
        const QFileInfo fi(item);
        // A link whose target is gone is there: it is left out quietly below.
        if (!fi.exists() && !fi.isSymLink()) {
            refus = true;
            continue;
        }
        QString f = fi.absoluteFilePath();
        if (fi.isSymLink()) {
            if (!volumes) volumes = Fncts::Volumes();
            f = Fncts::GetItemMoT_f(f, true, *volumes);
            if (f.isEmpty() || Fncts::ItemEstAlias(f)) continue;
        }
        if (toutType || app->ExtInFileType(Fncts::S_Extension_f(f, true))) FichsDD.append(f);
    }

    // Such a file is not read at all: its name, decoded, would name another file.
    if (illisible) {
        Fncts::BeepNbT(1);
        Fncts::MyDialogBox(Localisation::Txt_ErreurLectFich(), QString(), Localisation::Btn_Ok(), QString(), QString(),
                           1, this, true);
    }
    if (refus || (FichsDD.isEmpty() && !illisible)) {
        Fncts::BeepNbT(1);
        Fncts::MyDialogBox(Localisation::Txt_CertainsDropPasTraites(), QString(), Localisation::Btn_Ok(), QString(),
                           QString(), 0, this, true);
    }
    if (FichsDD.isEmpty()) return;

    if (app->DrapAlertBatch && !Plat::altKey()) {
        Fncts::BeepNbT(1);
        // The summary reads the controls as shown, not the snapshot.
        const QString resume = Batch::Resume(PopupEncodSrc->currentIndex() == PopupEncodDest->currentIndex(),
                                             CheckBoxRechRempl->isChecked(), CheckBoxCasseSbl->isChecked(),
                                             PopupEoF->currentIndex() != 0);
        const int a = Fncts::MyDialogBox(Localisation::Txt_SurDeProceder(), resume, Localisation::Btn_Traiter(),
                                         Localisation::Btn_Annuler(), QString(), 0, this, true);
        if (a != 1) {
            FichsDD.clear();
            return;
        }
    }
    L_ThreadEncod();
}
