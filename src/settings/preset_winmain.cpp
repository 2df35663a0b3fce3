// The eight presets on the main window: switching, storing, the report of a load and the
// preset popup.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/app.h"
#include "app/fncts.h"
#include "app/fncts_text.h"
#include "app/localisation.h"
#include "mainwindow/winmain.h"
#include "platform/seams.h"
#include "rules/placeholders.h"
#include "settings/preset.h"

namespace {

const QString kEol = QStringLiteral("\r\n");

void rapportInterne(const QString& detail) {
    Plat::messageBox(QStringLiteral("Error ! Please contact the authors.") + kEol + detail);
}

Presets::Screen lireEcran(const WinMain& w) {
    Presets::Screen s;
    s.casseSbl = w.CheckBoxCasseSbl->isChecked();
    s.popEoF = w.PopupEoF->currentIndex();
    s.txtEoF = w.TextFieldTxtEoF->text();
    s.txtTab = w.TextFieldTxtTab->text();
    s.encodSrc = w.PopupEncodSrc->currentIndex();
    s.encodDest = w.PopupEncodDest->currentIndex();
    s.drap = w.ThLBoxDrap;
    s.rech = w.ThLBoxRech;
    s.repl = w.ThLBoxRepl;
    return s;
}

QString purge(const QString& text) {
    return Fncts::PurgeTexte(text, -1, QStringLiteral("\t"), QString(), false, true);
}

// The field's handler must hold the loaded text as its last accepted one, and a text the
// field already shows raises no change event of its own.
void poserMarqueur(QLineEdit* field, const QString& text, void (WinMain::*handler)(), WinMain* w) {
    if (field->text() == text) (w->*handler)();
    else field->setText(text);
}

// The preset arrays are made with their eight entries; whoever replaces one must not make a
// store write out of bounds.
void ecrireEntree(QStringList& list, int k, const QString& text) {
    if (list.size() < Presets::kCount) list.resize(Presets::kCount);
    list[k] = text;
}

}  // namespace

int WinMain::ChangeNoReglage(int k) {
    // The popup offers 0..7 only; anything else still leaves a usable screen.
    k = qBound(0, k, Presets::kCount - 1);
    // The controls set below must raise no settings reaction, whoever calls. A flag found
    // False stays as the load leaves it: the placeholder alert may set it on the way.
    struct Silence {
        bool avant = Fncts::AinitProg.exchange(false);
        ~Silence() {
            if (avant) Fncts::AinitProg = true;
        }
    } silence;
    if (MemNo != -1) {
        ChangeNoReglMem(MemNo);
        if (Plat::altKey() && k != MemNo) {
            const QString t = Localisation::Txt_RemplReglPar();
            const QString message = Fncts::FracTexte(t, 1) + QString::number(MemNo + 1) + Fncts::FracTexte(t, 2) +
                                    QString::number(k + 1) + Fncts::FracTexte(t, 3);
            if (Fncts::MyDialogBox(message, QString(), Localisation::Btn_Oui(), Localisation::Btn_Non(), QString(), 0,
                                   this, true) == 1) {
                ecrireEntree(TabListDrap, k, TabListDrap.value(MemNo));
                ecrireEntree(TabListRech, k, TabListRech.value(MemNo));
                ecrireEntree(TabListRepl, k, TabListRepl.value(MemNo));
            }
        }
    }
    MemNo = k;

    const Presets::Reglage texts{TabListDrap.value(k), TabListRech.value(k), TabListRepl.value(k)};
    const Presets::Loaded lu =
        Presets::parsePreset(texts, lireEcran(*this), int(App::instance()->EncodFich.size()) - 1);
    for (const QString& detail : lu.reports) rapportInterne(detail);
    int code = lu.code;
    const Presets::Screen& s = lu.screen;

    CheckBoxCasseSbl->setChecked(s.casseSbl);
    PopupEoF->setCurrentIndex(s.popEoF);
    PopupEncodSrc->setCurrentIndex(s.encodSrc);
    PopupEncodDest->setCurrentIndex(s.encodDest);
    ThLBoxDrap = s.drap;
    ThLBoxRech = s.rech;
    ThLBoxRepl = s.repl;

    QString eof = purge(s.txtEoF);
    QString tab = purge(s.txtTab);
    if (eof.isEmpty() || tab.isEmpty() || eof.compare(tab, Qt::CaseInsensitive) == 0) {
        eof = Rules::kDefaultEoFPlaceholder;
        tab = Rules::kDefaultTabPlaceholder;
    }
    poserMarqueur(TextFieldTxtEoF, eof, &WinMain::TextFieldTxtEoF_TextChanged, this);
    poserMarqueur(TextFieldTxtTab, tab, &WinMain::TextFieldTxtTab_TextChanged, this);

    int n = int(ThLBoxDrap.size()) - 1;
    if (VerifListeRR(n, false)) code += Presets::kCodeEmptyRemoved;
    n = int(ThLBoxDrap.size()) - 1;
    AffListeRR(n);
    ChangeConfig(n, true, true, false);
    TextAreaFich->setFocus();
    return code;
}

void WinMain::ChangeNoReglErr(int code) {
    QString message;
    switch (code) {
        case 0:
            return;
        case Presets::kCodeCut:
            message = Localisation::Txt_ErreurListeRR();
            break;
        case Presets::kCodeEmptyRemoved:
            message = Localisation::Txt_AlerteListeRR();
            break;
        case Presets::kCodeCut + Presets::kCodeEmptyRemoved:
            message = Localisation::Txt_ErreurListeRR() + kEol + QStringLiteral(" ") + kEol +
                      Localisation::Txt_AlerteListeRR();
            break;
        default:
            rapportInterne(QStringLiteral("ChangeNoReglErr, RetErr = ") + QString::number(code));
            return;
    }
    Fncts::BeepNbT(1);
    Fncts::MyDialogBox(message, QString(), Localisation::Btn_Ok(), QString(), QString(), 0, this, true);
}

void WinMain::ChangeNoReglMem(int k) {
    if (k < 0 || k >= Presets::kCount) return;  // no preset to store into
    const Presets::Stored stored = Presets::formatPreset(lireEcran(*this));
    for (const QString& detail : stored.reports) rapportInterne(detail);
    ecrireEntree(TabListDrap, k, stored.reglage.drap);
    ecrireEntree(TabListRech, k, stored.reglage.rech);
    ecrireEntree(TabListRepl, k, stored.reglage.repl);
}

void WinMain::PopupNoRegl_SelectionChanged() {
    if (!Fncts::AinitProg) return;
    Fncts::AinitProg = false;
    // The settings handlers must come back even when the load fails on the way.
    struct Reprise {
        ~Reprise() { Fncts::AinitProg = true; }
    } reprise;
    const int code = ChangeNoReglage(PopupNoRegl->currentIndex());
    ChangeNoReglErr(code);
}
