#include "about/wininfos.h"

WinInfos* WinInfos::instance() {
    static WinInfos* w = nullptr;
    if (!w) w = new WinInfos();
    return w;
}

WinInfos::WinInfos(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("WinInfos")); }

void WinInfos::ShowModal() { exec(); }
