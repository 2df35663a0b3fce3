// The file box takes one dropped text file for preview; its Open button, and the Save button.
#include <QGroupBox>
#include <QPainter>
#include <exception>

#include "app/app.h"
#include "app/filetypes.h"
#include "app/fncts.h"
#include "app/localisation.h"
#include "app/paths.h"
#include "mainwindow/canvas.h"
#include "mainwindow/winmain.h"
#include "platform/seams.h"

namespace {

// The file a drop brings, or none when the drop is refused.
QString fichierAccepte(const QStringList& items, bool anyType) {
    if (items.isEmpty() || items.first().isEmpty()) return {};
    QString f = items.first();
    if (!Fncts::ItemExiste(f)) return {};
    if (Fncts::ItemEstAlias(f)) f = Fncts::GetItemMoT_f(f, true);
    if (f.isEmpty()) return {};
    if (items.size() > 1) return {};
    if (Fncts::ItemEstAlias(f)) return {};
    if (anyType) return f;
    if (App::instance()->ExtInFileType(Fncts::S_Extension_f(f, true))) return f;
    return {};
}

}  // namespace

bool WinMain::GroupBoxFichier_DragEnter(const QStringList&) {
    Fncts::Guarded("GroupBoxFichier_DragEnter", [this] {
        AffCanvDrag(GroupBoxFichier->x(), GroupBoxFichier->y(), GroupBoxFichier->width(), GroupBoxFichier->height());
    });
    return false;
}

void WinMain::GroupBoxFichier_DragExit() {
    Fncts::Guarded("GroupBoxFichier_DragExit", [this] { AffCanvDrag(0, 0, -1, -1); });
}

void WinMain::GroupBoxFichier_DropObject(const QStringList& items, const QList<int>& unreadable) {
    Fncts::Guarded("GroupBoxFichier_DropObject", [this, &items, &unreadable] {
        const bool anyType = App::instance()->DrapFichTypeAccept || Plat::ctrlKey();
        AffCanvDrag(0, 0, -1, -1);
        if (!Fncts::DrapMenu) {
            Fncts::BeepNbT(1);
            return;
        }
        // A file that no path can name is not opened: its decoded name would name another file.
        if (unreadable.contains(0)) {
            EchecLectApercu();
            return;
        }
        const QString f = fichierAccepte(items, anyType);
        if (!f.isEmpty()) {
            ActOuvrF(f);
            return;
        }
        Fncts::BeepNbT(1);
        Fncts::MyDialogBox(Localisation::Txt_DropQueFichTxt(), QString(), Localisation::Btn_Ok(), QString(), QString(),
                           0, this, true);
    });
}

void WinMain::CanvDrag_Paint(QPainter& g) {
    g.setRenderHint(QPainter::Antialiasing);
    g.setOpacity(0.3);  // 70 % transparent: the box shows through, darkened
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::black);
    // Corners rounded by arcs 8 points wide and high.
    g.drawRoundedRect(QRectF(0, 0, CanvDrag->width(), CanvDrag->height()), 4, 4);
}

void WinMain::PushButtOuvFich_Pressed() {
    Fncts::Guarded("PushButtOuvFich_Pressed", [this] {
        if (Plat::shiftKey()) {
            if (Fncts::PasNil_Existe_Alias(FichActuel, false))
                Fncts::RevealEltFinder(FichActuel);
            else
                Fncts::BeepNbT(1);
            return;
        }
        ActOuvrF(QString());
    });
}

void WinMain::PushButtSauvFich_Pressed() {
    Fncts::Guarded("PushButtSauvFich_Pressed", [this] { ActSauvF(); });
}
