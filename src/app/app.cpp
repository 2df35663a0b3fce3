/*
 * Holds the application-wide object: a registered instance reachable from any thread, the version
 * texts, a table of menu handlers and the enabling of menu items. registerApp() must run before
 * instance() gives anything but null. The handlers live in two parallel lists that share an index,
 * filled by AddMenuHandler() and read by HandleMenu().
 */
#include "app/app.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenuBar>
#include <atomic>

#include "app/filetypes.h"
#include "app/fncts.h"
#include "mainwindow/winmain.h"
#include "menus/menubar1.h"

namespace {
// Read by the worker thread too, hence atomic.
std::atomic<App*> g_app{nullptr};
}

App::App() = default;

// Clears the pointer only if it still designates this object, so destroying an unregistered one
// leaves the registered one in place. A local copy is needed because a failed exchange overwrites
// its first argument.
App::~App() {
    App* self = this;
    g_app.compare_exchange_strong(self, nullptr);
}

App* App::instance() { return g_app.load(); }

// Separate from construction; a later registration replaces the earlier one.
void App::registerApp() { g_app = this; }

// ---- Version data ---------------------------------------------------------------------------

QString App::LongVersion() { return QStringLiteral("\u00A9 2024 Mervasse"); }
QString App::ShortVersion() { return QStringLiteral("1.5.7"); }
QString App::PackageInfo() { return QStringLiteral("Orvandel"); }
QString App::BuildStamp() { return QStringLiteral("2024-04-19\u00A017:15\u00A0CET"); }

void App::SetVersionData() {
    QCoreApplication::setApplicationName(PackageInfo());
    QCoreApplication::setApplicationVersion(ShortVersion());
}

// ---- Menu handlers --------------------------------------------------------------------------

void App::AddMenuHandler(const QString& itemName, MenuHandler handler) {
    // A name already present gets the new handler at its old position, so the order of names stays
    // that of first registration.
    const qsizetype at = menuOrder_.indexOf(itemName);
    if (at >= 0) {
        menuHandlers_[at] = std::move(handler);
        return;
    }
    // Both lists must grow together, or the shared index would point to another item's handler.
    menuOrder_.append(itemName);
    menuHandlers_.append(std::move(handler));
}

QStringList App::MenuHandlerNames() const { return menuOrder_; }

// False for an unknown name or an empty handler, otherwise the handler's own result.
bool App::HandleMenu(const QString& itemName) {
    const qsizetype at = menuOrder_.indexOf(itemName);
    if (at < 0 || !menuHandlers_[at]) return false;
    return menuHandlers_[at]();
}

// ---- Events ---------------------------------------------------------------------------------

void App::Event_MenuBarSelected() {
    // The save item goes with the save button: while a preview is worked out there is no
    // conversion to save.
    const WinMain* const w = WinMain::existing();
    // Without a main window nothing is pending, and the save item follows DrapMenu alone.
    const bool attente = w && w->SauvFichAttend();
    // With DrapMenu true and a save pending, only FichierSauvFich is disabled; with DrapMenu
    // false, every item found is.
    for (const QString& name : MenuBar1::CommandItemsEnablingOrder()) {
        if (QAction* item = MenuBar1::Item(name))
            item->setEnabled(Fncts::DrapMenu && !(attente && name == QLatin1String("FichierSauvFich")));
    }
}

bool App::IsEventImplemented(const QString& eventName) {
    return eventName == QLatin1String("Opening") || eventName == QLatin1String("MenuBarSelected");
}

// ---- Services -------------------------------------------------------------------------------

bool App::ExtInFileType(const QString& extension) {
    // The list is split on first use and kept for later calls.
    static QStringList FileTypTabExt;
    if (FileTypTabExt.isEmpty())
        FileTypTabExt = FileTypes::QuasiText().Extensions.split(QLatin1Char(';'));
    // Splitting "a;b;" leaves an empty last entry, which an empty extension would match.
    if (extension.isEmpty()) return false;
    return FileTypTabExt.contains(extension, Qt::CaseInsensitive);
}
