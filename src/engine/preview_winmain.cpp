// The single-file road of the main window: open and preview a file with its change mark,
// and save the converted text under a new name.
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <unistd.h>

#include "app/app.h"
#include "app/filetypes.h"
#include "app/fncts.h"
#include "app/localisation.h"
#include "app/paths.h"
#include "engine/nettoibadencod.h"
#include "engine/preview.h"
#include "engine/preview_display.h"
#include "mainwindow/winmain.h"
#include "menus/menubar1.h"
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
    const PrepListeRRGuard placeholders(*this, n, true);
    LancerOuverture(f, n);
}

namespace {

// A file or text up to this size is worked out at once, in the caller's turn (a few
// milliseconds); a bigger one on the preview's own thread, the window staying usable.
constexpr qint64 kApercuDirect = 1024 * 1024;

}  // namespace

void WinMain::LancerOuverture(const QString& f, int n) {
    App* app = App::instance();
    // The worker gets copies: the snapshot as it is now, placeholders substituted.
    const InterfaceTh th = *this;
    const bool memeLigne = PopupEncodSrc->currentIndex() == PopupEncodDest->currentIndex();
    Engine::FileDates dates;
    dates.created = app->DateCreat;
    dates.modified = app->DateModif;
    dates.mtime = app->DateModifExacte;
    auto appliquer = [this, f](Engine::PreviewText p) {
        OuvertureEnCours_.clear();
        if (p.readFailed) {
            EchecLectApercu();
            return;
        }
        App* a = App::instance();
        TexteFichier = std::move(p.read);
        a->DateCreat = p.dates.created;
        a->DateModif = p.dates.modified;
        a->DateModifExacte = p.dates.mtime;
        StTextEcrire(Fncts::S_AbsPath_f(f, true));
        a->DerEltSelect = Fncts::GetItemMoT_f(f, false);
        FichActuel = Fncts::GetItemMoT_f(f, false);
        DerDossSauv = Fncts::ItemParent(f);
        MontrerApercu(p, true);
    };
    if (QFileInfo(f).size() <= kApercuDirect) {
        appliquer(Engine::previewFile(f, th, n, memeLigne, dates));
        return;
    }
    OuvertureEnCours_ = f;
    RetenirSauvFich();
    apercu()->compute([=] { return Engine::previewFile(f, th, n, memeLigne, dates); }, appliquer);
}

void WinMain::RafraichirApercu(int n) {
    // A file still being opened is opened again with the new settings: the text last read
    // is not its text.
    if (!OuvertureEnCours_.isEmpty() && apercu()->computing()) {
        LancerOuverture(OuvertureEnCours_, n);
        return;
    }
    const InterfaceTh th = *this;
    const bool memeLigne = PopupEncodSrc->currentIndex() == PopupEncodDest->currentIndex();
    auto appliquer = [this](Engine::PreviewText p) {
        if (p.readFailed) {
            EchecLectApercu();
            return;
        }
        MontrerApercu(p, false);
    };
    if (TexteFichier.bytes.size() <= kApercuDirect) {
        appliquer(Engine::previewText(TexteFichier, th, n, memeLigne));
        return;
    }
    RetenirSauvFich();
    const EncText texte = TexteFichier;
    apercu()->compute([=] { return Engine::previewText(texte, th, n, memeLigne); }, appliquer);
}

void WinMain::MontrerApercu(const Engine::PreviewText& p, bool ouverture) {
    // The sounds in the order the conversion meets them: the cleaning that fails, the missing
    // converter, then the text that is not valid, heard to its end before it is shown. A text
    // the destination cannot hold is shown whole: its mark says it, and the save explains it.
    if (p.cleaningFailed) Fncts::BeepNbT(3);
    if (p.noConverter) Fncts::PlayT(x_Pouet::Pouet(), true);
    const bool invalide = p.mark == Engine::MarqueInvalide() && !p.unwritable;
    if (invalide) Fncts::PlayT(x_Pouet::Pouet(), true);
    AffApercu(p.shown);  // the first screen now, the save free; the rest goes on filling
    if (!invalide || ouverture) {
        // Opening compares the font name exactly; a settings change ignores letter case.
        const QString famille = TextAreaFich->font().family();
        const bool autre = ouverture ? famille != TextAreaFichFont
                                     : famille.compare(TextAreaFichFont, Qt::CaseInsensitive) != 0;
        if (autre) {
            QFont font = TextAreaFich->font();
            font.setFamily(TextAreaFichFont);
            TextAreaFich->setFont(font);
        }
    }
    StTextModif->setText(p.mark);
}

void WinMain::EchecLectApercu() {
    Fncts::BeepNbT(1);
    Fncts::MyDialogBox(Localisation::Txt_ErreurLectFich(), QString(), Localisation::Btn_Ok(), QString(), QString(), 1,
                       this, true);
    OublierFichier(EncText{QByteArray(), ThEncodSrc});
    AffApercu(QString());
    StTextEcrire(Localisation::Txt_Attente());
}

void WinMain::OublierFichier(const EncText& vide) {
    TexteFichier = vide;
    FichActuel.clear();
    DerDossSauv.clear();
    // The mark of the empty preview, as before the first file: no rule finds anything in an
    // empty text, so it is always unchanged.
    StTextModif->setText(Engine::MarqueEgal());
}

PreviewDisplay* WinMain::apercu() {
    if (!Apercu_) Apercu_ = new PreviewDisplay(TextAreaFich, this);
    return Apercu_;
}

void WinMain::AffApercu(const QString& text) {
    OuvertureEnCours_.clear();
    apercu()->show(text);
    // The text shown is a whole conversion, and its first screen is in the area: a save
    // works it out again from the text read, never from the area, so it need not wait for
    // the rest.
    LibererSauvFich();
}

void WinMain::RetenirSauvFich() {
    if (SauvFichRetenu_) return;
    SauvFichVoulu_ = PushButtSauvFich->isEnabled();
    SauvFichRetenu_ = true;
    PushButtSauvFich->setEnabled(false);
    if (QAction* item = MenuBar1::Item(QStringLiteral("FichierSauvFich"))) item->setEnabled(false);
}

void WinMain::LibererSauvFich() {
    if (!SauvFichRetenu_) return;
    SauvFichRetenu_ = false;
    PushButtSauvFich->setEnabled(SauvFichVoulu_);
    // What a selection of the menu bar would give it now.
    if (QAction* item = MenuBar1::Item(QStringLiteral("FichierSauvFich"))) item->setEnabled(Fncts::DrapMenu);
}

bool WinMain::ApercuEnCours() const { return Apercu_ && (Apercu_->computing() || Apercu_->feeding()); }

void WinMain::EnableSauvFich(bool enabled) {
    if (SauvFichRetenu_) SauvFichVoulu_ = enabled;
    else PushButtSauvFich->setEnabled(enabled);
}

void WinMain::ActSauvF() {
    if (EncodEnCours) {
        DemandeArretBatch();
        return;
    }
    // A preview still being worked out (a big file): the text read and the mark shown are
    // not yet those of the settings. The button and the menu item wait meanwhile; this is
    // for a save that comes another way.
    if (apercu()->computing()) {
        Fncts::BeepNbT(1);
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
            attendue = Engine::MarqueModif(true, TexteFichier, s, memeLigne, *this, n);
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
    const bool vide = Engine::emptiesFile(TexteFichier, s);
    if (vide || SauvFichier(cible, s)) {
        // A character the destination cannot hold: which one, and on which line.
        const bool carac = !vide && EchecEcritLigne > 0;
        Fncts::BeepNbT(1);
        Fncts::MyDialogBox(carac ? Localisation::Txt_ErreurEncodFich() : Localisation::Txt_ErreurEcritFich(),
                           carac ? Engine::unwritableText(EchecEcritCarac, EchecEcritLigne) : QString(),
                           Localisation::Btn_Ok(), QString(), QString(), 1, this, true);
    }
}
