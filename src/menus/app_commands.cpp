// The twelve menu commands of the application object.

#include <QAction>
#include <QUrl>

#include "about/updatecheck.h"
#include "about/wininfos.h"
#include "app/app.h"
#include "app/fncts.h"
#include "app/fncts_text.h"
#include "app/localisation.h"
#include "app/paths.h"
#include "mainwindow/winmain.h"
#include "menus/menubar1.h"
#include "menus/urls.h"
#include "platform/seams.h"
#include "prefs/winprefs.h"
#include "rules/prepguard.h"

namespace {

// The item's state dates from the last selection of the bar, but a shortcut can fire after
// the program became busy, so the idle flag is read again here.
bool actif(QAction* item) { return item->isEnabled() && Fncts::DrapMenu; }

int derniereLigne(const WinMain* w) { return int(w->ThLBoxDrap.size()) - 1; }

// After a sort or a check: the list box, then the preview and its mark worked out again as
// after a settings change, so that they always agree with what a save writes (a text not
// valid in the source is shown cleaned and marked "#", as the save writes it). The rule
// texts go back to their placeholders even when the conversion throws.
void rafraichirApercu(WinMain* w, int n) {
    w->AffListeRR(n);
    const PrepListeRRGuard placeholders(*w, n, true);
    w->RafraichirApercu(n);
}

QString messageAide() {
    const QString t = Localisation::Txt_AideNonDispo();
    return Fncts::FracTexte(t, 1) + QStringLiteral("Orvandel") + Fncts::FracTexte(t, 2) +
           Localisation::Menu_AppleApropos() + Fncts::FracTexte(t, 3) + Fncts::TypeCompil() +
           Fncts::FracTexte(t, 4) + App::BuildStamp() + Fncts::FracTexte(t, 5);
}

}  // namespace

bool App::AppleApropos_Action() {
    if (!actif(AppleApropos())) return true;
    WinInfos::instance()->ShowModal();
    return true;
}

bool App::AideAide_Action() {
    if (!actif(AideAide())) return true;
    switch (Fncts::MyDialogBox(messageAide(), QString(), Localisation::Btn_LireAbout(), Localisation::Btn_Fermer(),
                               Localisation::Btn_FAQ(), 0, nullptr, true)) {
        case 1: WinInfos::instance()->ShowModal(); break;
        case 3: Plat::openUrl(QUrl(URLAideFAQ)); break;
        default: break;
    }
    return true;
}

bool App::AppleVMaJ_Action() {
    if (!actif(AppleVMaJ())) return true;
    UpdateCheck::SendRequest();
    return true;
}

bool App::FichierOuvrFich_Action() {
    if (!actif(FichierOuvrFich())) return true;
    WinMain::instance()->ActOuvrF(QString());
    return true;
}

bool App::FichierSauvFich_Action() {
    if (!actif(FichierSauvFich())) return true;
    WinMain::instance()->ActSauvF();
    return true;
}

bool App::ApplePrefs_Action() {
    if (!actif(ApplePrefs())) return true;
    // Alt is read only when Shift is down: the keys as they are now, not as the menu saw them.
    if (Plat::shiftKey() && Plat::altKey()) {
        if (Fncts::PasNil_Existe_Alias(Fncts::DossierPref, true))
            Plat::openUrl(QUrl::fromLocalFile(Fncts::DossierPref));
        else
            Fncts::BeepNbT(1);
        return true;
    }
    WinPrefs::instance()->ShowModal();
    return true;
}

bool App::AppleDon_Action() {
    if (!actif(AppleDon())) return true;
    // Set first: the intent counts even when no browser opens.
    DejaDonne = true;
    Plat::openUrl(QUrl(URLPageDon));
    return true;
}

bool App::FichierOuvrListRR_Action() {
    if (!actif(FichierOuvrListRR())) return true;
    WinMain::instance()->LireListeRR(false);
    return true;
}

bool App::FichierSauvListRR_Action() {
    if (!actif(FichierSauvListRR())) return true;
    WinMain::instance()->SauvListeRR();
    return true;
}

bool App::FichierOuvr2ListRR_Action() {
    if (!actif(FichierOuvr2ListRR())) return true;
    WinMain::instance()->LireListeRR(true);
    return true;
}

bool App::FichierTriListRR_Action() {
    if (!actif(FichierTriListRR())) return true;
    WinMain* w = WinMain::instance();
    const int n = derniereLigne(w);
    w->TrierListeRR(n);
    rafraichirApercu(w, n);
    return true;
}

bool App::FichierVrifListRR_Action() {
    if (!actif(FichierVrifListRR())) return true;
    WinMain* w = WinMain::instance();
    if (w->VerifListeRR(derniereLigne(w), true)) {
        Fncts::BeepNbT(1);
        Fncts::MyDialogBox(Localisation::Txt_AlerteListeRR(), QString(), Localisation::Btn_Ok(), QString(), QString(), 0,
                           w, true);
    }
    // The check may have removed rows.
    rafraichirApercu(w, derniereLigne(w));
    return true;
}
