#include "mainwindow/winmain.h"

namespace {
WinMain* g_win = nullptr;
}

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
    setWindowTitle(QStringLiteral("Orvandel"));
    CreateControls();
}

WinMain::~WinMain() {
    if (g_win == this) g_win = nullptr;
}

void WinMain::CreateControls() {}

void WinMain::Event_Opening() { show(); }
