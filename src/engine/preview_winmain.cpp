// The single-file road of the main window: open and preview a file with its change mark,
// and save the converted text under a new name.
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <unistd.h>

#include "app/app.h"
#include "app/filetypes.h"
#include "app/fncts.h"
#include "app/localisation.h"
#include "app/paths.h"
#include "engine/nettoibadencod.h"
#include "engine/preview.h"
#include "mainwindow/winmain.h"
#include "platform/filereplace.h"
#include "platform/seams.h"
#include "rules/prepguard.h"

namespace {

// An existing target (a link that leads nowhere among them) is replaced only where the writer
// would take it: see FileReplace for what it refuses.
bool remplacable(const QString& target) { return FileReplace::replaceable(target); }

}  // namespace

void WinMain::ActOuvrF(const QString& file) {
    App* app = App::instance();
    QString f = file;
    if (f.isEmpty()) {
        const bool anyType = app->DrapFichTypeAccept || Plat::ctrlKey();
        f = Fncts::MyDialogLoad(app->DerEltSelect, Localisation::Txt_SelectFichAreEncod(),
                                FileTypes::Text(anyType ? FileTypes::Any() : FileTypes::QuasiText()), nullptr, true);
        if (f.isEmpty()) return;
    }
    const int n = int(ThLBoxDrap.size()) - 1;

    if (LireFichier(f)) {
        Fncts::BeepNbT(1);
        Fncts::MyDialogBox(Localisation::Txt_ErreurLectFich(), QString(), Localisation::Btn_Ok(), QString(),
                           QString(), 1, this, true);
        TexteFichier = EncText{QByteArray(), ThEncodSrc};
        TextAreaFich->clear();
        StTextEcrire(Localisation::Txt_Attente());
        DerDossSauv.clear();
        return;
    }

    StTextEcrire(Fncts::S_AbsPath_f(f, true));
    app->DerEltSelect = Fncts::GetItemMoT_f(f, false);
    FichActuel = Fncts::GetItemMoT_f(f, false);
    DerDossSauv = Fncts::ItemParent(f);

    const PrepListeRRGuard placeholders(*this, n, true);

    bool sain = ThEncodSrc.isValidData(TexteFichier.bytes);
    QString v = sain ? ReEncLFtexte(TexteFichier, n)
                     : ReEncLFtexte(Fncts::NettoiBadEncod(TexteFichier, ThEncodSrc), n);
    if (!ThEncodSrc.canEncode(v)) {
        v = Fncts::NettoiBadEncod(v, ThEncodSrc);
        sain = false;
    }
    if (sain) {
        try {
            const bool memeLigne = PopupEncodSrc->currentIndex() == PopupEncodDest->currentIndex();
            StTextModif->setText(Engine::MarqueModif(true, TexteFichier, v, memeLigne, ThEncodSrc));
        } catch (...) {
            sain = false;
        }
    }
    if (sain) {
        TextAreaFich->setPlainText(v);
    } else {
        Fncts::PlayT(x_Pouet::Pouet(), true);
        TextAreaFich->setPlainText(v);
        StTextModif->setText(Engine::MarqueInvalide());
    }
    if (TextAreaFich->font().family() != TextAreaFichFont) {
        QFont font = TextAreaFich->font();
        font.setFamily(TextAreaFichFont);
        TextAreaFich->setFont(font);
    }
}

void WinMain::ActSauvF() {
    if (EncodEnCours) {
        DemandeArretBatch();
        return;
    }

    const int n = int(ThLBoxDrap.size()) - 1;
    QString s;
    QString attendue;
    {
        const PrepListeRRGuard placeholders(*this, n, true);
        if (ThEncodSrc.isValidData(TexteFichier.bytes)) {
            s = ReEncLFtexte(TexteFichier, n);
            const bool memeLigne = PopupEncodSrc->currentIndex() == PopupEncodDest->currentIndex();
            attendue = Engine::MarqueModif(true, TexteFichier, s, memeLigne, ThEncodSrc);
        } else {
            s = ReEncLFtexte(Fncts::NettoiBadEncod(TexteFichier, ThEncodSrc), n);
            attendue = Engine::MarqueInvalide();
        }
        const QString montree = StTextModif->text();
        if (montree != attendue) {
            Plat::messageBox(QStringLiteral("Error ! Please contact the authors, ActSauvF\nStTextModif is '") +
                             montree + QStringLiteral("' and should be '") + attendue + QStringLiteral("'"));
            StTextModif->setText(attendue);
        }
    }

    if (attendue == Engine::MarqueEgal()) {
        Fncts::BeepNbT(1);
        const int r = Fncts::MyDialogBox(Localisation::Txt_FichPasModif(), QString(), Localisation::Btn_NePasEnreg(),
                                         Localisation::Btn_Enreg(), QString(), 0, this, true);
        if (r != 2) return;
    }

    QString nom = QStringLiteral("ReEncod.txt");
    if (Fncts::PasNil_Existe_Alias(FichActuel, true)) {
        const QString name = Fncts::ItemNom(FichActuel);
        nom = name.left(name.size() - Fncts::S_Extension_f(FichActuel, true).size()) + QStringLiteral(".txt");
    }
    const QString cible = Fncts::MyDialogSave(DerDossSauv, Localisation::Txt_SelectDossSauv(), FileTypes::Text(FileTypes::QueText()),
                                              nom, nullptr, true);
    if (cible.isEmpty()) return;
    DerDossSauv = Fncts::ItemParent(cible);

    // The engine replaces the target whole through a temporary file, so nothing is deleted
    // first: a failed write leaves the old file as it was.
    if (Fncts::ItemExiste(cible) && !remplacable(cible)) {
        Fncts::BeepNbT(1);
        Fncts::MyDialogBox(Localisation::Txt_Rempl_Imposs(), QString(), Localisation::Btn_Ok(), QString(), QString(), 1,
                           this, true);
        return;
    }
    // A file that had text never gets an empty one: that is a failed write, as in a batch.
    if (Engine::emptiesFile(TexteFichier, s) || SauvFichier(cible, s)) {
        Fncts::BeepNbT(1);
        Fncts::MyDialogBox(Localisation::Txt_ErreurEcritFich(), QString(), Localisation::Btn_Ok(), QString(),
                           QString(), 1, this, true);
    }
}
