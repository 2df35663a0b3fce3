#include "app/fncts.h"

#include "platform/seams.h"

namespace Fncts {

std::atomic<bool> DrapMenu{false};
std::atomic<bool> AinitProg{false};
std::atomic<bool> ArretUrg{false};
TextEncoding DefAppEncod;
std::atomic<bool> DrapDiagBox{false};
bool AffHelpTag = false;
bool AlertVerAjour = false;
QString AlocaleProg;
QString DossierPref;
QString TexteVerMaJ;

void WAcrashWinClose(QWidget*) {}

int MyDialogBox(const QString& message, const QString& explanation, const QString& action,
                const QString& cancel, const QString& alternate, int icon, QWidget* owner, bool) {
    const bool saved = DrapMenu;
    DrapMenu = false;
    DrapDiagBox = true;
    struct Restore {
        bool saved;
        ~Restore() { DrapDiagBox = false; DrapMenu = saved; }
    } restore{saved};
    return Plat::messageDialog(owner, message, explanation, action, cancel, alternate, icon);
}

void BeepNbT(int count) {
    for (int i = 0; i < count; ++i) {
        if (i > 0) Plat::sleepTicks(10);
        Plat::beep();
    }
}

}  // namespace Fncts
