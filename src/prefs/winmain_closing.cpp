// The main window's closing rules: every end of the program passes them.

#include <QCloseEvent>
#include <QComboBox>
#include <QTimer>
#include <exception>

#include "app/app.h"
#include "app/fncts.h"
#include "mainwindow/winmain.h"
#include "platform/seams.h"

bool WinMain::Event_CancelClosing(bool appQuitting) {
    App* const app = App::instance();
    const auto armerQuit = [this] {
        TimerQuit->setSingleShot(true);
        TimerQuit->start();
    };

    if (app->DrapOkQuit) {
        if (!appQuitting)
            Plat::messageBox(QStringLiteral("Error ! Please contact the authors.\nThe application should be quitting!"));
        Fncts::WAcrashWinClose(this);
        return false;
    }
    if (appQuitting) {
        // The quit is turned into a close of the window, which meets the rules below.
        armerQuit();
        return true;
    }
    if (EncodEnCours) {
        // The user may ask the batch to stop, then closes again once it has ended.
        QuestionArretBatch();
        return true;
    }
    if (!Fncts::DrapMenu) {
        Fncts::BeepNbT(1);
        return true;
    }

    ChangeNoReglMem(PopupNoRegl->currentIndex());
    if (Fncts::AinitProg) app->PrefsSauver();
    Fncts::AinitProg = false;
    app->DrapOkQuit = true;
    Fncts::DrapMenu = false;
    // The window stays until the timer quits the application, outside this event.
    armerQuit();
    return true;
}

void WinMain::closeEvent(QCloseEvent* event) {
    // The quit item closes the windows one by one (QApplication::closeAllWindows), so every
    // close reaches the window as a close of its own.
    bool garder = true;
    try {
        garder = Event_CancelClosing(false);
    } catch (const std::exception& e) {
        Fncts::InternalError(QStringLiteral("Event_CancelClosing: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Fncts::InternalError(QStringLiteral("Event_CancelClosing: unknown exception"));
    }
    if (garder) event->ignore();
    else event->accept();
}
