/*
 * Builds the menu bar and carries a triggered item to the App method that serves it. The
 * constructor creates the menus and the application-wide event filter; an entry made with
 * autoEnabled false sends its object name through runCommand to App::HandleMenu, while the edit
 * and quit entries connect their own actions. ApplicationAddMenuHandlers gives App a handler under
 * each name in kCommands, so those names must match the ones used for the entries. Lookups go
 * through App's MenuBar pointer, not through g_bar, so they find nothing until App holds the bar.
 */
#include "menus/menubar1.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <exception>
#include <stdexcept>
#include <string>

#include "app/app.h"
#include "app/fncts.h"
#include "app/localisation.h"
#include "mainwindow/fncts_ui.h"

namespace {

// Goes back to null by itself when the bar is destroyed, so existing() never returns a dangling
// pointer and instance() can build a new bar.
QPointer<MenuBar1> g_bar;

const QString kSeparator = QStringLiteral("-");

// Ties a command's name to its App method. The name serves twice, as the object name of the menu
// item and as the key of the handler, so a change here must also be made in the addEntry call, the
// accessor below and the enabling list.
struct Command {
    const char* name;
    bool (App::*handler)();
};

// Registration order: the order of the command methods of App.
const Command kCommands[] = {
    {"AppleApropos", &App::AppleApropos_Action},
    {"AideAide", &App::AideAide_Action},
    {"AppleVMaJ", &App::AppleVMaJ_Action},
    {"FichierOuvrFich", &App::FichierOuvrFich_Action},
    {"FichierSauvFich", &App::FichierSauvFich_Action},
    {"ApplePrefs", &App::ApplePrefs_Action},
    {"AppleDon", &App::AppleDon_Action},
    {"FichierOuvrListRR", &App::FichierOuvrListRR_Action},
    {"FichierSauvListRR", &App::FichierSauvListRR_Action},
    {"FichierOuvr2ListRR", &App::FichierOuvr2ListRR_Action},
    {"FichierTriListRR", &App::FichierTriListRR_Action},
    {"FichierVrifListRR", &App::FichierVrifListRR_Action},
};

// A command is an entry point of its own: nothing it throws may reach the event loop.
void runCommand(const QString& name) {
    // Without an App object the command is dropped silently. The call goes by name through
    // HandleMenu and not through the pointer in kCommands, so it depends on the handlers having
    // been registered.
    try {
        if (App* app = App::instance()) app->HandleMenu(name);
    } catch (const std::exception& e) {
        Fncts::InternalError(QStringLiteral("Menu ") + name + QStringLiteral(", ") +
                             QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Fncts::InternalError(QStringLiteral("Menu ") + name + QStringLiteral(", unknown exception"));
    }
}

}  // namespace

// Creates the bar on first use. g_bar is set only once the constructor has returned, so code run
// during construction must not call this, or it would start a second bar.
MenuBar1* MenuBar1::instance() {
    if (!g_bar) g_bar = new MenuBar1();
    return g_bar;
}

MenuBar1* MenuBar1::existing() { return g_bar; }

// Gives null when there is no App, no bar or no action of that name. The search is recursive
// because the actions are children of the menus, not of the bar itself.
QAction* MenuBar1::Item(const QString& name) {
    App* app = App::instance();
    QMenuBar* bar = app ? app->MenuBar.data() : nullptr;
    return bar ? bar->findChild<QAction*>(name) : nullptr;
}

QStringList MenuBar1::CommandItemsRegistrationOrder() {
    QStringList names;
    for (const Command& c : kCommands) names.append(QString::fromLatin1(c.name));
    return names;
}

// Holds the same twelve names as kCommands in another order. It is written out by hand, so a new
// command has to be added to both.
QStringList MenuBar1::CommandItemsEnablingOrder() {
    return {QStringLiteral("FichierOuvrFich"),   QStringLiteral("FichierSauvFich"),
            QStringLiteral("FichierOuvrListRR"), QStringLiteral("FichierOuvr2ListRR"),
            QStringLiteral("FichierSauvListRR"), QStringLiteral("FichierVrifListRR"),
            QStringLiteral("FichierTriListRR"),  QStringLiteral("ApplePrefs"),
            QStringLiteral("AideAide"),          QStringLiteral("AppleApropos"),
            QStringLiteral("AppleDon"),          QStringLiteral("AppleVMaJ")};
}

// The order of these calls is the order of the titles in the bar. The filter goes on the
// application object because a shortcut's key event is sent to the focused widget and would not
// reach the bar.
MenuBar1::MenuBar1() {
    setObjectName(QStringLiteral("MenuBar1"));
    Untitled0();
    Untitled1();
    Untitled2();
    if (qApp) qApp->installEventFilter(this);
}

bool MenuBar1::eventFilter(QObject* watched, QEvent* event) {
    // Every command shortcut holds Ctrl; Qt asks for the override before it looks for a
    // shortcut, which is the moment the platform would raise the selection of the bar.
    if (event->type() == QEvent::ShortcutOverride &&
        (static_cast<QKeyEvent*>(event)->modifiers() & Qt::ControlModifier)) {
        // A bar that App does not hold leaves the item states alone. The test on Ctrl is a bit
        // test, so Ctrl+Shift+O passes it as well as Ctrl+O.
        App* app = App::instance();
        if (app && app->MenuBar == this) app->Event_MenuBarSelected();
    }
    // The event is passed on, not consumed, so Qt still looks for the shortcut once the states are
    // refreshed.
    return QMenuBar::eventFilter(watched, event);
}

// The menu must have its object name before its entries are added, since addEntry finds it by that
// name.
QMenu* MenuBar1::addTitle(const QString& name, const QString& text) {
    QMenu* menu = addMenu(text);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    // The command items take their state from the idle flag before a menu shows.
    connect(menu, &QMenu::aboutToShow, this, [] {
        if (App* app = App::instance()) app->Event_MenuBarSelected();
    });
    return menu;
}

// Appends an entry to a menu already made by addTitle and returns it so that the caller can set a
// role or a connection. With autoEnabled true nothing is connected here: the caller does it, or
// the entry is a separator. A null shortcut sets none, and an empty string gives an empty key
// sequence, which has the same effect.
QAction* MenuBar1::addEntry(const QString& menuName, const QString& name, const QString& text,
                            bool autoEnabled, const QString* shortcut) {
    QMenu* menu = findChild<QMenu*>(menuName, Qt::FindDirectChildrenOnly);
    if (!menu) throw std::logic_error("MenuBar1: no menu for an entry");
    // A separator is named "-" in the tables, but a menu draws a separator's text as a
    // section title beside its line: the separator keeps no text.
    const bool separator = text == kSeparator;
    QAction* item = new QAction(separator ? QString() : text, menu);
    item->setObjectName(name);
    // Stops Qt from guessing a role from the item's text and moving it on macOS; callers that want
    // a role set it afterwards.
    item->setMenuRole(QAction::NoRole);
    if (separator) item->setSeparator(true);
    // PortableText reads the key names in their fixed English form, whatever the language of the
    // interface.
    if (shortcut) item->setShortcut(QKeySequence(*shortcut, QKeySequence::PortableText));
    if (!autoEnabled) {
        // The name is captured by value because the lambda outlives the parameter it refers to.
        connect(item, &QAction::triggered, this, [name] { runCommand(name); });
    }
    menu->addAction(item);
    return item;
}

void MenuBar1::Untitled0() {
    const QString m = QStringLiteral("FichMenu");
    addTitle(m, Localisation::Menu_Fichier());
    const QString none;
    const QString ctrlO = QStringLiteral("Ctrl+O"), ctrlS = QStringLiteral("Ctrl+S");
    const QString ctrlShiftO = QStringLiteral("Ctrl+Shift+O"), ctrlShiftI = QStringLiteral("Ctrl+Shift+I");
    const QString ctrlShiftS = QStringLiteral("Ctrl+Shift+S"), ctrlShiftV = QStringLiteral("Ctrl+Shift+V");
    const QString ctrlShiftT = QStringLiteral("Ctrl+Shift+T");
    addEntry(m, QStringLiteral("FichierOuvrFich"), Localisation::Menu_FichOuvr(), false, &ctrlO);
    addEntry(m, QStringLiteral("FichierSauvFich"), Localisation::Btn_EnregSs(), false, &ctrlS);
    addEntry(m, QStringLiteral("UntitledSeparator0"), kSeparator, true, nullptr);
    addEntry(m, QStringLiteral("FichierOuvrListRR"), Localisation::Menu_FichOuvrListRR(), false, &ctrlShiftO);
    addEntry(m, QStringLiteral("FichierOuvr2ListRR"), Localisation::Menu_FichOuvr2ListRR(), false, &ctrlShiftI);
    addEntry(m, QStringLiteral("FichierSauvListRR"), Localisation::Menu_FichEnregListRR(), false, &ctrlShiftS);
    addEntry(m, QStringLiteral("FichierVrifListRR"), Localisation::Menu_FichVrifListRR(), false, &ctrlShiftV);
    addEntry(m, QStringLiteral("FichierTriListRR"), Localisation::Btn_TrierListRR(), false, &ctrlShiftT);
    addEntry(m, QStringLiteral("UntitledSeparator2"), kSeparator, true, nullptr);
    // Quitting is not in kCommands, so it is marked autoEnabled and connected below instead of
    // going through runCommand.
    QAction* quit = addEntry(m, QStringLiteral("FichierQuitter"), QStringLiteral("E&xit"), true, &none);
    quit->setMenuRole(QAction::QuitRole);
    // Quitting goes through the windows' closing checks, which decide whether the program ends.
    connect(quit, &QAction::triggered, this, [] { QApplication::closeAllWindows(); });
}

void MenuBar1::Untitled1() {
    const QString m = QStringLiteral("EditMenu");
    addTitle(m, Localisation::Menu_Edit());
    const QString none;
    const QString ctrlZ = QStringLiteral("Ctrl+Z"), ctrlX = QStringLiteral("Ctrl+X");
    const QString ctrlC = QStringLiteral("Ctrl+C"), ctrlV = QStringLiteral("Ctrl+V");
    const QString ctrlA = QStringLiteral("Ctrl+A"), ctrlComma = QStringLiteral("Ctrl+,");
    const struct {
        const char* name;
        QString text;
        const QString* shortcut;
        Fncts::Edit what;
    } edits[] = {
        {"EditUndo", QStringLiteral("&Undo"), &ctrlZ, Fncts::Edit::Undo},
        {"EditCut", Localisation::Menu_EditCut(), &ctrlX, Fncts::Edit::Cut},
        {"EditCopy", Localisation::Menu_EditCopy(), &ctrlC, Fncts::Edit::Copy},
        {"EditPaste", Localisation::Menu_EditPaste(), &ctrlV, Fncts::Edit::Paste},
        {"EditClear", Localisation::Menu_EditClear(), &none, Fncts::Edit::Clear},
        {"EditSelectAll", Localisation::Menu_EditSelectAll(), &ctrlA, Fncts::Edit::SelectAll},
    };
    // Entries are appended in table order, so the separator added after Undo falls between Undo
    // and Cut. The operation is copied out for the lambda, as the table is gone when this method
    // returns.
    for (const auto& e : edits) {
        QAction* item = addEntry(m, QString::fromLatin1(e.name), e.text, true, e.shortcut);
        const Fncts::Edit what = e.what;
        connect(item, &QAction::triggered, this, [what] { Fncts::EditFocused(what); });
        if (what == Fncts::Edit::Undo)
            addEntry(m, QStringLiteral("UntitledSeparator3"), kSeparator, true, nullptr);
    }
    addEntry(m, QStringLiteral("UntitledSeparator1"), kSeparator, true, nullptr);
    addEntry(m, QStringLiteral("ApplePrefs"), Localisation::Menu_Preferences(), false, &ctrlComma)
        ->setMenuRole(QAction::PreferencesRole);
}

void MenuBar1::Untitled2() {
    const QString m = QStringLiteral("AideMenu");
    addTitle(m, Localisation::Menu_Aide());
    const QString none;
    const QString ctrlQuestion = QStringLiteral("Ctrl+?");
    addEntry(m, QStringLiteral("AideAide"), Localisation::Menu_AideAide(), false, &ctrlQuestion);
    addEntry(m, QStringLiteral("UntitledSeparator4"), kSeparator, true, nullptr);
    addEntry(m, QStringLiteral("AppleApropos"), Localisation::Menu_AppleApropos(), false, &none)
        ->setMenuRole(QAction::AboutRole);
    addEntry(m, QStringLiteral("AppleDon"), Localisation::Btn_FaireDon(), false, &none)
        ->setMenuRole(QAction::ApplicationSpecificRole);
    // On macOS the items with this role move to the application menu; the separator has it too, so
    // it goes along with its neighbours.
    addEntry(m, QStringLiteral("UntitledSeparator"), kSeparator, true, nullptr)
        ->setMenuRole(QAction::ApplicationSpecificRole);
    addEntry(m, QStringLiteral("AppleVMaJ"), Localisation::Menu_AppleVMaJ(), false, &none)
        ->setMenuRole(QAction::ApplicationSpecificRole);
}

// Throws when there is no App object, so App must exist first. Each handler keeps the raw App
// pointer and must not be called after that object is gone.
void ApplicationAddMenuHandlers() {
    for (const Command& c : kCommands) {
        App* app = App::instance();
        if (!app) throw std::logic_error("ApplicationAddMenuHandlers: no application object");
        const auto handler = c.handler;
        app->AddMenuHandler(QString::fromLatin1(c.name), [app, handler] { return (app->*handler)(); });
    }
}

namespace {

// Unlike MenuBar1::Item, this never returns null: it throws with a message that tells a missing
// App, a missing bar and an unknown name apart. Callers can therefore use the result directly, and
// when a command started from the menu hits this, runCommand reports it.
QAction* commandItem(const char* name) {
    App* app = App::instance();
    if (!app) throw std::logic_error(std::string("Menu item ") + name + ": no application object");
    if (!app->MenuBar) throw std::logic_error(std::string("Menu item ") + name + ": no menu bar");
    QAction* item = MenuBar1::Item(QString::fromLatin1(name));
    if (!item) throw std::logic_error(std::string("Menu item ") + name + ": not found");
    return item;
}

}  // namespace

// These accessors look the item up again at every call and keep no pointer, so they follow App's
// current bar.
QAction* FichierOuvrFich() { return commandItem("FichierOuvrFich"); }
QAction* FichierSauvFich() { return commandItem("FichierSauvFich"); }
QAction* FichierOuvrListRR() { return commandItem("FichierOuvrListRR"); }
QAction* FichierOuvr2ListRR() { return commandItem("FichierOuvr2ListRR"); }
QAction* FichierSauvListRR() { return commandItem("FichierSauvListRR"); }
QAction* FichierVrifListRR() { return commandItem("FichierVrifListRR"); }
QAction* FichierTriListRR() { return commandItem("FichierTriListRR"); }
QAction* ApplePrefs() { return commandItem("ApplePrefs"); }
QAction* AideAide() { return commandItem("AideAide"); }
QAction* AppleApropos() { return commandItem("AppleApropos"); }
QAction* AppleDon() { return commandItem("AppleDon"); }
QAction* AppleVMaJ() { return commandItem("AppleVMaJ"); }
