// The main window's opening, and its window events that belong to no other part.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>
#include <cmath>
#include <optional>

#include "about/updatecheck.h"
#include "about/wininfos.h"
#include "app/app.h"
#include "app/filetypes.h"
#include "app/fncts.h"
#include "app/localisation.h"
#include "mainwindow/canvas.h"
#include "mainwindow/fncts_ui.h"
#include "mainwindow/labblockui.h"
#include "mainwindow/winmain.h"
#include "platform/seams.h"
#include "prefs/dossierpref.h"

namespace {

// Whole days since 1970 of a date; none for an invalid date.
std::optional<qint64> jour(const QDateTime& t) {
    if (!t.isValid()) return std::nullopt;
    return qint64(std::floor(double(t.toSecsSinceEpoch()) / 86400.0));
}

}  // namespace

void WinMain::Event_Opening() {
    App* const app = App::instance();

    Fncts::DecPosCtrl(this);
    HauteurLignesListe(qRound(1.5 * int(PopupTailleTextListe->currentText().toDouble())));
    app->DrapOkQuit = false;
    app->DateDuJour = Plat::now();
    CheckBoxConservTypCre->setChecked(false);
    CheckBoxConservTypCre->setVisible(false);
    TextAreaFichFont = TextAreaFich->font().family();
    app->DrapListRRFoc = false;
    Fncts::ArretUrg = false;
    TexteFichier = EncText{};

    // The window needs its minimum size and a margin of 60 on the main display.
    QString message;
    const QSize ecran = Plat::screenSize();
    if (ecran.width() - 60 < Contenu_->minimumWidth() || ecran.height() - 60 < Contenu_->minimumHeight()) {
        message = QStringLiteral("Error ! Please contact the authors.\n \nThe screen size is too small.");
    } else if (!Fncts::DefDossAppDataPref()) {
        message = QStringLiteral("Error ! Please contact the authors.\n \nImpossible to create the Preferences folder.");
    }
    if (!message.isEmpty()) {
        StTextEcrire(Localisation::Txt_Attente());
        Fncts::BeepNbT(1);
        Fncts::MyDialogBox(message, QString(), Localisation::Btn_Quit(), QString(), QString(), 3, nullptr, true);
        Fncts::DrapMenu = true;
        Fncts::DossierPref.clear();
        // The program ends as after an accepted close, without storing anything.
        app->DrapOkQuit = true;
        TimerQuit->setSingleShot(true);
        TimerQuit->start();
        return;
    }

    TextCanvDD.clear();
    app->CreerEncodPopup(PopupEncodSrc);
    app->CreerEncodPopup(PopupEncodDest);
    FairePopupEoF();

    // Whether no preferences were read: the About window's mode depends on it.
    [[maybe_unused]] const bool aucunePref = app->PrefsCharger();

    AffMasqHelpTag(QString(), QString());
    // The drops the zones take: files of the text types, or of any type when the preference
    // says so as the window opens (a change of it reaches the zones at the next start). The
    // handlers then test each item themselves.
    const QStringList types = app->DrapFichTypeAccept
                                  ? QStringList()
                                  : FileTypes::QuasiText().Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    DropZoneFichier->AcceptFileDrop(types);
    DropZoneMultiDD->AcceptFileDrop(types);
    StTextEcrire(Localisation::Txt_Attente());

    // The current preset: its display of the rule list ends the busy state of the
    // construction, and it takes the first snapshot. Its report comes over the shown window.
    const int codeRegl = ChangeNoReglage(PopupNoRegl->currentIndex());

    update();
    show();

    ChangeNoReglErr(codeRegl);
    // The About window, plain when no preferences were read, as the donation reminder while
    // no donation is recorded; the opening goes on once it has closed.
    WinInfos::AuDemarrage(aucunePref, app->DejaDonne);

    if (EncodEnCours) {
        Plat::messageBox(QStringLiteral("Error !\nPlease contact the authors, EncodEnCours should be False !."));
        EncodEnCours = false;
    }
    Fncts::AinitProg = true;
    CanvPtitRond->update();
    Fncts::DrapMenu = true;
    app->EnableMenuBoutons();

    // At most once a day, and only when allowed: a silent check, reported only when newer.
    const std::optional<qint64> aujourdhui = jour(app->DateDuJour);
    const std::optional<qint64> avant = jour(app->DateDerLaunch);
    const bool due = app->AutoCheckUpdt && aujourdhui && avant && *aujourdhui - *avant > 0;
    if (due) {
        Fncts::AlertVerAjour = false;
        UpdateCheck::SendRequest();
    } else {
        Fncts::AlertVerAjour = true;
    }
}

void WinMain::TimerQuit_Action() {
    if (App::instance()->DrapOkQuit) QCoreApplication::exit(0);
    else close();
}

bool WinMain::Event_KeyDown(const QString& key) {
    // Escape asks a running batch to stop; every key that reaches the window is taken.
    if (key == QString(QChar(27))) DemandeArretBatch();
    return true;
}

void WinMain::Event_Activated() { Fncts::CmLabBlockUI(2, this, nullptr, nullptr); }

void WinMain::Event_Resized() { StTextEcrire(QString()); }

void WinMain::LabBlockUI_Opening(QLabel* label) {
    Fncts::LabBlockUIOpening(this, LabBlockUI, label, [this](QLabel* l) { LabBlockUI_Opening(l); });
}
