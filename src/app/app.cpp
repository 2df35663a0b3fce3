#include "app/app.h"

#include "app/fncts.h"

namespace {
App* g_app = nullptr;  // set by registerApp
}

App::App() = default;

App::~App() {
    if (g_app == this) g_app = nullptr;
}

App* App::instance() { return g_app; }

void App::registerApp() { g_app = this; }

void App::Event_MenuBarSelected() {}
