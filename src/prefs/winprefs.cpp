/*
 * Builds the modal preferences dialog, fills it from App and Fncts, and writes the choices back
 * when OK is pressed. The constructor creates the controls and then runs the opening handlers;
 * ShowModal blocks until the dialog closes. Both buttons clear DrapMovableModal and call Close,
 * which leads through closeEvent to Event_CancelClosing; while that flag is set, a close is
 * refused. Opening turns Fncts::DrapMenu off and an accepted close restores it, after which the
 * instance deletes itself, so a pointer to it must not be kept.
 */
#include "prefs/winprefs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/fncts.h"
#include "app/localisation.h"
#include "mainwindow/fncts_ui.h"
#include "mainwindow/labblockui.h"
#include "mainwindow/winmain.h"
#include "platform/seams.h"
#include "rules/listboxcells.h"

namespace {

WinPrefs* g_prefs = nullptr;

std::function<void(WinPrefs*)>& crochet() {
    static std::function<void(WinPrefs*)> f;
    return f;
}

constexpr int kLargeur = 440;
constexpr int kHauteur = 319;

// A handler's exception is reported here and goes no further than the event that raised it.
template <typename F>
auto garde(F f) {
    // The lambda takes and drops whatever arguments a signal sends, so one wrapper fits
    // clicked(bool) and valueChanged(int) alike. It holds a copy of f; a handler that captures
    // locals by reference must be run at once, as closeEvent does.
    return [f](auto&&...) { Fncts::Guarded("WinPrefs", f); };
}

QPalette texteNoir(QWidget* w) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x00));
    return pal;
}

}  // namespace

QStringList WinPrefs::MemRctCtrlNomHlpTgTxt;

WinPrefs* WinPrefs::instance() {
    if (!g_prefs) g_prefs = new WinPrefs();
    return g_prefs;
}

WinPrefs* WinPrefs::existing() { return g_prefs; }

// The order matters: the opening handlers use the controls. g_prefs is set only after this
// constructor returns, so code run from here gets null from existing() and must not call
// instance(), which would build a second dialog.
WinPrefs::WinPrefs(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("WinPrefs"));
    Layout();
    CreateControls();
    // The controls' opening, then the window's.
    static_cast<::LabBlockUI*>(LabBlockUI.at(0))->Opening();
    Event_Opening();
}

WinPrefs::~WinPrefs() {
    // The deletion is deferred, so by now g_prefs may already point to a newer dialog, which must
    // stay registered.
    if (g_prefs == this) g_prefs = nullptr;
}

void WinPrefs::setTestHook(std::function<void(WinPrefs*)> hook) { crochet() = std::move(hook); }

void WinPrefs::ShowModal() {
    if (Plat::testMode()) {
        // exec blocks, so the hook is queued first and runs from the dialog's own event loop. The
        // hook may close the dialog: the QPointer covers its deletion, and DrapMovableModal is
        // still true only if no button has ended it.
        QPointer<WinPrefs> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && crochet()) crochet()(self);
            if (self && self->DrapMovableModal) self->PushButtAnnuler_Pressed();
        });
    }
    exec();
}

bool WinPrefs::Close() { return close(); }

void WinPrefs::Layout() {
    setWindowTitle(Localisation::WinPref_Title());
    // A movable modal dialog of fixed size, without any button in its title bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kLargeur, kHauteur);
}

void WinPrefs::CreateControls() { CreateControls0(); }

void WinPrefs::CreateControls0() {
    const auto nommer = [](QWidget* w, const char* nom, int left, int top, int width, int height) {
        w->setObjectName(QString::fromLatin1(nom));
        w->setGeometry(left, top, width, height);
    };

    PushButtOk = new QPushButton(Localisation::Btn_Ok(), this);
    nommer(PushButtOk, "PushButtOk", 351, 279, 69, 20);
    PushButtOk->setAutoDefault(false);
    PushButtOk->setDefault(true);
    connect(PushButtOk, &QPushButton::clicked, this, garde([this] { PushButtOk_Pressed(); }));

    PushButtAnnuler = new QPushButton(Localisation::Btn_Annuler(), this);
    nommer(PushButtAnnuler, "PushButtAnnuler", 239, 279, 100, 20);
    // An auto-default button becomes the default while it has the focus; with this off, Enter
    // keeps meaning OK even when Cancel is focused.
    PushButtAnnuler->setAutoDefault(false);
    connect(PushButtAnnuler, &QPushButton::clicked, this, garde([this] { PushButtAnnuler_Pressed(); }));

    CheckBoxFileType = new QCheckBox(Localisation::ChBoxFileType(), this);
    CheckBoxFileType->setToolTip(Localisation::ChBoxFileType_HT());
    nommer(CheckBoxFileType, "CheckBoxFileType", 20, 110, 400, 20);

    StTextPref1 = new QLabel(this);
    StTextPref1->setTextFormat(Qt::PlainText);
    StTextPref1->setText(Localisation::StaticTextPref1());
    StTextPref1->setPalette(texteNoir(StTextPref1));
    nommer(StTextPref1, "StTextPref1", 40, 130, 380, 26);
    QFont petite = StTextPref1->font();
    petite.setPointSize(10);
    StTextPref1->setFont(petite);
    StTextPref1->setWordWrap(true);

    CheckBoxAutoUpdt = new QCheckBox(Localisation::Pref_ChBoxAutoUpdt(), this);
    nommer(CheckBoxAutoUpdt, "CheckBoxAutoUpdt", 20, 202, 400, 20);

    CheckBoxAlertBatch = new QCheckBox(Localisation::ChBoxAlertBatch(), this);
    CheckBoxAlertBatch->setToolTip(Localisation::ChBoxAlertBatch_HT());
    nommer(CheckBoxAlertBatch, "CheckBoxAlertBatch", 20, 14, 400, 20);

    CheckBoxVrifListRR = new QCheckBox(Localisation::ChBoxVrifListeRR(), this);
    nommer(CheckBoxVrifListRR, "CheckBoxVrifListRR", 20, 46, 400, 20);

    // The member of the same name hides the class here, hence the leading colons.
    auto* label = new ::LabBlockUI(this);
    label->onOpening = [this](QLabel* l) { LabBlockUI_Opening(l); };
    LabBlockUI = {label};

    CheckBoxAffHlpTg = new QCheckBox(Localisation::ChBoxAffHlpTg(), this);
    nommer(CheckBoxAffHlpTg, "CheckBoxAffHlpTg", 20, 234, 400, 20);
    connect(CheckBoxAffHlpTg, &QCheckBox::toggled, this, garde([this] { CheckBoxAffHlpTg_ValueChanged(); }));

    StTextVolume = new QLabel(this);
    StTextVolume->setTextFormat(Qt::PlainText);
    StTextVolume->setText(Localisation::StText_VolSfx());
    StTextVolume->setPalette(texteNoir(StTextVolume));
    nommer(StTextVolume, "StTextVolume", 140, 170, 130, 20);
    StTextVolume->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    SliderVol = new QSlider(Qt::Horizontal, this);
    nommer(SliderVol, "SliderVol", 280, 170, 140, 23);
    SliderVol->setRange(0, 100);
    SliderVol->setSingleStep(1);
    SliderVol->setPageStep(20);
    // Set before the signal is connected, so the tool tip is written by hand below. It also covers
    // an opening volume of 80, for which setValue changes nothing and emits no signal.
    SliderVol->setValue(80);
    SliderVol->setTickPosition(QSlider::NoTicks);
    SliderVol->setTracking(true);
    SliderVol->setToolTip(QStringLiteral("80"));
    connect(SliderVol, &QSlider::valueChanged, this, garde([this] { SliderVol_ValueChanged(); }));

    CheckBoxNomEncod = new QCheckBox(Localisation::ChBoxNomEncod(), this);
    nommer(CheckBoxNomEncod, "CheckBoxNomEncod", 20, 78, 400, 20);

    // Focus order by tab index; the labels take no focus.
    const QList<QWidget*> ordre{CheckBoxAlertBatch, CheckBoxVrifListRR, CheckBoxFileType, CheckBoxAutoUpdt,
                                PushButtAnnuler,    PushButtOk,         CheckBoxAffHlpTg, SliderVol,
                                CheckBoxNomEncod};
    for (qsizetype i = 1; i < ordre.size(); ++i) setTabOrder(ordre.at(i - 1), ordre.at(i));

    // The note's design height holds its lines only in the design's font: it takes what this
    // platform's font needs, and what lies under it, the dialog's bottom included, moves down.
    const int ecart = Fncts::HauteurTexte(StTextPref1) - StTextPref1->height();
    if (ecart > 0) {
        // Taken before the note is resized: 130 + 26 - 1 = 155. If the text needs 39 pixels, ecart
        // is 13: the volume row moves from 170 to 183, the buttons from 279 to 292, and the dialog
        // grows from 319 to 332. The note itself, at 130, stays.
        const int bas = StTextPref1->geometry().bottom();
        for (QWidget* c : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (c->y() > bas) c->move(c->x(), c->y() + ecart);
        }
        StTextPref1->resize(StTextPref1->width(), StTextPref1->height() + ecart);
        setFixedSize(kLargeur, kHauteur + ecart);
    }
}

void WinPrefs::Event_Opening() {
    Fncts::DecPosCtrl(this);

    // Over the main window, centred on it and kept within display 0 while it fits.
    if (WinMain* m = WinMain::existing()) {
        const QRect g = m->geometry();
        const int top = g.y() + 30;
        const double d = Plat::screenSize().width();
        // For a main window at left 20 and 700 wide, x is (700 - 440) / 2 + 20 = 150. The
        // right-hand limit is applied last, so on a display narrower than the dialog x turns
        // negative.
        double x = (m->width() - kLargeur) / 2.0 + g.x();
        x = std::max(0.0, x);
        x = std::min(x, d - kLargeur);
        setGeometry(int(std::trunc(x)), top, kLargeur, height());
    }

    DrapMovableModal = true;
    // The previous state is kept because the menus may already have been off. While DrapMenu is
    // false the main window refuses to close with a beep; Event_CancelClosing puts the saved value
    // back.
    DrapMenuTemp = Fncts::DrapMenu;
    Fncts::DrapMenu = false;

    App* const app = App::instance();
    if (app) {
        CheckBoxAlertBatch->setChecked(app->DrapAlertBatch);
        CheckBoxVrifListRR->setChecked(app->DrapVrifListRR);
        CheckBoxNomEncod->setChecked(app->DrapNomEncod);
        CheckBoxFileType->setChecked(app->DrapFichTypeAccept);
        SliderVol->setValue(app->DefVolSon(-1, false));
        CheckBoxAutoUpdt->setChecked(app->AutoCheckUpdt);
    }
    CheckBoxAffHlpTg->setChecked(Fncts::AffHelpTag);

    // Needed even after setChecked: the box starts unchecked, so a setting of false emits no
    // toggled signal and the preview handler does not run.
    AffMasqHelpTag(QString(), QString());
}

// Changes the settings in memory only; no file is written here. The flag is cleared last, just
// before Close, because the closing rule refuses while it is set.
void WinPrefs::PushButtOk_Pressed() {
    App* const app = App::instance();
    app->DrapAlertBatch = CheckBoxAlertBatch->isChecked();
    app->DrapVrifListRR = CheckBoxVrifListRR->isChecked();
    // The first rule's texts are rewritten only when the choice changes. The new value is stored
    // before the branch below reads it: on gives the encodings' internet names, off the texts
    // shown in the two popups.
    if (CheckBoxNomEncod->isChecked() != app->DrapNomEncod) {
        app->DrapNomEncod = CheckBoxNomEncod->isChecked();
        if (WinMain* w = WinMain::existing()) {
            QString src, dest;
            if (app->DrapNomEncod) {
                src = app->EncodFich.value(w->PopupEncodSrc->currentIndex()).internetName();
                dest = app->EncodFich.value(w->PopupEncodDest->currentIndex()).internetName();
            } else {
                src = w->PopupEncodSrc->currentText();
                dest = w->PopupEncodDest->currentText();
            }
            // Row 0 holds the encoding pair, source in column 1 and destination in column 2. An
            // empty table is left alone by setTextAt, as the two text lists are by their isEmpty
            // tests.
            RuleCells::setTextAt(w->ListBoxRechRempl, 0, 1, src);
            RuleCells::setTextAt(w->ListBoxRechRempl, 0, 2, dest);
            // The rule texts that conversions, presets and saved lists read follow the list.
            if (!w->ThLBoxRech.isEmpty()) w->ThLBoxRech[0] = src;
            if (!w->ThLBoxRepl.isEmpty()) w->ThLBoxRepl[0] = dest;
        }
    }
    app->DrapFichTypeAccept = CheckBoxFileType->isChecked();
    app->DefVolSon(SliderVol->value(), true);
    app->AutoCheckUpdt = CheckBoxAutoUpdt->isChecked();
    // The preview has put the setting back, so this compares with the value from before the dialog
    // and refreshes the main window only on a real change.
    if (CheckBoxAffHlpTg->isChecked() != Fncts::AffHelpTag) {
        Fncts::AffHelpTag = CheckBoxAffHlpTg->isChecked();
        if (WinMain* w = WinMain::existing()) w->AffMasqHelpTag(QString(), QString());
    }
    DrapMovableModal = false;
    Close();
}

// Nothing needs undoing: the controls' states were never copied out of the dialog.
void WinPrefs::PushButtAnnuler_Pressed() {
    DrapMovableModal = false;
    Close();
}

// Going through Cancel clears DrapMovableModal, so Escape passes the closing rule and
// Fncts::DrapMenu is restored.
void WinPrefs::reject() { garde([this] { PushButtAnnuler_Pressed(); })(); }

bool WinPrefs::IsEventImplemented(const QString& eventName) {
    return eventName == QLatin1String("Opening") || eventName == QLatin1String("CancelClosing") ||
           eventName == QLatin1String("Activated");
}

// Returns true to keep the dialog open. A close that came through neither button nor Escape finds
// the flag still set and gets only a beep.
bool WinPrefs::Event_CancelClosing(bool /*appQuitting*/) {
    if (DrapMovableModal) {
        Fncts::BeepNbT(1);
        return true;
    }
    Fncts::DrapMenu = DrapMenuTemp;
    Fncts::WAcrashWinClose(this);
    return false;
}

void WinPrefs::closeEvent(QCloseEvent* event) {
    // Starts as true so that a handler that throws before giving its answer leaves the dialog
    // open.
    bool garder = true;
    garde([&] { garder = Event_CancelClosing(false); })();
    if (garder) {
        event->ignore();
        return;
    }
    event->accept();
    // The instance ends with its showing: the next one is built from the design again.
    if (g_prefs == this) g_prefs = nullptr;
    // Ends the loop of exec. The result is Accepted after Cancel too, so it cannot tell the
    // buttons apart. Deletion is deferred because this event handler is still running on the
    // object.
    done(QDialog::Accepted);
    deleteLater();
}

void WinPrefs::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // This event comes on losing activation as well; only gaining it counts.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activated();
}

void WinPrefs::Event_Activated() { Fncts::CmLabBlockUI(2, this, nullptr, nullptr); }

void WinPrefs::CheckBoxAffHlpTg_ValueChanged() {
    // A preview in this dialog only: the setting itself changes with OK.
    const bool avant = Fncts::AffHelpTag;
    Fncts::AffHelpTag = CheckBoxAffHlpTg->isChecked();
    AffMasqHelpTag(QString(), QString());
    // Without this, OK would find the box equal to the setting and skip the main window's refresh,
    // and Cancel would leave the setting changed.
    Fncts::AffHelpTag = avant;
}

void WinPrefs::SliderVol_ValueChanged() { SliderVol->setToolTip(QString::number(SliderVol->value())); }

void WinPrefs::AffMasqHelpTag(const QString& key, const QString& text) {
    // The record is static: each call passes it in and stores what comes back, so later instances
    // go on from it.
    MemRctCtrlNomHlpTgTxt = Fncts::CmAffMasqHelpTag(this, MemRctCtrlNomHlpTgTxt, key, text);
    // The record holds the slider's value of the run's first opening: a shown help tag gives
    // the value in force instead.
    if (!SliderVol->toolTip().isEmpty()) SliderVol_ValueChanged();
}

void WinPrefs::LabBlockUI_Opening(QLabel* label) {
    Fncts::LabBlockUIOpening(this, LabBlockUI, label, [this](QLabel* l) { LabBlockUI_Opening(l); });
}
