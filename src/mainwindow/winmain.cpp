#include "mainwindow/winmain.h"

#include <QAction>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMenuBar>
#include <QVBoxLayout>

#include "app/app.h"
#include "mainwindow/fncts_ui.h"

namespace {
WinMain* g_win = nullptr;

// The design size of the content area, from which the locked sides keep their distance.
constexpr int kLargeurDessin = 660;
constexpr int kHauteurDessin = 600;
}  // namespace

WinMain* WinMain::instance() {
    if (!g_win) {
        g_win = new WinMain();
        g_win->setAttribute(Qt::WA_DeleteOnClose, false);
        g_win->Event_Opening();
    }
    return g_win;
}

WinMain* WinMain::existing() { return g_win; }

WinMain::WinMain(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("WinMain"));
    Layout();
    CreateControls();
    ConnectHandlers();
    ControlsOpening();
}

WinMain::~WinMain() {
    if (g_win == this) g_win = nullptr;
}

void WinMain::Layout() {
    // The window paints the white it is given, with black text, in both appearances: the
    // labels' fixed black text then stays readable on a dark desktop too.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xFF));
    pal.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x00));
    setPalette(pal);
    setAutoFillBackground(true);

    Contenu_ = new QWidget(this);
    Fncts::MarquerContenu(Contenu_);
    Contenu_->setMinimumSize(660, 450);
    Contenu_->setMaximumSize(1800, 32000);
    Contenu_->installEventFilter(this);
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(0);
    // The window's limits are those of its content area plus the menu bar.
    disposition->setSizeConstraint(QLayout::SetMinAndMaxSize);
    disposition->addWidget(Contenu_);
    // The application's menu bar stands above the content area.
    if (App* app = App::instance(); app && app->MenuBar) disposition->setMenuBar(app->MenuBar.data());

    setWindowTitle(QStringLiteral("Orvandel"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    // The design size is that of the content area: the menu bar comes on top of it.
    int barre = 0;
    if (QWidget* b = disposition->menuBar()) {
        barre = b->heightForWidth(kLargeurDessin);
        if (barre < 0) barre = b->sizeHint().height();
    }
    resize(kLargeurDessin, kHauteurDessin + barre);
}

void WinMain::Dessiner(QWidget* w, int left, int top, int width, int height, int verrous) {
    const QRect r(left, top, width, height);
    Dessins_.append({w, r, verrous});
    // A control inside the group box is placed from the box's own corner.
    QPoint origine(0, 0);
    for (const Dessin& d : std::as_const(Dessins_)) {
        if (d.w == w->parentWidget()) origine = d.r.topLeft();
    }
    w->setGeometry(r.translated(-origine));
}

void WinMain::PlacerControles() {
    const int dW = Contenu_->width() - kLargeurDessin;
    const int dH = Contenu_->height() - kHauteurDessin;
    QHash<QWidget*, QRect> places;
    for (const Dessin& d : std::as_const(Dessins_)) {
        QRect r = d.r;
        if ((d.verrous & VG) && (d.verrous & VD)) r.setWidth(r.width() + dW);
        else if (d.verrous & VD) r.moveLeft(r.left() + dW);
        if ((d.verrous & VH) && (d.verrous & VB)) r.setHeight(r.height() + dH);
        else if (d.verrous & VB) r.moveTop(r.top() + dH);
        places.insert(d.w, r);
    }
    for (const Dessin& d : std::as_const(Dessins_)) {
        QRect r = places.value(d.w);
        if (d.w->parentWidget() != Contenu_) r.translate(-places.value(d.w->parentWidget()).topLeft());
        d.w->setGeometry(r);
    }
}

bool WinMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Contenu_ && event->type() == QEvent::Resize) {
        PlacerControles();
        // The design places are set before the window first shows; only a later size change
        // is the window's resize event.
        if (isVisible()) Event_Resized();
    }
    return QWidget::eventFilter(watched, event);
}

// The close box: closeEvent, with the closing rules, is in prefs/winmain_closing.cpp.

bool WinMain::IsEventImplemented(const QString& eventName) {
    static const QStringList handled{QStringLiteral("Opening"), QStringLiteral("CancelClosing"),
                                     QStringLiteral("KeyDown"), QStringLiteral("Activated"),
                                     QStringLiteral("Resized")};
    return handled.contains(eventName);
}

// The window's menu bar is the one its layout holds; a menu's title is found by the name
// its menu action carries.
QAction* WinMain::ItemMenu(const QString& name) const {
    auto* bar = layout() ? qobject_cast<QMenuBar*>(layout()->menuBar()) : nullptr;
    return bar ? bar->findChild<QAction*>(name) : nullptr;
}

QAction* WinMain::AideMenu() const { return ItemMenu(QStringLiteral("AideMenu")); }
QAction* WinMain::AppleVMaJ() const { return ItemMenu(QStringLiteral("AppleVMaJ")); }
QAction* WinMain::UntitledSeparator() const { return ItemMenu(QStringLiteral("UntitledSeparator")); }
QAction* WinMain::AppleDon() const { return ItemMenu(QStringLiteral("AppleDon")); }
QAction* WinMain::AppleApropos() const { return ItemMenu(QStringLiteral("AppleApropos")); }
QAction* WinMain::UntitledSeparator4() const { return ItemMenu(QStringLiteral("UntitledSeparator4")); }
QAction* WinMain::AideAide() const { return ItemMenu(QStringLiteral("AideAide")); }
QAction* WinMain::EditMenu() const { return ItemMenu(QStringLiteral("EditMenu")); }
QAction* WinMain::ApplePrefs() const { return ItemMenu(QStringLiteral("ApplePrefs")); }
QAction* WinMain::UntitledSeparator1() const { return ItemMenu(QStringLiteral("UntitledSeparator1")); }
QAction* WinMain::EditSelectAll() const { return ItemMenu(QStringLiteral("EditSelectAll")); }
QAction* WinMain::EditClear() const { return ItemMenu(QStringLiteral("EditClear")); }
QAction* WinMain::EditPaste() const { return ItemMenu(QStringLiteral("EditPaste")); }
QAction* WinMain::EditCopy() const { return ItemMenu(QStringLiteral("EditCopy")); }
QAction* WinMain::EditCut() const { return ItemMenu(QStringLiteral("EditCut")); }
QAction* WinMain::UntitledSeparator3() const { return ItemMenu(QStringLiteral("UntitledSeparator3")); }
QAction* WinMain::EditUndo() const { return ItemMenu(QStringLiteral("EditUndo")); }
QAction* WinMain::FichMenu() const { return ItemMenu(QStringLiteral("FichMenu")); }
QAction* WinMain::FichierQuitter() const { return ItemMenu(QStringLiteral("FichierQuitter")); }
QAction* WinMain::UntitledSeparator2() const { return ItemMenu(QStringLiteral("UntitledSeparator2")); }
QAction* WinMain::FichierTriListRR() const { return ItemMenu(QStringLiteral("FichierTriListRR")); }
QAction* WinMain::FichierVrifListRR() const { return ItemMenu(QStringLiteral("FichierVrifListRR")); }
QAction* WinMain::FichierSauvListRR() const { return ItemMenu(QStringLiteral("FichierSauvListRR")); }
QAction* WinMain::FichierOuvr2ListRR() const { return ItemMenu(QStringLiteral("FichierOuvr2ListRR")); }
QAction* WinMain::FichierOuvrListRR() const { return ItemMenu(QStringLiteral("FichierOuvrListRR")); }
QAction* WinMain::UntitledSeparator0() const { return ItemMenu(QStringLiteral("UntitledSeparator0")); }
QAction* WinMain::FichierSauvFich() const { return ItemMenu(QStringLiteral("FichierSauvFich")); }
QAction* WinMain::FichierOuvrFich() const { return ItemMenu(QStringLiteral("FichierOuvrFich")); }

// A developer's aid: nothing starts TimerDebug, and TextDebug stays empty.
void WinMain::TimerDebug_Action() {}

// The special-mode box and the developer's button are never shown; were they used, the
// controls would follow the idle and busy flags again.
void WinMain::CheckBoxSpecial_ValueChanged() { App::instance()->EnableMenuBoutons(); }
void WinMain::PushButtDebug_Pressed() { App::instance()->EnableMenuBoutons(); }

void WinMain::keyPressEvent(QKeyEvent* event) {
    if (Event_KeyDown(event->text())) event->accept();
    else QWidget::keyPressEvent(event);
}

void WinMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activated();
}
