#pragma once
// Fncts: the program-wide flags and the shared services (dialogs, sounds, files, text).

#include <QString>
#include <QStringList>
#include <atomic>

#include "platform/textencoding.h"

class QWidget;

namespace Fncts {

// ---- Program-wide values -------------------------------------------------------
// The flags that the worker thread reads or writes are atomic.
extern std::atomic<bool> DrapMenu;     // the interface is idle
extern std::atomic<bool> AinitProg;    // start-up is complete
extern std::atomic<bool> ArretUrg;     // a stop of the running batch is requested
extern TextEncoding DefAppEncod;       // working encoding (UTF-8 once the app has opened)
extern std::atomic<bool> DrapDiagBox;  // a dialog is open
extern bool AffHelpTag;                // show help tags (preference)
extern bool AlertVerAjour;             // the update check reports every outcome
extern QString AlocaleProg;            // locale of text comparisons: stays empty (none)
extern QString DossierPref;            // data folder (empty: none)
extern QString TexteVerMaJ;            // downloaded version text waiting to be examined

// Does nothing; the close handlers of the windows call it when they let a window close.
void WAcrashWinClose(QWidget* window);

// ---- Dialogs ---------------------------------------------------------------------
// Returns 1 action, 2 cancel, 3 alternate, 0 otherwise. icon: 0 note, 1 caution, 2 question, 3 stop.
int MyDialogBox(const QString& message, const QString& explanation, const QString& action,
                const QString& cancel, const QString& alternate, int icon, QWidget* owner = nullptr,
                bool flag = false);
// Beeps count times (10-tick pauses between beeps).
void BeepNbT(int count);

}  // namespace Fncts
