#include "prefs/winprefs.h"

WinPrefs* WinPrefs::instance() {
    static WinPrefs* w = nullptr;
    if (!w) w = new WinPrefs();
    return w;
}

WinPrefs::WinPrefs(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("WinPrefs")); }

void WinPrefs::ShowModal() { exec(); }
