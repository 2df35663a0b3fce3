#pragma once
// The program started the way its start-up does, for the tests of its windows.

#include "app/app.h"
#include "mainwindow/winmain.h"
#include "platform/seams.h"

namespace TestWindow {

// Creates the application object, registers it and opens the main window.
inline WinMain* open() {
    auto* app = new App;
    app->registerApp();
    app->Event_Opening();
    return WinMain::instance();
}

// Fresh platform fakes for a test, the fake clock far ahead of the previous test's, so that
// the sound rate limit never holds a sound back.
inline void freshFakes() {
    static qint64 ticks = 0;
    ticks += 1000000;
    Plat::resetFakes();
    Plat::setFakeTicks(ticks);
}

}  // namespace TestWindow
