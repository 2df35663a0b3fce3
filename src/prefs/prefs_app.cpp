// The data folder, and the reading and writing of the preferences file.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QStandardPaths>

#include "app/app.h"
#include "app/fncts.h"
#include "app/paths.h"
#include "engine/nettoibadencod.h"
#include "mainwindow/fncts_ui.h"
#include "mainwindow/winmain.h"
#include "platform/filereplace.h"
#include "platform/seams.h"
#include "prefs/dossierpref.h"
#include "prefs/prefsfile.h"

namespace {

QString g_dossierAppDataTest;

TextEncoding encodageApp() { return Fncts::DefAppEncod.isNull() ? TextEncoding::utf8() : Fncts::DefAppEncod; }

QString fichierPrefs() { return Fncts::DossierPref + QLatin1Char('/') + Prefs::kFileName; }

// The menu bar's height above the content area, found as the window's layout finds it, so
// that a stored content size gives back the same content size.
int hauteurBarre(WinMain* w) {
    QLayout* l = w->layout();
    QWidget* b = l ? l->menuBar() : nullptr;
    if (!b) return 0;
    const int h = b->heightForWidth(w->width());
    return h < 0 ? b->sizeHint().height() : h;
}

// Reads the whole file; false on a failure, with the lines completed before it in bytes. A
// file over the size limit fails before anything is read, and so does one that grows past
// it while it is read.
bool lireOctets(const QString& path, QByteArray& bytes) {
    // Only a regular file is read as text.
    if (!QFileInfo(path).isFile()) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    if (f.size() > Prefs::kMaxFileBytes) return false;
    constexpr qint64 kBloc = 1 << 20;
    for (;;) {
        const QByteArray bloc = f.read(qMin(kBloc, Prefs::kMaxFileBytes + 1 - bytes.size()));
        if (bloc.isEmpty()) return f.error() == QFileDevice::NoError && f.atEnd();
        bytes.append(bloc);
        if (bytes.size() > Prefs::kMaxFileBytes) {
            bytes.clear();
            return false;
        }
    }
}

}  // namespace

namespace Fncts {

QString DossierAppData() {
    const QString base = !g_dossierAppDataTest.isEmpty()
                             ? g_dossierAppDataTest
                             : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The platform's folder need not exist yet on a fresh account.
    if (!base.isEmpty() && !QFileInfo(base).exists()) QDir().mkpath(base);
    return base;
}

void setDossierAppDataTest(const QString& folder) { g_dossierAppDataTest = folder; }

bool DefDossAppDataPref() {
    // A creation that fails is the failure the routine reports itself (three beeps and the
    // internal message): Qt says so with a false answer where an exception would be raised.
    struct CreationRatee {};
    try {
        const QString appData = DossierAppData();
        if (!PasNil_Existe_Alias(appData, true)) {
            DossierPref.clear();
            return false;
        }
        DossierPref = QDir(appData).filePath(kNomDossData);
        if (!QFileInfo(DossierPref).exists()) {
            // The preferences folder is the application-data folder on this platform.
            const QString prefsFolder = DossierAppData();
            if (PasNil_Existe_Alias(prefsFolder, true)) {
                const QString ancien = QDir(prefsFolder).filePath(kNomDossAncien);
                // The entry itself is renamed where it lies (a shortcut stays a shortcut); an
                // existing entry under the new name is never replaced.
                if (QFileInfo(ancien).exists()) QDir(prefsFolder).rename(kNomDossAncien, kNomDossData);
            }
            if (!QFileInfo(DossierPref).exists()) {
                const bool cree = QDir().mkdir(DossierPref);
                // Made meanwhile by someone else: the folder is there all the same.
                if (!cree && !QFileInfo(DossierPref).exists()) throw CreationRatee{};
                if (!QFileInfo(DossierPref).exists()) DossierPref.clear();
            }
        }
        return PasNil_Existe_Alias(DossierPref, true);
    } catch (...) {
        BeepNbT(3);
        Plat::messageBox(QStringLiteral(
            "Error ! Please contact the authors.\nDefDossAppDataPref, problem while creating Preferences folder!"));
        return false;
    }
}

}  // namespace Fncts

bool App::PrefsCharger() {
    // ---- Reading
    bool aucune = true;
    DrapPrefsIllisibles = false;
    QStringList lignes;
    const QString fichier = fichierPrefs();
    if (!Fncts::DossierPref.isEmpty() && QFileInfo(fichier).exists()) {
        bool echec = false;
        QList<QByteArray> brutes;
        try {
            QByteArray octets;
            echec = !lireOctets(fichier, octets);
            brutes = Prefs::splitLines(octets, !echec);
        } catch (...) {
            echec = true;
        }
        const TextEncoding enc = encodageApp();
        for (qsizetype i = 0; i < brutes.size(); ++i) {
            QByteArray ligne = brutes.at(i);
            // A signature left by a text editor would hide the first key.
            if (i == 0 && ligne.startsWith("\xEF\xBB\xBF")) ligne.remove(0, 3);
            if (!enc.isValidData(ligne)) ligne = Fncts::NettoiBadEncod(ligne, enc);
            lignes.append(QString::fromUtf8(ligne));
        }
        DrapPrefsIllisibles = echec;
        if (echec) {
            Fncts::BeepNbT(3);
            Plat::messageBox(QStringLiteral("Error ! Please contact the authors.\nPrefsCharger, problem while reading file!"));
        } else {
            aucune = false;
        }
    }
    const Prefs::Read lu = Prefs::parse(lignes);

    // ---- Help tags, before any window shows its own
    Fncts::AffHelpTag = lu.affHelpTag;
    WinMain* const w = WinMain::existing();
    Fncts::CtrlFenetrOuv(w ? QList<QWidget*>{w} : QList<QWidget*>{});

    // ---- Defaults, then what the file gives
    DateDerLaunch = lu.dateLaunch.value_or(Fncts::MemeDate(DateDuJour));
    DejaDonne = lu.dejaDonne.value_or(false);
    AutoCheckUpdt = lu.autoCheckUpdt.value_or(false);
    DrapAlertBatch = lu.alertBatch.value_or(true);
    DrapVrifListRR = lu.vrifListRR.value_or(true);
    DrapNomEncod = lu.nomEncod.value_or(true);
    DrapFichTypeAccept = lu.fichTypeAccept.value_or(false);
    if (lu.derElt) DerEltSelect = Fncts::S_GetFitemAbsPath(*lu.derElt, false);
    if (lu.fichListRR) FichListRR = Fncts::S_GetFitemAbsPath(*lu.fichListRR, true);

    if (w) {
        // A row the popup does not have keeps the row it shows: the opening needs a preset.
        const auto choisir = [](QComboBox* popup, const std::optional<int>& row) {
            if (row && *row >= 0 && *row < popup->count()) popup->setCurrentIndex(*row);
        };
        choisir(w->PopupTailleTextEdField, lu.tailleEdField);
        choisir(w->PopupTailleTextListe, lu.tailleListe);
        if (lu.conservDates) w->CheckBoxConservDates->setChecked(*lu.conservDates);
        if (lu.rechRempl) w->CheckBoxRechRempl->setChecked(*lu.rechRempl);
        choisir(w->PopupNoRegl, lu.noListeRR);
        for (int k = 0; k < Prefs::kPresets; ++k) {
            if (w->TabListDrap.size() <= k) w->TabListDrap.resize(Prefs::kPresets);
            if (w->TabListRech.size() <= k) w->TabListRech.resize(Prefs::kPresets);
            if (w->TabListRepl.size() <= k) w->TabListRepl.resize(Prefs::kPresets);
            if (lu.drap[k]) w->TabListDrap[k] = *lu.drap[k];
            if (lu.rech[k]) w->TabListRech[k] = *lu.rech[k];
            if (lu.repl[k]) w->TabListRepl[k] = *lu.repl[k];
        }
    }

    // ---- After all lines
    DefVolSon(lu.volume.value_or(-1), true);
    if (w) {
        std::array<int, 4> r = lu.fenetre.value_or(std::array<int, 4>{-1, -1, 0, 0});
        const QSize ecran = Plat::screenSize();
        if (!Prefs::rectangleOk(r, w->contentArea()->minimumWidth(), w->contentArea()->minimumHeight(), ecran.width(),
                                ecran.height()))
            r = {20, 60, 700, 640};
        // The stored size is the content area's; the menu bar comes on top of it.
        w->setGeometry(r[0], r[1], r[2], r[3] + hauteurBarre(w));

        bool vide = true;
        for (int k = 0; k < Prefs::kPresets && vide; ++k)
            vide = w->TabListDrap.at(k).isEmpty() && w->TabListRech.at(k).isEmpty() && w->TabListRepl.at(k).isEmpty();
        if (vide) {
            const Prefs::Example e = Prefs::examplePreset();
            w->TabListDrap[0] = e.drap;
            w->TabListRech[0] = e.rech;
            w->TabListRepl[0] = e.repl;
        }
    }
    return aucune;
}

void App::PrefsSauver() {
    if (!Fncts::PasNil_Existe_Alias(Fncts::DossierPref, true)) return;
    // A file the start could not read may hold what the user wants kept: it stays as it is,
    // and the failure was reported then.
    if (DrapPrefsIllisibles) return;
    const QString fichier = fichierPrefs();

    Prefs::Values v;
    v.dateLaunch = DateDuJour;
    v.dejaDonne = DejaDonne;
    v.autoCheckUpdt = AutoCheckUpdt;
    v.affHelpTag = Fncts::AffHelpTag;
    v.volume = DefVolSon(-1, false);
    v.alertBatch = DrapAlertBatch;
    v.vrifListRR = DrapVrifListRR;
    v.nomEncod = DrapNomEncod;
    v.fichTypeAccept = DrapFichTypeAccept;
    v.derElt = DerEltSelect.isEmpty() ? QString() : Fncts::S_AbsPath_f(DerEltSelect, true);
    v.fichListRR = Fncts::PasNil_Existe_Alias(FichListRR, false) ? Fncts::S_AbsPath_f(FichListRR, true) : QString();
    if (WinMain* w = WinMain::existing()) {
        if (w->isMinimized()) w->showNormal();
        const QRect g = w->geometry();
        v.fenetre = {g.x(), g.y(), w->contentArea()->width(), w->contentArea()->height()};
        v.tailleEdField = w->PopupTailleTextEdField->currentIndex();
        v.tailleListe = w->PopupTailleTextListe->currentIndex();
        v.conservDates = w->CheckBoxConservDates->isChecked();
        v.conservTypCre = w->CheckBoxConservTypCre->isChecked();
        v.rechRempl = w->CheckBoxRechRempl->isChecked();
        v.noListeRR = w->PopupNoRegl->currentIndex();
        for (int k = 0; k < Prefs::kPresets; ++k) {
            v.drap[k] = w->TabListDrap.value(k);
            v.rech[k] = w->TabListRech.value(k);
            v.repl[k] = w->TabListRepl.value(k);
        }
    }
    const QByteArray octets = Prefs::format(v).toUtf8();

    bool ok = false;
    try {
        // Replaced whole, as every file the program writes: a failure leaves the old one.
        // Presets too large for the reader to take back are such a failure.
        ok = octets.size() <= Prefs::kMaxFileBytes && FileReplace::writeWhole(fichier, octets);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        Fncts::BeepNbT(3);
        Plat::messageBox(QStringLiteral("Error ! Please contact the authors.\nPrefsSauver, problem while writing file!"));
    }
}
