#include "app/startup.h"

#include <QApplication>

#include "app/app.h"
#include "mainwindow/winmain.h"

namespace Startup {

int run() {
    App app;
    app.Constructor();
    app.registerApp();
    app.Event_Opening();
    WinMain::instance();
    const int code = QApplication::exec();
    delete WinMain::existing();
    return code;
}

}  // namespace Startup
