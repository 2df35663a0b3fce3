#include "app/startup.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <exception>
#include <memory>

#include "app/app.h"
#include "app/filetypes.h"
#include "app/fncts.h"
#include "mainwindow/winmain.h"
#include "menus/menubar1.h"

namespace {

QString currentExceptionText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

// The one application object, with its version data and menu bar, registered.
std::unique_ptr<App> NewAppInstance() {
    auto app = std::make_unique<App>();
    app->Constructor();
    app->SetVersionData();
    app->MenuBar = MenuBar1::instance();
    app->registerApp();
    return app;
}

bool aWindowIsShown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) return true;
    return false;
}

}  // namespace

OrvApplication::OrvApplication(int& argc, char** argv) : QApplication(argc, argv) { Startup::LoadQtTranslations(); }

bool OrvApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Startup::ReportUnhandled(currentExceptionText());
        return false;
    }
}

namespace Startup {

void ReportUnhandled(const QString& where) {
    Fncts::InternalError(QStringLiteral("Unhandled exception: ") + where);
}

QTranslator* LoadQtTranslations() {
    // A right-to-left language would turn the window round; its texts are French.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    auto* translator = new QTranslator(qApp);
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator))
        return translator;
    delete translator;
    return nullptr;
}

int run() {
    std::unique_ptr<App> app;
    int code = 0;
    try {
        // High-resolution and dark-mode support are Qt's own defaults.
        FileTypes::Initialize();
        app = NewAppInstance();
        ApplicationAddMenuHandlers();
        // The main window fills its popups from the table that the opening builds.
        app->Event_Opening();
        WinMain::instance();
        // A window that closed itself while opening (a failed start-up check) ends the run;
        // without a window the loop would never end.
        if (aWindowIsShown()) code = QApplication::exec();
    } catch (...) {
        ReportUnhandled(currentExceptionText());
        code = 1;
    }
    delete WinMain::existing();
    delete MenuBar1::existing();
    app.reset();
    return code;
}

}  // namespace Startup
